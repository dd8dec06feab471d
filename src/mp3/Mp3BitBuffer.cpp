/*
 * A byte ring whose size is a power of two, so positions wrap by masking. readPos_ counts bits,
 * writePos_ counts bytes, and bufferedBits_ is the number of bits between them. Fill, FillFrom and
 * FillFromSource advance the write side, while GetBits, GetBytes and Skip advance the read side.
 * Rewind steps back over bits already read, which is what lets the sync search look ahead and
 * return. Mp3InputStream::Sync either searches for a header confirmed by the next frame's header
 * or checks the expected header at the read position.
 */
#include "mp3/Mp3BitBuffer.h"

#include <cstring>
#include <new>

namespace {
const uint32_t kFixedMask = 0xFFFE0C00u;  // sync, version, layer, sample-rate index
}

// Rounds up to a power of two: wanted 5000 gives k = 13, which is 8192 bytes, and 0 gives 1 byte.
// k stops at 16, so larger requests get 65536. The bytes are zero-initialised, and a failed
// allocation leaves size 0 and Ok() false.
Mp3BitBuffer::Mp3BitBuffer(unsigned wanted) {
  unsigned k = 0;
  while ((1u << k) < wanted && k < 16) ++k;
  size_ = 1u << k;
  sizeBits_ = size_ * 8;
  data_ = new (std::nothrow) uint8_t[size_]();
  ownsData_ = data_ != nullptr;
  if (!data_) size_ = sizeBits_ = 0;
}

Mp3BitBuffer::Mp3BitBuffer(uint8_t* data, unsigned sizeBytes) {
  // (sizeBytes & (sizeBytes - 1)) is nonzero for a non-power of two, for example 6 & 5 = 4. A
  // rejected buffer keeps all fields zero.
  if (!data || sizeBytes == 0 || sizeBytes > 65536 || (sizeBytes & (sizeBytes - 1))) return;
  data_ = data;
  size_ = sizeBytes;
  sizeBits_ = size_ * 8;
}

Mp3BitBuffer::~Mp3BitBuffer() {
  if (ownsData_) delete[] data_;
}

void Mp3BitBuffer::Reset() {
  bufferedBits_ = writePos_ = consumed_ = readPos_ = 0;
  eof_ = false;
}

unsigned Mp3BitBuffer::GetBits(unsigned n) {
  // n == 0 must return early, because 32 - n would otherwise shift a 32-bit value by 32.
  if (n == 0 || !data_) return 0;
  const unsigned mask = size_ - 1;
  // Reads from the 16-bit unit holding readPos_. For example, readPos_ = 21 gives byte 2 and shift
  // 5, and n = 12 exceeds 11, so four bytes are loaded and (w << 5) >> 20 yields the 12 bits.
  const unsigned byte = (readPos_ >> 3) & ~1u;
  const unsigned shift = readPos_ & 15;
  uint32_t w = (uint32_t(data_[byte & mask]) << 24) | (uint32_t(data_[(byte + 1) & mask]) << 16);
  if (n > 16 - shift) w |= (uint32_t(data_[(byte + 2) & mask]) << 8) | data_[(byte + 3) & mask];
  const unsigned v = (w << shift) >> (32 - n);
  readPos_ = (readPos_ + n) & (sizeBits_ - 1);
  // bufferedBits_ is clamped at zero instead of wrapping below it.
  bufferedBits_ -= n < bufferedBits_ ? n : bufferedBits_;
  consumed_ += n;
  return v;
}

void Mp3BitBuffer::GetBytes(uint8_t* out, unsigned n) {
  // Falls back to byte-by-byte GetBits when the position is not byte-aligned, fewer bits are
  // buffered, or n exceeds the ring.
  if (!data_ || (readPos_ & 7) || bufferedBits_ < n * 8 || n > size_) {
    for (unsigned i = 0; i < n; ++i) out[i] = uint8_t(GetBits(8));
    return;
  }
  // The copy is split at the ring's end. The second memcpy copies 0 bytes when no wrap occurs.
  const unsigned at = readPos_ >> 3, first = n < size_ - at ? n : size_ - at;
  std::memcpy(out, data_ + at, first);
  std::memcpy(out + first, data_, n - first);
  readPos_ = (readPos_ + n * 8) & (sizeBits_ - 1);
  bufferedBits_ -= n * 8;
  consumed_ += n * 8;
}

