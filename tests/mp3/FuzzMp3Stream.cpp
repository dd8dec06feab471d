// Feeds arbitrary bytes into the input ring in pieces and walks the frame sync over them.
#include <cstddef>
#include <cstdint>

#include "mp3/Mp3BitBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mp3InputStream s;
  size_t pos = 0;
  for (int steps = 0; steps < 100000; ++steps) {
    const Mp3Ssc r = s.Sync();
    if (r == MP3SSC_W_DECODER_ENDOFSTREAM) break;
    if (r == MP3SSC_SUCCESS) {
      CMpegHeader h;
      h.Parse(s.Get32());
      s.AdvanceFrame();
      continue;
    }
    if (pos < size) {
      size_t chunk = 1 + data[pos] % 700;
      if (chunk > size - pos) chunk = size - pos;
      pos += s.Fill(data + pos, unsigned(chunk));
    } else {
      s.SetEndOfInput();
    }
  }
  return 0;
}
