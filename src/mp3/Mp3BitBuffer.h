#pragma once
#include <cstdint>

#include "mp3/MpegHeader.h"
#include "mp3/Mp3Ssc.h"

// A power-of-two byte ring with a big-endian bit reader.
class Mp3BitBuffer {
 public:
  explicit Mp3BitBuffer(unsigned wantedBytes);
  ~Mp3BitBuffer();
  Mp3BitBuffer(const Mp3BitBuffer&) = delete;
  Mp3BitBuffer& operator=(const Mp3BitBuffer&) = delete;

  bool Ok() const { return data_ != nullptr; }
  unsigned GetBits(unsigned n);  // n <= 16
  uint32_t Get32() { uint32_t hi = GetBits(16); return (hi << 16) | GetBits(16); }
  // n bytes as GetBits(8) each would give them (copied whole when the read position is
  // byte-aligned and that many bits are buffered).
  void GetBytes(uint8_t* out, unsigned n);
  void Skip(int n);
  void Rewind(int n);
  unsigned FreeBytes() const { return (sizeBits_ - bufferedBits_) / 8; }
  unsigned Fill(const uint8_t* bytes, unsigned length);
  unsigned FillFrom(Mp3BitBuffer& other, unsigned n);
  void SetEndOfInput() { eof_ = true; }
  bool EndOfInput() const { return eof_; }
  void Reset();

  unsigned BufferedBits() const { return bufferedBits_; }
  unsigned ConsumedBits() const { return consumed_; }
  void ZeroConsumed() { consumed_ = 0; }
  unsigned SizeBytes() const { return size_; }

 private:
  unsigned size_ = 0, sizeBits_ = 0, bufferedBits_ = 0, writePos_ = 0, consumed_ = 0, readPos_ = 0;
  bool eof_ = false;
  uint8_t* data_ = nullptr;
};

// The 8192-byte input ring that finds and checks frame sync.
class Mp3InputStream : public Mp3BitBuffer {
 public:
  Mp3InputStream() : Mp3BitBuffer(8192) { ResetStream(); }
  void ResetStream();
  Mp3Ssc Sync();  // once per decode
  // Moves the read position to the end of the frame that was just decoded.
  void AdvanceFrame();

  CMpegHeader header;
  Mp3Ssc state = MP3SSC_W_DECODER_SYNCSEARCHED;
  uint32_t fixedBits = 0;
  unsigned skipped = 0;

 private:
  Mp3Ssc Search();
  Mp3Ssc Check();
};