void Mp3BitBuffer::Skip(int n) {
  if (n < 1 || !data_) return;
  readPos_ = (readPos_ + unsigned(n)) & (sizeBits_ - 1);
  bufferedBits_ -= unsigned(n) < bufferedBits_ ? unsigned(n) : bufferedBits_;
  consumed_ += unsigned(n);
}

void Mp3BitBuffer::Rewind(int n) {
  if (n < 1 || !data_) return;
  // Unsigned subtraction wraps and is then masked: with a 65536-bit ring, readPos_ 8 and n 32 give
  // 65512. Buffered bits are capped at the ring size, and consumed_ is floored at 0.
  readPos_ = (readPos_ - unsigned(n)) & (sizeBits_ - 1);
  bufferedBits_ += unsigned(n);
  if (bufferedBits_ > sizeBits_) bufferedBits_ = sizeBits_;
  consumed_ -= unsigned(n) < consumed_ ? unsigned(n) : consumed_;
}

unsigned Mp3BitBuffer::Fill(const uint8_t* bytes, unsigned length) {
  if (!data_ || !bytes) return 0;
  unsigned n = FreeBytes();
  if (length < n) n = length;
  // The first part runs up to the ring's end and the rest continues at the start.
  const unsigned first = n < size_ - writePos_ ? n : size_ - writePos_;
  std::memcpy(data_ + writePos_, bytes, first);
  std::memcpy(data_, bytes + first, n - first);
  writePos_ = (writePos_ + n) & (size_ - 1);
  bufferedBits_ += n * 8;
  return n;
}

unsigned Mp3BitBuffer::FillFrom(Mp3BitBuffer& other, unsigned n) {
  if (!data_) return 0;
  unsigned count = FreeBytes();
  if (n < count) count = n;
  // The count is limited by this ring's free space, by n, and by the other ring's whole buffered
  // bytes. Bytes are taken through GetBits, so the source may be at any bit position.
  if (other.BufferedBits() / 8 < count) count = other.BufferedBits() / 8;
  for (unsigned i = 0; i < count; ++i) data_[(writePos_ + i) & (size_ - 1)] = uint8_t(other.GetBits(8));
  writePos_ = (writePos_ + count) & (size_ - 1);
  bufferedBits_ += count * 8;
  return count;
}

unsigned Mp3BitBuffer::FillFromSource() {
  if (!data_ || !source_) return 0;
  unsigned total = 0;
  for (;;) {
    // The free part from the write position up to the ring's end, or up to the read side.
    unsigned ask = FreeBytes();
    // Limiting the request to the contiguous stretch lets Read write straight into the ring, so a
    // wrap costs one more loop turn.
    if (ask > size_ - writePos_) ask = size_ - writePos_;
    if (ask == 0) break;
    unsigned got = source_->Read(data_ + writePos_, ask);
    if (got > ask) got = ask;
    writePos_ = (writePos_ + got) & (size_ - 1);
    bufferedBits_ += got * 8;
    total += got;
    // A short read ends the loop, and deliveries larger than asked are clamped.
    if (got < ask) break;
  }
  // The end flag is only ever set here; only Reset clears it.
  if (source_->AtEnd()) eof_ = true;
  return total;
}

void Mp3InputStream::ResetStream() {
  Reset();
  header = CMpegHeader();
  state = MP3SSC_W_DECODER_SYNCSEARCHED;
  fixedBits = 0;
  skipped = 0;
}

