#include "mp3/Mp3Dec.h"

Mp3Ssc Mp3DecOpen(Mp3DecHandle** out, uint32_t, uint32_t, uint32_t, uint32_t) {
  if (!out) return MP3SSC_E_INVALIDPARAMETER;
  *out = nullptr;
  return MP3SSC_E_OUTOFMEMORY;
}
Mp3Ssc Mp3DecClose(Mp3DecHandle*) { return MP3SSC_E_INVALIDHANDLE; }
Mp3Ssc Mp3DecReset(Mp3DecHandle*) { return MP3SSC_E_INVALIDHANDLE; }
Mp3Ssc Mp3DecFeed(Mp3DecHandle*, const void*, uint32_t, uint32_t*) { return MP3SSC_E_INVALIDHANDLE; }
Mp3Ssc Mp3DecInputSpace(Mp3DecHandle*, uint32_t*) { return MP3SSC_E_INVALIDHANDLE; }
Mp3Ssc Mp3DecEndOfInput(Mp3DecHandle*) { return MP3SSC_E_INVALIDHANDLE; }
Mp3Ssc Mp3DecDecode(Mp3DecHandle*, void*, uint32_t, uint32_t* produced) {
  if (produced) *produced = 0;
  return MP3SSC_E_INVALIDHANDLE;
}
