#pragma once
#include <cstdint>

#include "mp3/MpegHeader.h"
#include "mp3/Mp3Ssc.h"

// Where a bit buffer can fill itself from: bytes on request and whether there are more.
class Mp3ByteSource {
 public:
  virtual ~Mp3ByteSource() = default;
  // Up to n bytes into out; the count delivered.
  virtual unsigned Read(uint8_t* out, unsigned n) = 0;
  // True once the source has nothing more to give.
  virtual bool AtEnd() const = 0;
};

// A power-of-two byte ring with a big-endian bit reader.
class Mp3BitBuffer {
 public:
  // Allocates and owns a ring of the smallest power of two not below wantedBytes (at most 64 KiB).
  explicit Mp3BitBuffer(unsigned wantedBytes);
  // A ring over the caller's memory, which it does not free; sizeBytes must be a power of two
  // of at most 64 KiB (else the buffer is not Ok()).
  Mp3BitBuffer(uint8_t* data, unsigned sizeBytes);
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
  // The source that FillFromSource reads (none by default; null detaches). Not owned.
  void Attach(Mp3ByteSource* source) { source_ = source; }
  // Reads the attached source into the free part of the ring until it delivers less than asked
  // or the ring is full; sets the end of input once the source is at its end. Bytes added.
  unsigned FillFromSource();
  void SetEndOfInput() { eof_ = true; }
  bool EndOfInput() const { return eof_; }
  void Reset();

  unsigned BufferedBits() const { return bufferedBits_; }
  unsigned ConsumedBits() const { return consumed_; }
  void ZeroConsumed() { consumed_ = 0; }
  unsigned SizeBytes() const { return size_; }
  bool OwnsData() const { return ownsData_; }

 private:
  Mp3ByteSource* source_ = nullptr;
  unsigned size_ = 0, sizeBits_ = 0, bufferedBits_ = 0, writePos_ = 0, consumed_ = 0, readPos_ = 0;
  bool eof_ = false;
  uint8_t* data_ = nullptr;
  bool ownsData_ = false;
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
