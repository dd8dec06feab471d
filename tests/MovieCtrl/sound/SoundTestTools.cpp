/*
 * Helpers for the sound tests: shell commands run with their output discarded, a scratch folder
 * per process, whole-file reads and writes, little-endian bytes turned into 16-bit samples, and
 * the audio pulled out of FLV and SWF containers. StreamMp3 walks an uncompressed SWF's tag list
 * and joins the MP3 data of its stream blocks into one file that an external decoder can read.
 */
#include "sound/SoundTestTools.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sound_test {

std::string ScratchDir(const std::string& name) {
  // The process id keeps two test runs (two build trees, two engineers) out of each other's files.
  std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/sound-test-" + name + "-" +
                    std::to_string(getpid());
  // Removing and recreating the folder means each run starts empty; the result of Shell is not
  // checked.
  Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
  return dir;
}

// True only when the shell exits with status 0; both output streams go to /dev/null.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool HaveTool(const char* name) { return Shell(std::string("command -v ") + name); }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<int16_t> ToSamples(const std::vector<uint8_t>& b) {
  std::vector<int16_t> s(b.size() / 2);
  // Little-endian pairs: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give -1. An odd trailing byte
  // is dropped by the halved size.
  for (size_t i = 0; i < s.size(); i++) s[i] = int16_t(uint16_t(b[2 * i] | b[2 * i + 1] << 8));
  return s;
}

std::vector<std::vector<uint8_t>> FlvAudioPackets(const std::vector<uint8_t>& f) {
  std::vector<std::vector<uint8_t>> out;
  if (f.size() < 13 || f[0] != 'F' || f[1] != 'L' || f[2] != 'V') return out;
  // Bytes 5..8 hold the big-endian header size; the 4 added skip the first previous-tag-size
  // field.
  size_t pos = (size_t(f[5]) << 24 | size_t(f[6]) << 16 | size_t(f[7]) << 8 | f[8]) + 4;
  while (pos + 11 <= f.size()) {
    int type = f[pos];
    size_t size = size_t(f[pos + 1]) << 16 | size_t(f[pos + 2]) << 8 | f[pos + 3];
    size_t body = pos + 11;
    if (body + size > f.size()) break;
    // Each tag has an 11-byte header whose first byte is the type and next three the body size;
    // type 8 is audio, and the body's first byte is left out.
    if (type == 8 && size > 1) out.emplace_back(f.begin() + long(body + 1), f.begin() + long(body + size));
    pos = body + size + 4;
  }
  return out;
}

std::vector<uint8_t> StreamMp3(const std::vector<uint8_t>& f, uint16_t* samplesPerFrame) {
  std::vector<uint8_t> out;
  if (f.size() < 21 || std::memcmp(f.data(), "FWS", 3) != 0) return out;
  // The frame rectangle's 5-bit field width sets its length in bytes: with nbits 15, (5 + 60 + 7)
  // / 8 = 9 bytes, so tags start at 8 + 9 + 4 = 21 after the rate and frame count.
  size_t nbits = f[8] >> 3, pos = 8 + (5 + 4 * nbits + 7) / 8 + 4;
  while (pos + 2 <= f.size()) {
    // A tag header is a little-endian u16 with the code in its top 10 bits and the length in its
    // low 6; length 63 means a 32-bit length follows.
    unsigned h = f[pos] | f[pos + 1] << 8;
    pos += 2;
    unsigned code = h >> 6;
    size_t len = h & 63;
    if (len == 63) {
      len = size_t(f[pos]) | size_t(f[pos + 1]) << 8 | size_t(f[pos + 2]) << 16 | size_t(f[pos + 3]) << 24;
      pos += 4;
    }
    if (pos + len > f.size()) break;
    if (code == 19 && len > 4) out.insert(out.end(), f.begin() + long(pos + 4), f.begin() + long(pos + len));
    // Stream heads (codes 18 and 45) carry samples per frame in body bytes 2..3; a later head
    // overwrites an earlier one.
    if ((code == 18 || code == 45) && len >= 4) *samplesPerFrame = uint16_t(f[pos + 2] | f[pos + 3] << 8);
    if (code == 0) break;
    pos += len;
  }
  return out;
}

std::string Mp3DecPath() {
#ifdef MP3DEC_EXE
  return MP3DEC_EXE;
#else
  return std::string();
#endif
}

}  // namespace sound_test