Mp3Ssc Mp3InputStream::Sync() {
  // The end of the stream stays reported until ResetStream.
  if (state == MP3SSC_W_DECODER_ENDOFSTREAM) return state;
  FillFromSource();
  // After a success or a wait for data, fixedBits is known, so only the expected header is
  // checked; otherwise a search runs.
  const bool synced = state == MP3SSC_SUCCESS || state == MP3SSC_W_DECODER_SYNCNEEDDATA;
  if (BufferedBits() >= 32)
    state = synced ? Check() : Search();
  else
    state = synced ? MP3SSC_W_DECODER_SYNCNEEDDATA : MP3SSC_W_DECODER_SYNCSEARCHED;
  // Once the input is marked ended, waiting for data or searching becomes the end of the stream. A
  // lost sync is still reported as such.
  if (EndOfInput() &&
      (state == MP3SSC_W_DECODER_SYNCSEARCHED || state == MP3SSC_W_DECODER_SYNCNEEDDATA))
    state = MP3SSC_W_DECODER_ENDOFSTREAM;
  return state;
}

Mp3Ssc Mp3InputStream::Search() {
  while (true) {
    // ConsumedBits restarts at each candidate, and the rewinds on success bring it back to 0 at
    // the header.
    ZeroConsumed();
    if (BufferedBits() < 32) return MP3SSC_W_DECODER_SYNCSEARCHED;
    const uint32_t first = Get32();
    if (header.Parse(first)) {
      const unsigned len = header.FrameLength();
      // FrameLength is compared with and skipped in bits, just like BufferedBits.
      if (BufferedBits() < len) {
        // The stream's last frame has no header after it: once the input is marked ended,
        // a whole buffered frame is enough.
        if (EndOfInput() && BufferedBits() + 32 >= len) {
          Rewind(32);
          fixedBits = first & kFixedMask;
          return MP3SSC_SUCCESS;
        }
        if (!EndOfInput()) {
          Rewind(32);
          return MP3SSC_W_DECODER_SYNCSEARCHED;
        }
        // Rewind(31) after reading 32 bits moves the candidate on by one bit, so the search goes
        // bit by bit.
        ++skipped;
        Rewind(31);
        continue;
      }
      // Jumps to where the next frame's header should start and compares its fixed bits with this
      // one's.
      Skip(int(len) - 32);
      const uint32_t next = Get32();
      if ((next & kFixedMask) == (first & kFixedMask)) {
        fixedBits = first & kFixedMask;
        // len + 32 returns the read position to the start of the confirmed header.
        Rewind(int(len) + 32);
        header.Parse(first);
        return MP3SSC_SUCCESS;
      }
      ++skipped;
      // len + 31 resumes one bit past the rejected candidate.
      Rewind(int(len) + 31);
      continue;
    }
    ++skipped;
    Rewind(31);
  }
}

Mp3Ssc Mp3InputStream::Check() {
  skipped = 0;
  ZeroConsumed();
  const uint32_t word = Get32();
  if ((word & kFixedMask) == fixedBits && header.Parse(word)) {
    const unsigned len = header.FrameLength();
    if (BufferedBits() < len) {
      Rewind(32);
      return BufferedBits() < len ? MP3SSC_W_DECODER_SYNCNEEDDATA : MP3SSC_SUCCESS;
    }
    Skip(int(len) - 32);
    const uint32_t next = Get32();
    // The look-ahead always returns to the header, leaving the read position where decoding
    // starts.
    Rewind(int(len) + 32);
    if ((next & kFixedMask) == fixedBits) {
      header.Parse(word);
      return MP3SSC_SUCCESS;
    }
    return MP3SSC_W_DECODER_SYNCLOST;
  }
  Rewind(32);
  return MP3SSC_W_DECODER_SYNCLOST;
}

void Mp3InputStream::AdvanceFrame() {
  // rest is the frame's bits not yet consumed since Sync. For example, a 3344-bit frame with 3000
  // bits consumed skips 344, and a decoder that read past the frame skips nothing.
  const int rest = int(header.FrameLength()) - int(ConsumedBits());
  if (rest > 0) Skip(rest);
}
