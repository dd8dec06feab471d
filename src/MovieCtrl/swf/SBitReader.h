// Bounded little-endian byte and bit reader over a movie's tag stream.
// Every read stops at the reader's end: bytes and bits past it read as 0 and
// mark the reader as overrun, so walks over a broken definition end instead
// of leaving its tag.
#pragma once
#include <cstdint>

class SBitReader {
public:
    SBitReader() = default;
    SBitReader(const uint8_t* base, uint32_t pos, uint32_t end) { Reset(base, pos, end); }

    void Reset(const uint8_t* base, uint32_t pos, uint32_t end);

    const uint8_t* Base() const { return m_base; }
    uint32_t Pos() const { return m_pos; }
    uint32_t End() const { return m_end; }
    uint32_t Left() const { return m_pos < m_end ? m_end - m_pos : 0; }
    bool Overrun() const { return m_overrun; }
    void SetPos(uint32_t pos) { m_pos = pos; m_bitsLeft = 0; }
    void SetEnd(uint32_t end) { m_end = end; }
    // Moves forward by n bytes; past the end it stops at the end and marks the overrun.
    void Skip(uint32_t n);

    uint8_t GetByte();
    uint16_t GetWord();
    uint32_t GetDWord();
    // Copies up to n bytes, never beyond the end; returns how many were copied.
    uint32_t ReadBytes(uint8_t* dst, uint32_t n);
    // A NUL-terminated string inside the buffer, or null when no NUL comes before the end.
    const char* ReadString();

    void InitBits() { m_bitsLeft = 0; }
    uint32_t GetBits(int n);
    int32_t GetSignedBits(int n);
    // RECT: xmin, xmax, ymin, ymax in twips.
    void ReadRect(int32_t out[4]);
    // Skips a MATRIX or a CXFORM (with or without alpha) without keeping it.
    void SkipMatrix();
    void SkipCxform(bool withAlpha);

    // Tag header at the current position. Returns the tag code, or -1 when the
    // header or the body is not complete below limit (the position is then back
    // at the tag start). The body end is computed without wrap-around.
    int ReadTagHeader(uint32_t limit, uint32_t* tagStart, uint32_t* tagEnd);

private:
    const uint8_t* m_base = nullptr;
    uint32_t m_pos = 0;
    uint32_t m_end = 0;
    uint32_t m_bitBuf = 0;
    int m_bitsLeft = 0;
    bool m_overrun = false;
};
