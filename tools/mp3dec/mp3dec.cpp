// mp3dec IN.mp3 OUT: decodes every frame of an MP3 stream through the decoder's handle
// interface into raw interleaved 16-bit little-endian PCM, or a WAV file when OUT ends in .wav.
// Prints the frame count, sample rate and channels; exits with 1 when the input cannot be read
// or holds no frame, 2 on wrong arguments.
#include <cstdio>
#include <cstring>
#include <vector>

#include "mp3/Mp3Dec.h"

namespace {

void Put16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

bool EndsWithWav(const char* s) {
  const size_t n = std::strlen(s);
  if (n < 4) return false;
  const char* e = s + n - 4;
  return e[0] == '.' && (e[1] | 0x20) == 'w' && (e[2] | 0x20) == 'a' && (e[3] | 0x20) == 'v';
}

// Sample rate and channels of the first frame header that the decoder accepted.
bool FindFormat(const std::vector<uint8_t>& in, unsigned* rate, unsigned* channels) {
  static const unsigned kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  for (size_t i = 0; i + 4 <= in.size(); ++i) {
    const uint32_t w = (uint32_t(in[i]) << 24) | (uint32_t(in[i + 1]) << 16) | (uint32_t(in[i + 2]) << 8) | in[i + 3];
    if ((w >> 21) != 0x7FF || ((w >> 17) & 3) != 1) continue;
    const unsigned sr = (w >> 10) & 3, br = (w >> 12) & 15;
    const unsigned v = ((w >> 19) & 3);
    if (sr == 3 || br == 0 || br == 15 || v == 1) continue;
    const unsigned vi = v == 3 ? 0 : v == 2 ? 1 : 2;
    *rate = kRates[vi][sr];
    *channels = ((w >> 6) & 3) == 3 ? 1 : 2;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mp3dec IN.mp3 OUT(.wav|.raw)\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::fprintf(stderr, "mp3dec: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> in;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) in.insert(in.end(), chunk, chunk + n);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    std::fprintf(stderr, "mp3dec: cannot read %s\n", argv[1]);
    return 1;
  }

  Mp3DecHandle* dec = nullptr;
  Mp3Ssc s = Mp3DecOpen(&dec, 0, 0, 0, 0);
  if (s != MP3SSC_SUCCESS) {
    std::fprintf(stderr, "mp3dec: %s\n", Mp3SscText(s) ? Mp3SscText(s) : "cannot open the decoder");
    return 1;
  }
  std::vector<uint8_t> pcm;
  pcm.reserve(in.size() * 12);
  std::vector<uint8_t> frame(MP3DEC_MAX_FRAME_BYTES);
  size_t offset = 0;
  unsigned frames = 0, infos = 0;
  bool ended = false;
  while (true) {
    uint32_t produced = 0;
    s = Mp3DecDecode(dec, frame.data(), uint32_t(frame.size()), &produced);
    if (s == MP3SSC_W_DECODER_ENDOFSTREAM) break;
    if (s == MP3SSC_W_DECODER_SYNCSEARCHED || s == MP3SSC_W_DECODER_SYNCNEEDDATA) {
      uint32_t space = 0;
      Mp3DecInputSpace(dec, &space);
      const size_t left = in.size() - offset;
      if (left == 0 || space == 0) {
        if (ended) break;  // nothing can change any more
        Mp3DecEndOfInput(dec);
        ended = true;
        continue;
      }
      uint32_t accepted = 0;
      Mp3DecFeed(dec, in.data() + offset, uint32_t(left < space ? left : space), &accepted);
      offset += accepted;
      continue;
    }
    if (Mp3SscSeverity(s) <= 1) {
      ++frames;
      if (s != MP3SSC_SUCCESS) ++infos;
      // Samples are native 16-bit; write them little-endian.
      const size_t at = pcm.size();
      pcm.resize(at + produced);
      for (uint32_t i = 0; i + 1 < produced; i += 2) {
        int16_t v;
        std::memcpy(&v, frame.data() + i, 2);
        pcm[at + i] = uint8_t(uint16_t(v));
        pcm[at + i + 1] = uint8_t(uint16_t(v) >> 8);
      }
      continue;
    }
    if (s == MP3SSC_W_DECODER_SYNCLOST) continue;
    std::fprintf(stderr, "mp3dec: %s\n", Mp3SscText(s) ? Mp3SscText(s) : "decoder error");
    break;
  }
  Mp3DecClose(dec);

  unsigned rate = 0, channels = 0;
  FindFormat(in, &rate, &channels);
  std::vector<uint8_t> head;
  if (EndsWithWav(argv[2])) {
    const uint32_t data = uint32_t(pcm.size());
    head.insert(head.end(), {'R', 'I', 'F', 'F'});
    Put32(head, 36 + data);
    head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(head, 16);
    Put16(head, 1);
    Put16(head, channels ? channels : 2);
    Put32(head, rate ? rate : 44100);
    Put32(head, (rate ? rate : 44100) * (channels ? channels : 2) * 2);
    Put16(head, (channels ? channels : 2) * 2);
    Put16(head, 16);
    head.insert(head.end(), {'d', 'a', 't', 'a'});
    Put32(head, data);
  }
  std::FILE* o = std::fopen(argv[2], "wb");
  if (!o) {
    std::fprintf(stderr, "mp3dec: cannot write %s\n", argv[2]);
    return 1;
  }
  bool ok = head.empty() || std::fwrite(head.data(), 1, head.size(), o) == head.size();
  ok = ok && (pcm.empty() || std::fwrite(pcm.data(), 1, pcm.size(), o) == pcm.size());
  ok = std::fclose(o) == 0 && ok;
  std::printf("frames %u\nsample rate %u\nchannels %u\n", frames, rate, channels);
  if (infos) std::printf("frames with damage %u\n", infos);
  if (!ok) {
    std::fprintf(stderr, "mp3dec: cannot write %s\n", argv[2]);
    return 1;
  }
  if (frames == 0) {
    std::fprintf(stderr, "mp3dec: no Layer III frames in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
