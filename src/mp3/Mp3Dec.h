#pragma once
#include <cstdint>

#include "mp3/Mp3Ssc.h"

// Push-driven MPEG-1/2/2.5 Layer III decoder behind an opaque handle.
//
// Client loop: Mp3DecDecode; on MP3SSC_W_DECODER_SYNCSEARCHED or MP3SSC_W_DECODER_SYNCNEEDDATA
// feed more bytes (as many as Mp3DecInputSpace reports) and decode again; on a success or
// information status (severity 0 or 1) use the PCM produced; at the end of the data call
// Mp3DecEndOfInput and go on decoding until MP3SSC_W_DECODER_ENDOFSTREAM.
//
// Output: 16-bit signed native-endian samples, one whole frame per successful call, stereo
// interleaved left/right. A frame needs (samples per frame << channels) bytes of buffer, at most
// 4608 bytes.

struct Mp3DecHandle;

// Four options, all 0 for full-rate 16-bit output with the channels as coded:
// opt1 down-sampling shift (0..2, output rate = sample rate >> opt1), opt2 narrow output (only
// halves the byte count), opt3 mono output (stereo mixed down), opt4 no effect. Only opt1 =
// opt2 = opt3 = 0 is built: other values give MP3SSC_E_INVALIDPARAMETER.
Mp3Ssc Mp3DecOpen(Mp3DecHandle** out, uint32_t opt1 = 0, uint32_t opt2 = 0, uint32_t opt3 = 0,
                  uint32_t opt4 = 0);
Mp3Ssc Mp3DecClose(Mp3DecHandle* handle);
Mp3Ssc Mp3DecReset(Mp3DecHandle* handle);
Mp3Ssc Mp3DecFeed(Mp3DecHandle* handle, const void* bytes, uint32_t size, uint32_t* accepted);
Mp3Ssc Mp3DecInputSpace(Mp3DecHandle* handle, uint32_t* bytes);
Mp3Ssc Mp3DecEndOfInput(Mp3DecHandle* handle);
Mp3Ssc Mp3DecDecode(Mp3DecHandle* handle, void* pcm, uint32_t size, uint32_t* produced);
// Channels (1 or 2) of the frame the last Mp3DecDecode produced: a stream may change mode between
// frames, and its PCM has the frame's channel count.
Mp3Ssc Mp3DecFrameChannels(Mp3DecHandle* handle, uint32_t* channels);

// Largest PCM output of one frame in bytes (1152 samples x 2 channels x 2 bytes).
enum : uint32_t { MP3DEC_MAX_FRAME_BYTES = 4608u };
