// The whole decoder through its public interface: the input is split into a few feed chunks,
// each followed by decoding until the decoder wants more input; sometimes with a reset in
// between and with a PCM buffer one byte short of a frame.
//   byte 0: chunk count (1..8) in the low 3 bits, bit 3: reset after the second chunk,
//           bit 4: first decode of each round with a too-small buffer
//   byte 1: chunk size scale
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mp3/Mp3Dec.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Decodes until the decoder asks for input or ends; every produced count must fit the buffer and
// be a whole frame.
void DecodeRound(Mp3DecHandle* h, uint8_t* pcm, bool shortFirst) {
  for (int calls = 0; calls < 64; ++calls) {
    uint32_t produced = 0xFFFFFFFFu;
    const uint32_t size = (shortFirst && calls == 0) ? MP3DEC_MAX_FRAME_BYTES - 1 : MP3DEC_MAX_FRAME_BYTES;
    const Mp3Ssc s = Mp3DecDecode(h, pcm, size, &produced);
    if (Mp3SscSeverity(s) <= 1) {
      Check(produced <= size && (produced == 1152 || produced == 2304 || produced == 4608));
      continue;
    }
    Check(produced == 0);
    if (s == MP3SSC_E_DECODER_BUFFERTOOSMALL) continue;
    Check(s == MP3SSC_W_DECODER_SYNCSEARCHED || s == MP3SSC_W_DECODER_SYNCNEEDDATA ||
          s == MP3SSC_W_DECODER_SYNCLOST || s == MP3SSC_W_DECODER_ENDOFSTREAM);
    if (s == MP3SSC_W_DECODER_SYNCLOST) continue;
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned chunks = 1 + (data[0] & 7);
  const bool resetMidway = (data[0] & 8) != 0, shortFirst = (data[0] & 16) != 0;
  const size_t scale = 1 + data[1];
  data += 2;
  size -= 2;

  Mp3DecHandle* h = nullptr;
  Check(Mp3DecOpen(&h, 0, 0, 0, 0) == MP3SSC_SUCCESS && h);
  static uint8_t pcm[MP3DEC_MAX_FRAME_BYTES];
  size_t pos = 0;
  for (unsigned c = 0; c < chunks && pos < size; ++c) {
    size_t len = c + 1 == chunks ? size - pos : (size - pos) * scale / 512 + 1;
    if (len > size - pos) len = size - pos;
    // Feed the chunk in as many pieces as the ring takes, decoding in between.
    size_t fed = 0;
    for (int spins = 0; fed < len && spins < 64; ++spins) {
      uint32_t space = 0, accepted = 0;
      Check(Mp3DecInputSpace(h, &space) == MP3SSC_SUCCESS && space <= 8192);
      uint32_t want = uint32_t(len - fed < space ? len - fed : space);
      Check(Mp3DecFeed(h, data + pos + fed, want, &accepted) == MP3SSC_SUCCESS && accepted <= want);
      fed += accepted;
      DecodeRound(h, pcm, shortFirst);
    }
    pos += fed;
    if (resetMidway && c == 1) Check(Mp3DecReset(h) == MP3SSC_SUCCESS);
  }
  Check(Mp3DecEndOfInput(h) == MP3SSC_SUCCESS);
  // After the end every remaining frame comes out, then end of stream, and it stays there.
  bool ended = false;
  for (int calls = 0; calls < 1000 && !ended; ++calls) {
    uint32_t produced = 0;
    ended = Mp3DecDecode(h, pcm, sizeof(pcm), &produced) == MP3SSC_W_DECODER_ENDOFSTREAM;
  }
  Check(ended);
  uint32_t produced = 1;
  Check(Mp3DecDecode(h, pcm, sizeof(pcm), &produced) == MP3SSC_W_DECODER_ENDOFSTREAM && produced == 0);
  Check(Mp3DecClose(h) == MP3SSC_SUCCESS);
  return 0;
}
