/*
 * Puts one decoder, an input ring plus a Layer III stage reading from it, behind an opaque handle,
 * with every result given as an Mp3Ssc code. Callers feed bytes with Mp3DecFeed, within
 * Mp3DecInputSpace, and mark the end with Mp3DecEndOfInput. They then call Mp3DecDecode
 * repeatedly, and each call first syncs the input and decodes a frame only when the sync allows
 * it. Each entry point that takes a handle checks it through Valid before use.
 */
#include "mp3/Mp3Dec.h"

#include <new>

#include "mp3/Mp3BitBuffer.h"
#include "mp3/Mp3LayerIII.h"

namespace {
const uint32_t kMagic = 0x726973u;

struct Mp3Decoder {
  // Members are built in declaration order, so input exists before layer3 is given it.
  Mp3Decoder(uint32_t o1, uint32_t o2, uint32_t o3, uint32_t o4) : layer3(input, o1, o2, o3, o4) {}
  void Reset() {
    endOfStream = false;
    input.ResetStream();
    layer3.Reset(true);
  }
  Mp3InputStream input;
  Mp3LayerIII layer3;
  bool endOfStream = false;
};

struct Reserved {
  uint32_t unused[4];
};
}  // namespace

struct Mp3DecHandle {
  uint32_t magic;
  Mp3Decoder* decoder;
  Reserved* reserved;
};

namespace {
// Rejects null handles, handles without the magic value, and handles missing either part.
Mp3Decoder* Valid(Mp3DecHandle* h) {
  if (!h || h->magic != kMagic || !h->decoder || !h->reserved) return nullptr;
  return h->decoder;
}
}  // namespace

Mp3Ssc Mp3DecOpen(Mp3DecHandle** out, uint32_t opt1, uint32_t opt2, uint32_t opt3, uint32_t opt4) {
  if (!out) return MP3SSC_E_INVALIDPARAMETER;
  *out = nullptr;
  // Only full-rate 16-bit output with the channels as coded is built.
  if (opt1 || opt2 || opt3) return MP3SSC_E_INVALIDPARAMETER;
  Mp3DecHandle* h = new (std::nothrow) Mp3DecHandle{kMagic, nullptr, nullptr};
  if (!h) return MP3SSC_E_OUTOFMEMORY;
  h->decoder = new (std::nothrow) Mp3Decoder(opt1, opt2, opt3, opt4);
  h->reserved = new (std::nothrow) Reserved{};
  // input.Ok() is false when the ring's allocation failed. delete on null does nothing, so one
  // cleanup covers whichever allocation failed.
  if (!h->decoder || !h->reserved || !h->decoder->input.Ok()) {
    delete h->decoder;
    delete h->reserved;
    delete h;
    return MP3SSC_E_OUTOFMEMORY;
  }
  h->decoder->Reset();
  *out = h;
  return MP3SSC_SUCCESS;
}

Mp3Ssc Mp3DecClose(Mp3DecHandle* handle) {
  if (!Valid(handle)) return MP3SSC_E_INVALIDHANDLE;
  delete handle->decoder;
  delete handle->reserved;
  // The magic value is cleared before the handle's memory is freed.
  handle->magic = 0;
  delete handle;
  return MP3SSC_SUCCESS;
}

Mp3Ssc Mp3DecReset(Mp3DecHandle* handle) {
  Mp3Decoder* d = Valid(handle);
  if (!d) return MP3SSC_E_INVALIDHANDLE;
  d->Reset();
  return MP3SSC_SUCCESS;
}

Mp3Ssc Mp3DecFeed(Mp3DecHandle* handle, const void* bytes, uint32_t size, uint32_t* accepted) {
  Mp3Decoder* d = Valid(handle);
  if (!d) return MP3SSC_E_INVALIDHANDLE;
  if (!accepted) return MP3SSC_E_INVALIDPARAMETER;
  *accepted = 0;
  if (!bytes && size) return MP3SSC_E_INVALIDPARAMETER;
  // accepted can be less than size when the ring is nearly full, and the caller must resubmit the
  // rest.
  if (size) *accepted = d->input.Fill(static_cast<const uint8_t*>(bytes), size);
  return MP3SSC_SUCCESS;
}

Mp3Ssc Mp3DecInputSpace(Mp3DecHandle* handle, uint32_t* bytes) {
  Mp3Decoder* d = Valid(handle);
  if (!d) return MP3SSC_E_INVALIDHANDLE;
  if (!bytes) return MP3SSC_E_INVALIDPARAMETER;
  *bytes = d->input.FreeBytes();
  return MP3SSC_SUCCESS;
}

Mp3Ssc Mp3DecEndOfInput(Mp3DecHandle* handle) {
  Mp3Decoder* d = Valid(handle);
  if (!d) return MP3SSC_E_INVALIDHANDLE;
  d->input.SetEndOfInput();
  return MP3SSC_SUCCESS;
}

Mp3Ssc Mp3DecDecode(Mp3DecHandle* handle, void* pcm, uint32_t size, uint32_t* produced) {
  // produced is zeroed before the handle check, so every error path reports 0.
  if (produced) *produced = 0;
  Mp3Decoder* d = Valid(handle);
  if (!d) return MP3SSC_E_INVALIDHANDLE;
  const Mp3Ssc s = d->input.Sync();
  // Sync results of severity 2 or more end the call without decoding. A lost sync also fully
  // resets the Layer III stage.
  if (Mp3SscSeverity(s) >= 2) {
    if (s == MP3SSC_W_DECODER_ENDOFSTREAM) d->endOfStream = true;
    if (s == MP3SSC_W_DECODER_SYNCLOST) d->layer3.Reset(true);
    return s;
  }
  return d->layer3.DecodeFrame(pcm, size, produced);
}

Mp3Ssc Mp3DecFrameChannels(Mp3DecHandle* handle, uint32_t* channels) {
  Mp3Decoder* d = Valid(handle);
  if (!d) return MP3SSC_E_INVALIDHANDLE;
  if (!channels) return MP3SSC_E_INVALIDPARAMETER;
  *channels = d->input.header.channels;
  return MP3SSC_SUCCESS;
}
