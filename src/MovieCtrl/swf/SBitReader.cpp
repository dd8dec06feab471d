/*
 * Reads bytes (little-endian) and bit fields (most significant bit first) from one buffer, bounded
 * by m_end. Byte reads use m_pos directly and ignore any bits still pending in m_bitBuf; InitBits,
 * SetPos and ReadTagHeader discard those pending bits. Once set, the overrun flag stays set until
 * Reset.
 */
#include "MovieCtrl/swf/SBitReader.h"

void SBitReader::Reset(const uint8_t* base, uint32_t pos, uint32_t end)
{
    m_base = base;
    m_pos = pos;
    m_end = base ? end : 0;
    m_bitBuf = 0;
    m_bitsLeft = 0;
    m_overrun = false;
}

void SBitReader::Skip(uint32_t n)
{
    if (n > Left()) {
        m_overrun = true;
        // The position moves to the end unless it is already beyond it, so Left() becomes 0.
        m_pos = m_pos < m_end ? m_end : m_pos;
        return;
    }
    m_pos += n;
}

uint8_t SBitReader::GetByte()
{
    if (m_pos >= m_end) {
        m_overrun = true;
        return 0;
    }
    return m_base[m_pos++];
}

uint16_t SBitReader::GetWord()
{
    // The low byte is read in its own statement because the order of the two GetByte calls inside
    // one expression would be unspecified.
    uint16_t lo = GetByte();
    return static_cast<uint16_t>(lo | (GetByte() << 8));
}

uint32_t SBitReader::GetDWord()
{
    uint32_t lo = GetWord();
    return lo | (static_cast<uint32_t>(GetWord()) << 16);
}

uint32_t SBitReader::ReadBytes(uint8_t* dst, uint32_t n)
{
    // When n exceeds Left(), only the bytes that remain are copied and the overrun flag is set.
    uint32_t have = Left();
    if (n > have) {
        n = have;
        m_overrun = true;
    }
    for (uint32_t i = 0; i < n; i++)
        dst[i] = m_base[m_pos + i];
    m_pos += n;
    return n;
}

const char* SBitReader::ReadString()
{
    for (uint32_t p = m_pos; p < m_end; p++) {
        if (m_base[p] == 0) {
            // The returned pointer aims into the buffer itself and stays valid only while the
            // buffer does.
            const char* s = reinterpret_cast<const char*>(m_base + m_pos);
            m_pos = p + 1;
            return s;
        }
    }
    m_overrun = true;
    m_pos = m_pos < m_end ? m_end : m_pos;
    return nullptr;
}

uint32_t SBitReader::GetBits(int n)
{
    if (n <= 0)
        return 0;
    if (n > 32)
        n = 32;
    uint32_t v = 0;
    while (n > 0) {
        if (m_bitsLeft == 0) {
            if (m_pos >= m_end) {
                // Bits past the end read 0.
                m_overrun = true;
                // The n bits still wanted come in as zeros, so v is shifted left by n. For
                // example, with 3 bits read as 101 and 5 missing, the result is 10100000.
                return n >= 32 ? 0 : v << n;
            }
            m_bitBuf = m_base[m_pos++];
            m_bitsLeft = 8;
        }
        int take = n < m_bitsLeft ? n : m_bitsLeft;
        // This takes the top `take` unread bits of the current byte. For example, with
        // m_bitsLeft=5 and take=3, it shifts right by 2 and masks with 7.
        uint32_t part = (m_bitBuf >> (m_bitsLeft - take)) & ((1u << take) - 1);
        v = (take == 32 ? 0 : v << take) | part;
        m_bitsLeft -= take;
        n -= take;
    }
    return v;
}

int32_t SBitReader::GetSignedBits(int n)
{
    if (n <= 0)
        return 0;
    if (n > 32)
        n = 32;
    uint32_t v = GetBits(n);
    // Sign extension: for n=4 and v=1100 (12), the top bit is set, so the high bits are filled and
    // the result is -4.
    if (n < 32 && (v & (1u << (n - 1))))
        v |= ~0u << n;
    return static_cast<int32_t>(v);
}

void SBitReader::ReadRect(int32_t out[4])
{
    InitBits();
    // A 5-bit width gives 0 to 31 bits per field. Fields of width 0 read as 0.
    int nbits = static_cast<int>(GetBits(5));
    for (int i = 0; i < 4; i++)
        out[i] = GetSignedBits(nbits);
}

void SBitReader::SkipMatrix()
{
    InitBits();
    // The two optional groups each carry a flag bit, their own 5-bit width and two values; the
    // last group has no flag and is always present.
    if (GetBits(1)) {
        int n = static_cast<int>(GetBits(5));
        GetBits(n);
        GetBits(n);
    }
    if (GetBits(1)) {
        int n = static_cast<int>(GetBits(5));
        GetBits(n);
        GetBits(n);
    }
    int n = static_cast<int>(GetBits(5));
    GetBits(n);
    GetBits(n);
}

void SBitReader::SkipCxform(bool withAlpha)
{
    InitBits();
    // The second flag bit read (value 1) gates the first group of terms, and the first bit read
    // (value 2) gates the second group. Both groups share one 4-bit width.
    uint32_t flags = GetBits(2);
    int n = static_cast<int>(GetBits(4));
    int terms = withAlpha ? 4 : 3;
    for (int pass = 0; pass < 2; pass++)
        if (flags & (pass == 0 ? 1u : 2u))
            for (int i = 0; i < terms; i++)
                GetBits(n);
}

int SBitReader::ReadTagHeader(uint32_t limit, uint32_t* tagStart, uint32_t* tagEnd)
{
    // m_pos changes only on success, so on failure the reader stays at the tag start.
    uint32_t start = m_pos;
    if (limit > m_end)
        limit = m_end;
    m_bitsLeft = 0;
    if (start >= limit || limit - start < 2)
        return -1;
    // The 16-bit header holds the code in its upper 10 bits and the length in its lower 6. For
    // example, bytes 0x43 0x02 give 0x0243, which is code 9 with length 3.
    uint32_t h = m_base[start] | (m_base[start + 1] << 8);
    uint32_t code = h >> 6;
    uint64_t length = h & 63;
    uint32_t body = start + 2;
    // A length of 63 means a 32-bit little-endian length follows, so the body starts 6 bytes after
    // the tag start.
    if (length == 63) {
        if (limit - body < 4)
            return -1;
        length = m_base[body] | (m_base[body + 1] << 8) | (m_base[body + 2] << 16) |
                 (static_cast<uint32_t>(m_base[body + 3]) << 24);
        body += 4;
    }
    // 64-bit sum: a length near 2^32 can never wrap below the limit.
    if (static_cast<uint64_t>(body) + length > limit)
        return -1;
    m_pos = body;
    *tagStart = start;
    *tagEnd = body + static_cast<uint32_t>(length);
    return static_cast<int>(code);
}
