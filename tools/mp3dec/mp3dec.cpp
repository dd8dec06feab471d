// mp3dec IN.mp3 OUT: decodes every frame of an MP3 stream through the decoder's handle
// interface into raw interleaved 16-bit little-endian PCM, or a WAV file when OUT ends in .wav.
// Input and output are streamed: memory use does not grow with the file. The WAV format comes
// from the first frame the decoder accepts; an encoder's Info/Xing/VBRI frame at the start of
// the stream is recognised by its tag and left out of the output.
// Prints the frame count, sample rate and channels; exits with 1 when the input cannot be read
// or holds no frame, 2 on wrong arguments.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mp3/Mp3Dec.h"
#include "mp3/MpegHeader.h"

namespace {

bool EndsWithWav(const char* s) {
  const size_t n = std::strlen(s);
  if (n < 4) return false;
  const char* e = s + n - 4;
  return e[0] == '.' && (e[1] | 0x20) == 'w' && (e[2] | 0x20) == 'a' && (e[3] | 0x20) == 'v';
}

void Put16(uint8_t* p, unsigned x) {
  p[0] = uint8_t(x);
  p[1] = uint8_t(x >> 8);
}
void Put32(uint8_t* p, uint32_t x) {
  Put16(p, x & 0xFFFF);
  Put16(p + 2, x >> 16);
}

// The last bytes handed to the decoder, addressed by their position in the whole input. The
// decoder's ring holds at most 8192 bytes and a frame at most 1441, so 16 KiB always reach back
// to the start of the frame just decoded.
class FedHistory {
 public:
  void Add(const uint8_t* p, size_t n) {
    if (n > kSize) {
      total_ += n - kSize;
      p += n - kSize;
      n = kSize;
    }
    const size_t at = size_t(total_ & kMask), first = n < kSize - at ? n : kSize - at;
    std::memcpy(buf_ + at, p, first);
    std::memcpy(buf_, p + first, n - first);
    total_ += n;
  }
  uint64_t Total() const { return total_; }
  // The 32 bits starting at bit |pos|; false when they are not (or no longer) held.
  bool Word(uint64_t pos, uint32_t* out) const {
    const uint64_t byte = pos >> 3;
    if (byte + 5 > total_ + (pos & 7 ? 0 : 1) || total_ - byte > kSize) return false;
    uint64_t w = 0;
    for (unsigned i = 0; i < 5; ++i) w = (w << 8) | (byte + i < total_ ? buf_[(byte + i) & kMask] : 0);
    *out = uint32_t(w >> (8 - (pos & 7)));
    return true;
  }

 private:
  enum : unsigned { kSize = 16384, kMask = kSize - 1 };
  uint8_t buf_[kSize] = {};
  uint64_t total_ = 0;
};

// What the first accepted frame says about the stream.
struct FirstFrame {
  bool found = false;
  unsigned rate = 0, channels = 0;
  bool infoFrame = false;  // the encoder's Info/Xing/VBRI frame: no audio
};

// Finds the frame that ends where the decoder stopped reading: its header lies one frame length
// before a point between |endMin| and |endMax| (bits into the input).
FirstFrame FindDecodedFrame(const FedHistory& h, uint64_t endMin, uint64_t endMax) {
  FirstFrame r;
  const uint64_t longest = 1441 * 8 + 8;
  const uint64_t low = endMin > longest ? endMin - longest : 0;
  for (uint64_t p = endMax >= 32 ? endMax - 32 : 0;; --p) {
    uint32_t w = 0;
    CMpegHeader head;
    if (h.Word(p, &w) && head.Parse(w)) {
      const uint64_t end = p + head.FrameLength();
      if (end >= endMin && end <= endMax) {
        r.found = true;
        r.rate = head.sampleRate;
        r.channels = head.channels;
        // The tag stands right after the side information (Xing, Info; encoders differ on
        // whether a CRC word comes first) or 32 bytes after the header (VBRI).
        const unsigned side = head.versionIndex == 0 ? (head.channels == 1 ? 17 : 32)
                                                     : (head.channels == 1 ? 9 : 17);
        auto tagAt = [&](uint64_t at) {
          uint32_t t = 0;
          return h.Word(at, &t) && (t == 0x58696E67u || t == 0x496E666Fu);  // "Xing", "Info"
        };
        uint32_t v = 0;
        const bool xing = tagAt(p + 32 + side * 8) || (head.crcPresent && tagAt(p + 48 + side * 8));
        const bool vbri = h.Word(p + 32 + 32 * 8, &v) && v == 0x56425249u;  // "VBRI"
        r.infoFrame = xing || vbri;
        return r;
      }
    }
    if (p <= low) break;
  }
  return r;
}

// Buffered output of the PCM, little-endian whatever the host.
class PcmWriter {
 public:
  explicit PcmWriter(std::FILE* f) : f_(f) { buf_.reserve(kChunk); }
  bool Write(const uint8_t* p, size_t n) {
    static const uint16_t one = 1;
    const bool little = *reinterpret_cast<const uint8_t*>(&one) == 1;
    if (little) {
      buf_.insert(buf_.end(), p, p + n);
    } else {
      for (size_t i = 0; i + 1 < n; i += 2) {
        buf_.push_back(p[i + 1]);
        buf_.push_back(p[i]);
      }
    }
    bytes_ += n;
    return buf_.size() < kChunk || Flush();
  }
  bool Flush() {
    const bool ok = buf_.empty() || std::fwrite(buf_.data(), 1, buf_.size(), f_) == buf_.size();
    buf_.clear();
    ok_ = ok_ && ok;
    return ok_;
  }
  uint64_t Bytes() const { return bytes_; }
  bool Ok() const { return ok_; }

 private:
  enum : size_t { kChunk = 256 * 1024 };
  std::FILE* f_;
  std::vector<uint8_t> buf_;
  uint64_t bytes_ = 0;
  bool ok_ = true;
};

// A 44-byte PCM WAV header; sizes beyond 32 bits are clamped (the header cannot say more).
void WavHeader(uint8_t* h, unsigned rate, unsigned channels, uint64_t data) {
  const uint32_t d = data > 0xFFFFFFDBull ? 0xFFFFFFDBu : uint32_t(data);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + d);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, channels);
  Put32(h + 24, rate);
  Put32(h + 28, rate * channels * 2);
  Put16(h + 32, channels * 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, d);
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
  std::FILE* o = std::fopen(argv[2], "wb");
  if (!o) {
    std::fclose(f);
    std::fprintf(stderr, "mp3dec: cannot write %s\n", argv[2]);
    return 1;
  }
  const bool wav = EndsWithWav(argv[2]);

  Mp3DecHandle* dec = nullptr;
  Mp3Ssc s = Mp3DecOpen(&dec, 0, 0, 0, 0);
  if (s != MP3SSC_SUCCESS) {
    std::fprintf(stderr, "mp3dec: %s\n", Mp3SscText(s) ? Mp3SscText(s) : "cannot open the decoder");
    std::fclose(f);
    std::fclose(o);
    return 1;
  }
  uint32_t ringBytes = 0;
  Mp3DecInputSpace(dec, &ringBytes);

  std::vector<uint8_t> chunk(65536);
  size_t chunkLen = 0, chunkPos = 0;
  bool inputDone = false, readError = false;
  FedHistory history;
  PcmWriter out(o);
  uint8_t head[44];
  if (wav) {
    // Written again at the end with the real format and sizes; a placeholder until then.
    WavHeader(head, 44100, 2, 0);
    out.Write(head, sizeof head);
  }
  FirstFrame first;
  bool looked = false;
  std::vector<uint8_t> frame(MP3DEC_MAX_FRAME_BYTES);
  unsigned frames = 0, infos = 0;
  bool ended = false;
  while (true) {
    uint32_t produced = 0;
    s = Mp3DecDecode(dec, frame.data(), uint32_t(frame.size()), &produced);
    if (s == MP3SSC_W_DECODER_ENDOFSTREAM) break;
    if (s == MP3SSC_W_DECODER_SYNCSEARCHED || s == MP3SSC_W_DECODER_SYNCNEEDDATA) {
      if (chunkPos == chunkLen && !inputDone) {
        chunkLen = std::fread(chunk.data(), 1, chunk.size(), f);
        chunkPos = 0;
        if (chunkLen == 0) {
          inputDone = true;
          readError = std::ferror(f) != 0;
        }
      }
      uint32_t space = 0;
      Mp3DecInputSpace(dec, &space);
      const size_t left = chunkLen - chunkPos;
      if (left == 0 || space == 0) {
        if (ended) break;  // nothing can change any more
        Mp3DecEndOfInput(dec);
        ended = true;
        continue;
      }
      uint32_t accepted = 0;
      Mp3DecFeed(dec, chunk.data() + chunkPos, uint32_t(left < space ? left : space), &accepted);
      history.Add(chunk.data() + chunkPos, accepted);
      chunkPos += accepted;
      continue;
    }
    if (Mp3SscSeverity(s) <= 1) {
      if (!looked) {
        looked = true;
        uint32_t space = 0;
        Mp3DecInputSpace(dec, &space);
        const uint64_t held = uint64_t(ringBytes - space) * 8;  // 0 to 7 bits more than buffered
        const uint64_t total = history.Total() * 8;
        first = FindDecodedFrame(history, total - held, total - held + 7);
        if (first.infoFrame) continue;
      }
      ++frames;
      if (s != MP3SSC_SUCCESS) ++infos;
      out.Write(frame.data(), produced);
      continue;
    }
    if (s == MP3SSC_W_DECODER_SYNCLOST) continue;
    std::fprintf(stderr, "mp3dec: %s\n", Mp3SscText(s) ? Mp3SscText(s) : "decoder error");
    break;
  }
  Mp3DecClose(dec);
  std::fclose(f);

  bool ok = out.Flush();
  if (wav) {
    const unsigned rate = first.found ? first.rate : 44100, channels = first.found ? first.channels : 2;
    WavHeader(head, rate, channels, out.Bytes() - sizeof head);
    // A stream that cannot seek keeps the placeholder, whose format may then be wrong.
    ok = std::fseek(o, 0, SEEK_SET) == 0 && std::fwrite(head, 1, sizeof head, o) == sizeof head && ok;
  }
  ok = std::fclose(o) == 0 && ok;
  std::printf("frames %u\nsample rate %u\nchannels %u\n", frames, first.rate, first.channels);
  if (first.infoFrame) std::printf("info frame skipped\n");
  if (infos) std::printf("frames with damage %u\n", infos);
  if (readError) {
    std::fprintf(stderr, "mp3dec: cannot read %s\n", argv[1]);
    return 1;
  }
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
