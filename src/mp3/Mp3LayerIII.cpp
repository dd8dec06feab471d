/*
 * Decodes one MPEG Layer III frame into interleaved 16-bit PCM. DecodeFrame checks the optional
 * CRC over the last two header bytes and the side info, then reads the side info. It appends the
 * frame's main data to a byte reservoir and starts reading mainDataBegin bytes before the new
 * data. For each granule it reads scale factors and Huffman values per channel and requantises
 * them into xr_. It then runs joint-stereo processing, the hybrid filterbank (reordering, alias
 * reduction, IMDCT with overlap_) into hyb_, and polyphase synthesis through the v_ ring, giving
 * 576 samples per channel. The reservoir, overlap_, v_ and vOffset_ carry over between frames, and
 * the shared tables are built once by T().
 */
#include "mp3/Mp3LayerIII.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "mp3/Mp3Debug.h"
#include "mp3/Mp3Simd.h"
#include "mp3/Mp3Tables.h"

namespace {

const double kPi = 3.14159265358979323846;

// Big-endian bit cursor over a buffer with at least 8 readable bytes past any position used.
struct BitCursorImpl {
  // Start of the buffer; every position read needs 8 readable bytes from byte pos >> 3 on.
  const uint8_t* data;
  size_t pos;  // bits
  uint32_t Peek32() const { return uint32_t(Peek57() >> 32); }
  // The next 57 bits or more, left-aligned.
  uint64_t Peek57() const {
    uint64_t w;
    // memcpy loads the 8 bytes that hold bit pos without any alignment rule; the byte order is
    // fixed below so the first byte ends up most significant.
    std::memcpy(&w, data + (pos >> 3), 8);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    w = __builtin_bswap64(w);
#else
    const uint8_t* p = data + (pos >> 3);
    w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | p[i];
#endif
    // Shifting by pos & 7 (0..7) drops bits of the first byte already used, leaving at least 57
    // valid bits; for pos = 13 the load starts at byte 1 and shifts left by 5.
    return w << (pos & 7);
  }
  // Takes n = 0..32 bits; n = 0 returns early because a 32-bit shift by 32 is undefined. For n = 9
  // the value is the top 9 bits, Peek32() >> 23.
  unsigned Get(unsigned n) {
    if (n == 0) return 0;
    const unsigned v = Peek32() >> (32 - n);
    pos += n;
    return v;
  }
};

// Huffman decoding tables: a root table indexed by the next `rootBits` bits; an entry is
// either a leaf (total code length << 16 | x << 8 | y) or a link to a second-level table
// (bit 31, its index width << 20, its offset).
struct HuffDecoder {
  // Root index width, at most 8; 0 together with empty entries marks a table without codes.
  unsigned rootBits = 0;
  // Escape width: a decoded 15 is followed by this many extra bits that are added to it.
  unsigned linbits = 0;
  std::vector<uint32_t> entries;
};

// Every constant the decoder uses, computed once in the constructor and only read afterwards
// through T().
struct Tables {
  // Indexed by the table number from the side info; entry 32 is the count1 quadruple table read in
  // ReadHuffman.
  HuffDecoder huff[34];
  float pow43[128];
  float pow43Signed[255];  // sign(q) |q|^(4/3) for q = index - 127
  float gain[128];  // 32768 * 2^(-e/4) for e = 0..127
  // MPEG-1 intensity ratios (left, right) for positions 0..6.
  float isRatio1[7][2];
  // Intensity ratios for the lower sampling rates, by scale bit (from the right channel's
  // sfCompress) and position.
  float isRatio2[2][32][2];
  float cs[8], ca[8];
  float win[4][36];
  float winShort[12];
  // Rows padded from 9 to 12 with zeros so three 4-lane loads cover them.
  alignas(16) float imdctEven[9][12];  // cos(pi j (2k+1) / 18), k < 9
  alignas(16) float imdctOdd[9][12];   // cos(pi (2j+1) (2k+1) / 36), k < 9
  float imdctOut[4][18];   // window x sign / (2 cos) for the output half, by block type
  float imdctKeep[4][18];  // the same for the half kept as overlap
  float cos6[6][6];     // DCT-IV of 6 points
  // 31 rows: 16 factors for N = 32, then 8, 4, 2 and 1.
  alignas(16) float dct32[31][4];  // Lee butterfly factors 1 / (2 cos), per stage, in four lanes
  alignas(16) double synthWin[512];
  Tables();
};

// Builds a two-level lookup from a source of codes and lengths over s.size x s.size values. Short
// codes fill every root slot that starts with them; longer codes go to a per-prefix subtable as
// wide as the longest tail under that prefix.
void BuildHuff(HuffDecoder& d, const Mp3HuffSource& s) {
  d.linbits = s.linbits;
  // Without codes the entries stay empty, which ReadHuffman decodes as a region of zeros that uses
  // no bits.
  if (!s.codes) return;
  const unsigned n = s.size * s.size;
  unsigned maxLen = 0;
  for (unsigned i = 0; i < n; ++i)
    if (s.lengths[i] > maxLen) maxLen = s.lengths[i];
  // The root is as wide as the longest code when that is below 8, so such tables never need a
  // second level.
  d.rootBits = maxLen < 8 ? maxLen : 8;
  const unsigned R = d.rootBits;
  d.entries.assign(size_t(1) << R, (1u << 16));  // unknown patterns: a 1-bit zero pair
  auto leaf = [&](unsigned i) {
    // For the count1 source (entry 32 with size 4) the whole index i goes in x, so ReadHuffman
    // finds the 4-bit quadruple in bits 8..11.
    const unsigned x = s.size == 4 && &s == &kMp3HuffSources[32] ? i : i / s.size;
    const unsigned y = s.size == 4 && &s == &kMp3HuffSources[32] ? 0 : i % s.size;
    return (unsigned(s.lengths[i]) << 16) | (x << 8) | y;
  };
  // Second-level widths per root prefix.
  std::vector<unsigned> subBits(size_t(1) << R, 0);
  // First pass: each root prefix gets a subtable wide enough for its longest tail.
  for (unsigned i = 0; i < n; ++i) {
    const unsigned len = s.lengths[i];
    if (len > R) {
      const unsigned prefix = s.codes[i] >> (len - R);
      if (len - R > subBits[prefix]) subBits[prefix] = len - R;
    }
  }
  // Subtables are appended after the root; the link holds bit 31, the width in bits 20..23 and the
  // offset in the low 20 bits.
  for (unsigned p = 0; p < (1u << R); ++p) {
    if (!subBits[p]) continue;
    const size_t off = d.entries.size();
    d.entries.resize(off + (size_t(1) << subBits[p]), (1u << 16));
    d.entries[p] = 0x80000000u | (subBits[p] << 20) | unsigned(off);
  }
  for (unsigned i = 0; i < n; ++i) {
    const unsigned len = s.lengths[i], code = s.codes[i];
    // A code of len bits fills 2^(R - len) root slots: with R = 8, len = 3 and code 101b it fills
    // slots 160..191.
    if (len <= R) {
      const unsigned first = code << (R - len);
      for (unsigned k = 0; k < (1u << (R - len)); ++k) d.entries[first + k] = leaf(i);
    } else {
      const unsigned prefix = code >> (len - R);
      const unsigned sb = subBits[prefix];
      const size_t off = d.entries[prefix] & 0xFFFFF;
      // The tail below the prefix is left-aligned in the subtable and repeated over the unused low
      // bits.
      const unsigned rest = code & ((1u << (len - R)) - 1);
      const unsigned first = rest << (sb - (len - R));
      for (unsigned k = 0; k < (1u << (sb - (len - R))); ++k) d.entries[off + first + k] = leaf(i);
    }
  }
}

Tables::Tables() {
  for (int i = 0; i < 34; ++i) BuildHuff(huff[i], kMp3HuffSources[i]);
  for (int i = 0; i < 128; ++i) pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
  // Index 127 + q gives sign(q)|q|^(4/3): index 0 is -pow43[127] and index 127 is 0.
  for (int i = 0; i < 255; ++i) pow43Signed[i] = i < 127 ? -pow43[127 - i] : pow43[i - 127];
  // e = 0 gives 32768, and every 4 steps halve it: e = 4 gives 16384.
  for (int i = 0; i < 128; ++i) gain[i] = float(32768.0 * std::pow(2.0, -i / 4.0));
  for (int p = 0; p < 7; ++p) {
    // tan(pi/2) has no finite value, so position 6 is set directly to all left.
    if (p == 6) {
      isRatio1[p][0] = 1.0f;
      isRatio1[p][1] = 0.0f;
    } else {
      // kl = t / (1 + t) and kr = 1 / (1 + t), which sum to 1; p = 3 gives t = 1 and 0.5 each.
      const double t = std::tan(p * kPi / 12.0);
      isRatio1[p][0] = float(t / (1.0 + t));
      isRatio1[p][1] = float(1.0 / (1.0 + t));
    }
  }
  for (int s = 0; s < 2; ++s) {
    // Base attenuation 2^-1/4 for scale bit 0 and 2^-1/2 for scale bit 1.
    const double io = s ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
    for (int p = 0; p < 32; ++p) {
      double kl = 1.0, kr = 1.0;
      // Odd positions attenuate the left by io^((p+1)/2) and even positions the right by io^(p/2);
      // p = 0 leaves both at 1, and p = 3 with scale 0 gives kl = 2^-0.5.
      if (p & 1)
        kl = std::pow(io, (p + 1) / 2);
      else
        kr = std::pow(io, p / 2);
      isRatio2[s][p][0] = float(kl);
      isRatio2[s][p][1] = float(kr);
    }
  }
  static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int i = 0; i < 8; ++i) {
    // cs and ca are normalised so that cs^2 + ca^2 = 1, which makes each alias butterfly a
    // rotation.
    const double sq = std::sqrt(1.0 + c[i] * c[i]);
    cs[i] = float(1.0 / sq);
    ca[i] = float(c[i] / sq);
  }
  for (int i = 0; i < 36; ++i) {
    // win[0] is the 36-point sine window for normal long blocks.
    const double w = std::sin(kPi / 36 * (i + 0.5));
    win[0][i] = float(w);
    // win[1] (start block): sine rise over 0..17, ones over 18..23, the falling half of a 12-point
    // sine over 24..29, zeros over 30..35.
    win[1][i] = i < 18 ? float(w) : i < 24 ? 1.0f : i < 30 ? float(std::sin(kPi / 12 * (i - 18 + 0.5))) : 0.0f;
    // win[3] (stop block) is the mirror: zeros, the rising short half, ones, then the long sine
    // fall.
    win[3][i] = i < 6 ? 0.0f : i < 12 ? float(std::sin(kPi / 12 * (i - 6 + 0.5))) : i < 18 ? 1.0f : float(w);
    win[2][i] = 0.0f;
  }
  for (int i = 0; i < 12; ++i) winShort[i] = float(std::sin(kPi / 12 * (i + 0.5)));
  for (int j = 0; j < 9; ++j)
    for (int k = 0; k < 12; ++k) {
      imdctEven[j][k] = k < 9 ? float(std::cos(kPi * j * (2 * k + 1) / 18.0)) : 0.0f;
      imdctOdd[j][k] = k < 9 ? float(std::cos(kPi * (2 * j + 1) * (2 * k + 1) / 36.0)) : 0.0f;
    }
  // The 36 outputs are z[9..17], -z[17..0], -z[0..8] of the DCT-IV z; z[k] = T[k] / (2 cos).
  for (int type = 0; type < 4; ++type)
    for (int i = 0; i < 18; ++i) {
      // Maps window sample i to its DCT-IV index under the layout in the comment above: the first
      // half uses z[9..17], then -z[17..9]; the kept half uses -z[8..0], then -z[0..8].
      const int outIndex = i < 9 ? 9 + i : 26 - i, keepIndex = i < 9 ? 8 - i : i - 9;
      const double outSign = i < 9 ? 1.0 : -1.0;
      // The factor 1 / (2 cos(pi (2k+1) / 72)) turns the T values Hybrid computes into z; both
      // halves of the kept overlap carry a minus sign.
      const double fo = 0.5 / std::cos(kPi * (2 * outIndex + 1) / 72.0);
      const double fk = 0.5 / std::cos(kPi * (2 * keepIndex + 1) / 72.0);
      imdctOut[type][i] = float(outSign * win[type][i] * fo);
      imdctKeep[type][i] = float(-win[type][18 + i] * fk);
    }
  for (int n = 0; n < 6; ++n)
    for (int k = 0; k < 6; ++k) cos6[n][k] = float(std::cos(kPi / 6 * (n + 0.5) * (k + 0.5)));
  // Lee factors for N = 32, 16, 8, 4, 2 in that order.
  int at = 0;
  // Each factor is copied into four lanes so one aligned load gives it to four transforms at once.
  for (int N = 32; N >= 2; N /= 2)
    for (int k = 0; k < N / 2; ++k, ++at)
      for (int lane = 0; lane < 4; ++lane) dct32[at][lane] = float(0.5 / std::cos(kPi * (2 * k + 1) / (2.0 * N)));
  // Synthesis window: the prototype low-pass filter in units of 2^-16, of which one half is
  // listed (it is symmetric about 256); every other block of 64 coefficients is negated.
  static const int kProto[257] = {
      0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,
      -3,     -4,     -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,
      -13,    -14,    -16,    -17,    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,
      -41,    -45,    -49,    -53,    -58,    -63,    -68,    -73,    -79,    -85,    -91,    -97,
      -104,   -111,   -117,   -125,   -132,   -139,   -147,   -154,   -161,   -169,   -176,   -183,
      -190,   -196,   -202,   -208,   -213,   -218,   -222,   -225,   -227,   -228,   -228,   -227,
      -224,   -221,   -215,   -208,   -200,   -189,   -177,   -163,   -146,   -127,   -106,   -83,
      -57,    -29,    2,      36,     72,     111,    153,    197,    244,    294,    347,    401,
      459,    519,    581,    645,    711,    779,    848,    919,    991,    1064,   1137,   1210,
      1283,   1356,   1428,   1498,   1567,   1634,   1698,   1759,   1817,   1870,   1919,   1962,
      2001,   2032,   2057,   2075,   2085,   2087,   2080,   2063,   2037,   2000,   1952,   1893,
      1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,    794,    605,    402,    185,
      -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,  -3004,  -3351,
      -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,
      -7910,  -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,
      -9966,  -9935,  -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,
      -6574,  -5959,  -5288,  -4561,  -3776,  -2935,  -2037,  -1082,  -70,    998,    2122,   3300,
      4533,   5818,   7154,   8540,   9975,   11455,  12980,  14548,  16155,  17799,  19478,  21189,
      22929,  24694,  26482,  28289,  30112,  31947,  33791,  35640,  37489,  39336,  41176,  43006,
      44821,  46617,  48390,  50137,  51853,  53534,  55178,  56778,  58333,  59838,  61289,  62684,
      64019,  65290,  66494,  67629,  68692,  69679,  70590,  71420,  72169,  72835,  73415,  73908,
      74313,  74630,  74856,  74992,  75038};
  for (int i = 0; i < 512; ++i) {
    // The second half mirrors the first: i = 300 uses kProto[212].
    const int h = i <= 256 ? kProto[i] : kProto[512 - i];
    const double d = h / 65536.0;
    // Blocks where bit 6 of i is set (64..127, 192..255, ...) are negated.
    synthWin[i] = ((i >> 6) & 1) ? -d : d;
  }
}

// The function-local static is built once, on the first call; the constructor calls it so decoding
// never pays for the build.
const Tables& T() {
  static const Tables tables;
  return tables;
}

// DCT-II of N points (N a power of two up to 32) by Lee's recursive split, four transforms at
// once; `factors` holds 1 / (2 cos) for N, then N/2, ...
template <int N>
inline void Dct(V4* x, const float (*factors)[4]) {
  constexpr int h = N / 2;
  V4 a[h], b[h];
  for (int k = 0; k < h; ++k) {
    a[k] = x[k] + x[N - 1 - k];
    b[k] = (x[k] - x[N - 1 - k]) * V4Load(factors[k]);
  }
  Dct<h>(a, factors + h);
  Dct<h>(b, factors + h);
  for (int m = 0; m < h - 1; ++m) {
    x[2 * m] = a[m];
    x[2 * m + 1] = b[m] + b[m + 1];
  }
  x[N - 2] = a[h - 1];
  x[N - 1] = b[h - 1];
}
// A one-point DCT is the point itself, which ends the recursion.
template <>
inline void Dct<1>(V4*, const float (*)[4]) {}

}  // namespace

// Gives the cursor a name outside the anonymous namespace, so the member functions can take it by
// reference.
struct BitCursor : BitCursorImpl {};

Mp3LayerIII::Mp3LayerIII(Mp3InputStream& input, uint32_t o1, uint32_t o2, uint32_t o3, uint32_t o4)
    : in_(input) {
  opt_[0] = o1;
  opt_[1] = o2;
  opt_[2] = o3;
  opt_[3] = o4;
  // Builds the shared tables now rather than inside the first decoded frame.
  T();
  Reset(true);
}

// Clears the reservoir every time. A full reset also silences the spectra, overlap, hybrid output
// and synthesis history, so the next output starts from silence; a partial reset keeps the filter
// state running.
void Mp3LayerIII::Reset(bool full) {
  resStart_ = resLen_ = 0;
  std::memset(res_, 0, sizeof res_);
  if (!full) return;
  std::memset(xr_, 0, sizeof xr_);
  std::memset(overlap_, 0, sizeof overlap_);
  std::memset(hyb_, 0, sizeof hyb_);
  std::memset(v_, 0, sizeof v_);
  vOffset_ = 0;
}

bool Mp3LayerIII::ReadSideInfo(const uint8_t* side) {
  BitCursor b;
  b.data = side;
  b.pos = 0;
  const unsigned nch = f_.channels;
  if (!f_.lsf) {
    mainDataBegin_ = b.Get(9);
    // Skips the private bits: 5 (mono) or 3 (stereo) in MPEG-1, 1 or 2 at the lower rates.
    b.Get(nch == 1 ? 5 : 3);
    // Four scfsi bits per channel, one per scale-factor band group; the lower rates have none.
    for (unsigned ch = 0; ch < nch; ++ch) scfsi_[ch] = b.Get(4);
  } else {
    mainDataBegin_ = b.Get(8);
    b.Get(nch == 1 ? 1 : 2);
    scfsi_[0] = scfsi_[1] = 0;
  }
  for (unsigned gr = 0; gr < f_.granules; ++gr) {
    for (unsigned ch = 0; ch < nch; ++ch) {
      Granule& g = gi_[gr][ch];
      g.part23 = b.Get(12);
      g.bigValues = b.Get(9);
      g.globalGain = b.Get(8);
      // At the lower rates the 9 bits are split into partition widths in ReadScaleFactors.
      g.sfCompress = b.Get(f_.lsf ? 9 : 4);
      g.winSwitch = b.Get(1);
      if (!g.winSwitch) {
        for (int i = 0; i < 3; ++i) g.table[i] = b.Get(5);
        g.region0 = b.Get(4);
        g.region1 = b.Get(3);
        g.blockType = 0;
        g.mixed = 0;
      } else {
        g.blockType = b.Get(2);
        g.mixed = b.Get(1);
        g.table[0] = b.Get(5);
        g.table[1] = b.Get(5);
        g.table[2] = 0;
        for (int i = 0; i < 3; ++i) g.subblockGain[i] = b.Get(3);
        // With window switching the regions are implied: 8 for pure short blocks, else 7, with
        // region1 covering the rest of the 20.
        g.region0 = (g.blockType == 2 && !g.mixed) ? 8 : 7;
        g.region1 = 20 - g.region0;
      }
      g.preflag = f_.lsf ? 0 : b.Get(1);
      g.sfScale = b.Get(1);
      g.count1Table = b.Get(1);
      // Impossible values: the granule is silent, but its bits are still skipped.
      if (g.bigValues > 288 || (g.winSwitch && g.blockType == 0)) {
        g.bigValues = 0;
        g.sfCompress = 0;
        g.blockType = 0;
        g.winSwitch = 0;
        g.mixed = 0;
        g.table[0] = g.table[1] = g.table[2] = 0;
        g.count1Table = 0;
        g.globalGain = 0;
        g.region0 = g.region1 = 0;
        g.preflag = 0;
        g.count1Table = 2;  // marks "no values": the count1 pass is skipped as well
      }
    }
  }
  return true;
}

// Fills sfLong and sfShort for one granule and channel from the bits at b, along with the per-band
// markers of illegal intensity positions that Stereo checks. MPEG-1 uses two widths from
// sfCompress, and the lower rates use up to four partitions.
void Mp3LayerIII::ReadScaleFactors(unsigned gr, unsigned ch, BitCursor& b) {
  Granule& g = gi_[gr][ch];
  // The defaults are 7, the MPEG-1 illegal position, and 255, which no lower-rate position
  // reaches; the lower-rate path replaces them per partition.
  for (int i = 0; i < 22; ++i) g.illegalLong[i] = f_.lsf ? 255 : 7;
  for (int i = 0; i < 13; ++i) g.illegalShort[i] = f_.lsf ? 255 : 7;
  if (!f_.lsf) {
    // s1 is the width for the low bands and s2 for the high bands.
    const unsigned s1 = kMp3Slen[0][g.sfCompress & 15], s2 = kMp3Slen[1][g.sfCompress & 15];
    if (g.blockType == 2) {
      std::memset(g.sfShort, 0, sizeof g.sfShort);
      unsigned sfb = 0;
      // Mixed blocks: 8 long bands, then short bands 3..5 with s1; bands 6..11 use s2 in both
      // cases.
      if (g.mixed) {
        for (sfb = 0; sfb < 8; ++sfb) g.sfLong[sfb] = uint8_t(b.Get(s1));
        for (unsigned s = 3; s < 6; ++s)
          for (int w = 0; w < 3; ++w) g.sfShort[s][w] = uint8_t(b.Get(s1));
      } else {
        for (unsigned s = 0; s < 6; ++s)
          for (int w = 0; w < 3; ++w) g.sfShort[s][w] = uint8_t(b.Get(s1));
      }
      for (unsigned s = 6; s < 12; ++s)
        for (int w = 0; w < 3; ++w) g.sfShort[s][w] = uint8_t(b.Get(s2));
      // Long band 21 and short band 12 carry no scale factors and stay 0.
      for (int i = 8; i < 22; ++i) g.sfLong[i] = 0;
      if (!g.mixed)
        for (int i = 0; i < 8; ++i) g.sfLong[i] = 0;
    } else {
      // Band groups 0-5, 6-10, 11-15 and 16-20, matching scfsi bits 3 down to 0.
      static const unsigned kGroups[5] = {0, 6, 11, 16, 21};
      for (unsigned k = 0; k < 4; ++k) {
        // Reuse applies only to granule 1 and copies granule 0 of the same channel, so granule 0
        // must already be read for this frame.
        const bool keep = gr == 1 && ((scfsi_[ch] >> (3 - k)) & 1);
        const unsigned bits = k < 2 ? s1 : s2;
        for (unsigned sfb = kGroups[k]; sfb < kGroups[k + 1]; ++sfb)
          if (!keep) g.sfLong[sfb] = uint8_t(b.Get(bits));
          else g.sfLong[sfb] = gi_[0][ch].sfLong[sfb];
      }
      g.sfLong[21] = 0;
    }
    return;
  }
  // Lower sampling frequencies: four partitions of bands with their own widths.
  unsigned slen[4] = {0, 0, 0, 0}, index = 0;
  unsigned sfc = g.sfCompress;
  // The right channel of a joint-stereo frame with intensity halves sfCompress and uses partition
  // tables 3..5.
  const bool intensityRight = ch == 1 && f_.mode == 1 && (f_.modeExt & 1);
  g.preflag = 0;
  if (!intensityRight) {
    if (sfc < 400) {
      // For sfc = 300: 300 >> 4 = 18 gives slen 3 and 3, and 300 & 15 = 12 gives slen 3 and 0.
      slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3;
      index = 0;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5; slen[1] = (sfc >> 2) % 5; slen[2] = sfc & 3;
      index = 1;
    } else {
      sfc -= 500;
      // Only this third range sets preflag.
      slen[0] = sfc / 3; slen[1] = sfc % 3;
      index = 2;
      g.preflag = 1;
    }
  } else {
    const unsigned isc = sfc >> 1;
    if (isc < 180) {
      // For isc = 100: slen = 2, then 28 / 6 = 4 and 28 % 6 = 4.
      slen[0] = isc / 36; slen[1] = (isc % 36) / 6; slen[2] = (isc % 36) % 6;
      index = 3;
    } else if (isc < 244) {
      const unsigned t = isc - 180;
      slen[0] = (t % 64) >> 4; slen[1] = (t % 16) >> 2; slen[2] = t % 4;
      index = 4;
    } else {
      const unsigned t = isc - 244;
      slen[0] = t / 3; slen[1] = t % 3;
      index = 5;
    }
  }
  // Partition counts depend on the block kind: 0 for long, 1 for short, 2 for mixed.
  const unsigned kind = g.blockType == 2 ? (g.mixed ? 2 : 1) : 0;
  const uint8_t* counts = kMp3LsfPartitions[index][kind];
  uint8_t values[40];
  uint8_t illegal[40];
  unsigned n = 0;
  for (int p = 0; p < 4; ++p)
    for (unsigned i = 0; i < counts[p] && n < 40; ++i, ++n) {
      values[n] = uint8_t(b.Get(slen[p]));
      // A band's illegal position is the largest value its width can hold; for width 0 that is 0,
      // the only value it can hold.
      illegal[n] = uint8_t((1u << slen[p]) - 1);
    }
  for (; n < 40; ++n) values[n] = 0, illegal[n] = 0;
  std::memset(g.sfLong, 0, sizeof g.sfLong);
  std::memset(g.sfShort, 0, sizeof g.sfShort);
  unsigned at = 0;
  if (kind == 0) {
    for (unsigned sfb = 0; sfb < 21; ++sfb, ++at) g.sfLong[sfb] = values[at], g.illegalLong[sfb] = illegal[at];
    // Band 21 shares band 20's marker, matching Stereo's use of band 20's position for it.
    g.illegalLong[21] = g.illegalLong[20];
  } else {
    unsigned first = 0;
    if (kind == 2) {
      // Mixed blocks: 6 long bands, then short bands from 3 on.
      for (unsigned sfb = 0; sfb < 6; ++sfb, ++at) g.sfLong[sfb] = values[at], g.illegalLong[sfb] = illegal[at];
      first = 3;
    }
    for (unsigned s = first; s < 12; ++s) {
      for (int w = 0; w < 3; ++w, ++at) g.sfShort[s][w] = values[at];
      // The band's marker is taken from its third window's entry.
      g.illegalShort[s] = illegal[at - 1];
    }
    g.illegalShort[12] = g.illegalShort[11];
  }
}

// Decodes the big_values pairs into is[] over up to three regions, each with its own table, then
// count1 quadruples until bit end. It zeroes the rest and stores one past the last nonzero line in
// g.nonzero.
void Mp3LayerIII::ReadHuffman(unsigned gr, unsigned ch, BitCursor& b, unsigned end, int* is) {
  Granule& g = gi_[gr][ch];
  const Tables& t = T();
  const Mp3BandTable& bands = kMp3Bands[f_.bandIndex];
  // Capped at 576 because ReadSideInfo rejects bigValues above 288.
  unsigned bigEnd = g.bigValues * 2;
  unsigned r1, r2;
  if (g.blockType == 2 && !g.mixed) {
    // Pure short blocks: the boundary is in short bands times 3 windows; with region0 = 8 it is
    // short band 3. Setting r2 to 576 leaves the third region empty.
    r1 = 3 * bands.shortBands[(g.region0 + 1) / 3];
    r2 = 576;
  } else if (g.blockType == 2) {
    r1 = f_.lsf ? bands.longBands[6] + 2 * (bands.shortBands[4] - bands.shortBands[3])
                : bands.longBands[g.region0 + 1];
    r2 = 576;
  } else {
    // Indices are capped at 22, the end of the long band table.
    unsigned i1 = g.region0 + 1, i2 = g.region0 + g.region1 + 2;
    if (i1 > 22) i1 = 22;
    if (i2 > 22) i2 = 22;
    r1 = bands.longBands[i1];
    r2 = bands.longBands[i2];
  }
  // Clipping to bigEnd empties any region that would pass the pairs.
  if (r1 > bigEnd) r1 = bigEnd;
  if (r2 > bigEnd) r2 = bigEnd;
  const unsigned starts[4] = {0, r1, r2, bigEnd};
  unsigned i = 0;
  for (int r = 0; r < 3; ++r) {
    const unsigned stop = starts[r + 1];
    const HuffDecoder& h = t.huff[g.table[r]];
    // A table without codes gives zeros and uses no bits.
    if (h.entries.empty()) {
      for (; i < stop; ++i) is[i] = 0;
      continue;
    }
    const uint32_t* e0 = h.entries.data();
    const unsigned R = h.rootBits, lin = h.linbits;
    for (; i < stop; i += 2) {
      // One look holds the code (at most 19 bits) and its escapes and signs (2 x (13 + 1)).
      uint64_t w = b.Peek57();
      const uint32_t peek = uint32_t(w >> 32);
      // The root is indexed by the top R bits; a link indexes its subtable by the sb bits after
      // them.
      uint32_t e = e0[peek >> (32 - R)];
      if (e & 0x80000000u) {
        const unsigned sb = (e >> 20) & 15;
        e = e0[(e & 0xFFFFF) + ((peek << R) >> (32 - sb))];
      }
      // The code length sits in bits 16..20 of a leaf.
      unsigned used = (e >> 16) & 31;
      w <<= used;
      int x = int((e >> 8) & 15), y = int(e & 15);
      // Signs without branches: whether a value is zero is as good as random.
      if (lin && x == 15) {
        x += int(w >> (64 - lin));
        w <<= lin;
        used += lin;
      }
      {
        // sx is 1 only for a nonzero value with a set sign bit; then (x ^ -1) + 1 = -x, and
        // otherwise x is unchanged.
        const unsigned nx = x != 0;
        const int sx = int(unsigned(w >> 63) & nx);
        x = (x ^ -sx) + sx;
        w <<= nx;
        used += nx;
      }
      if (lin && y == 15) {
        y += int(w >> (64 - lin));
        w <<= lin;
        used += lin;
      }
      {
        const unsigned ny = y != 0;
        const int sy = int(unsigned(w >> 63) & ny);
        y = (y ^ -sy) + sy;
        // w is not shifted here because nothing reads it afterwards.
        used += ny;
      }
      // The cursor moves once for the code, escapes and signs together.
      b.pos += used;
      is[i] = x;
      is[i + 1] = y;
    }
  }
  // The count1 values start at bigEnd.
  i = bigEnd;
  // count1 quadruples
  if (g.count1Table < 2) {
    const HuffDecoder& q = t.huff[32];
    // Stopping at 572 leaves room for the four values.
    while (i <= 572 && b.pos < end) {
      // Code (at most 6 bits) and up to four signs in one look.
      uint32_t w = b.Peek32();
      unsigned code, used;
      // Table 0 codes are at most 6 bits and fit the root; table 1 is 4 inverted bits, so 1111b
      // gives code 0, all zeros.
      if (g.count1Table == 0) {
        const uint32_t e = q.entries[w >> (32 - q.rootBits)];
        used = (e >> 16) & 31;
        code = (e >> 8) & 15;
      } else {
        used = 4;
        code = 15 - (w >> 28);
      }
      w <<= used;
      int v[4];
      for (int k = 0; k < 4; ++k) {
        // Bit 3 of code gives v[0] and bit 0 gives v[3]; only nonzero values take a sign bit.
        v[k] = (code >> (3 - k)) & 1;
        if (v[k]) {
          if (w & 0x80000000u) v[k] = -1;
          w <<= 1;
          ++used;
        }
      }
      b.pos += used;
      if (b.pos > end) break;  // the last quadruple ran past the granule: drop it
      is[i] = v[0];
      is[i + 1] = v[1];
      is[i + 2] = v[2];
      is[i + 3] = v[3];
      i += 4;
    }
  }
  for (unsigned k = i; k < 576; ++k) is[k] = 0;
  unsigned nz = i;
  while (nz > 0 && is[nz - 1] == 0) --nz;
  g.nonzero = nz;
  // The next granule starts at this one's part23 end, however many bits were decoded.
  b.pos = end;
}

// Turns is[] into xr as sign(q)|q|^(4/3) x 32768 x 2^(-e/4), with e = 210 - globalGain + mult x
// (scale factor + pretab). mult is 2 or 4, so one scale-factor step is 2^-0.5 or 2^-1. Long bands
// come first, then short bands stored by window within each band.
void Mp3LayerIII::Requantise(unsigned gr, unsigned ch, const int* is) {
  Granule& g = gi_[gr][ch];
  const Tables& t = T();
  const Mp3BandTable& bands = kMp3Bands[f_.bandIndex];
  float* xr = xr_[ch];
  // After this call lastShort[w] is the highest short band with a nonzero value in window w, or
  // -1; Stereo reads it for the right channel.
  g.lastShort[0] = g.lastShort[1] = g.lastShort[2] = -1;
  const unsigned nz = g.nonzero < 576 ? g.nonzero : 576;
  // Every line below nz is written by the band loops below.
  std::memset(xr + nz, 0, (576 - nz) * sizeof(float));
  if (nz == 0) return;
  const int base = 210 - int(g.globalGain);
  const int mult = 2 * (1 + int(g.sfScale));
  // A band whose exponent falls outside the table is silent: below 0 (a global gain above 210
  // that the scale factors do not bring back) as well as from 128 on.
  auto gainOf = [&](int e) { return e >= 0 && e < 128 ? t.gain[e] : 0.0f; };
  const float* p43 = t.pow43Signed + 127;
  auto value = [&](int q, float gain) {
    // Values up to 127 come from the table; escaped values up to 15 + 2^13 - 1 are computed.
    if (q > -128 && q < 128) return p43[q] * gain;
    const int a = q < 0 ? -q : q;
    const float m = float(a) * CubeRoot(float(a));
    return (q < 0 ? -m : m) * gain;
  };
  unsigned line = 0;
  unsigned longEnd = 0;  // lines covered by long bands
  if (g.blockType != 2) longEnd = 576;
  else if (g.mixed) longEnd = f_.lsf ? bands.longBands[6] : bands.longBands[8];
  for (unsigned sfb = 0; sfb < 22 && line < nz && line < longEnd; ++sfb) {
    const unsigned stop = bands.longBands[sfb + 1] < longEnd ? bands.longBands[sfb + 1] : longEnd;
    const int e = base + mult * (int(g.sfLong[sfb]) + int(g.preflag ? kMp3Pretab[sfb] : 0));
    const float gain = gainOf(e);
    const unsigned last = stop < nz ? stop : nz;
    for (; line < last; ++line) xr[line] = value(is[line], gain);
  }
  if (g.blockType != 2) return;
  for (unsigned sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
    const unsigned start = bands.shortBands[sfb], width = bands.shortBands[sfb + 1] - start;
    for (unsigned w = 0; w < 3; ++w) {
      // Window w of short band sfb starts at 3 x start + w x width.
      const unsigned first = 3 * start + w * width;
      if (first >= nz) break;
      // Each subblock-gain step adds 8 to e, a factor of 2^-2.
      const int e = base + 8 * int(g.subblockGain[w]) + mult * int(g.sfShort[sfb][w]);
      const float gain = gainOf(e);
      for (unsigned j = 0; j < width; ++j) {
        const unsigned k = first + j;
        if (k >= nz) break;
        xr[k] = value(is[k], gain);
        if (is[k]) g.lastShort[w] = int(sfb);
      }
    }
  }
}

// Only joint-stereo frames with two channels are changed. Mid/side maps m and s to (m + s) and (m
// - s), each divided by sqrt(2). Intensity bands copy the left values into both channels with the
// position's ratios. Bands whose position is illegal get mid/side when it is on.
void Mp3LayerIII::Stereo(unsigned gr) {
  if (f_.channels != 2 || f_.mode != 1) return;
  Granule& gl = gi_[gr][0];
  Granule& gr1 = gi_[gr][1];
  const bool ms = (f_.modeExt & 2) != 0, intensity = (f_.modeExt & 1) != 0;
  float* l = xr_[0];
  float* r = xr_[1];
  const float k = 0.7071067811865476f;
  // Past the larger nonzero count both channels are zero, so no line there needs processing.
  const unsigned wide = gl.nonzero > gr1.nonzero ? gl.nonzero : gr1.nonzero;
  auto msRange = [&](unsigned a, unsigned b) {
    for (unsigned i = a; i < b; ++i) {
      const float m = l[i], s = r[i];
      l[i] = (m + s) * k;
      r[i] = (m - s) * k;
    }
  };
  const Tables& t = T();
  const Mp3BandTable& bands = kMp3Bands[f_.bandIndex];
  const unsigned isScale = gr1.sfCompress & 1;
  auto applyIs = [&](unsigned a, unsigned b, unsigned pos) {
    float kl, kr;
    if (!f_.lsf) {
      kl = t.isRatio1[pos][0];
      kr = t.isRatio1[pos][1];
    } else {
      // The mask keeps the position inside the 32 entries.
      kl = t.isRatio2[isScale][pos & 31][0];
      kr = t.isRatio2[isScale][pos & 31][1];
    }
    for (unsigned i = a; i < b; ++i) {
      const float v = l[i];
      l[i] = v * kl;
      r[i] = v * kr;
    }
  };
  auto legal = [&](unsigned pos, unsigned illegal) {
    // MPEG-1 positions run 0..6; at the lower rates a position equal to its partition's maximum is
    // illegal.
    if (!f_.lsf) return pos < 7;
    return pos != illegal && pos < 32;
  };
  // Intensity stereo follows the right channel's blocks: its scale factors are the positions and
  // its last nonzero band is where intensity begins, whatever the left channel's block type.
  if (!intensity) {
    if (ms) msRange(0, wide);
  } else if (gr1.blockType != 2) {
    // Intensity starts at the first long band that begins at or after the right channel's last
    // nonzero line.
    unsigned sfb = 0;
    while (sfb < 22 && bands.longBands[sfb] < gr1.nonzero) ++sfb;
    // bands below sfb: mid/side; from sfb on: intensity
    const unsigned isStart = sfb < 22 ? bands.longBands[sfb] : 576;
    if (ms) msRange(0, isStart < wide ? isStart : wide);
    for (; sfb < 22; ++sfb) {
      // The last band has no scale factor of its own: it takes the position of the band below
      // (as mpg123 and ffmpeg's decoder do; its own 0 would move all of it to the right).
      const unsigned src = sfb == 21 ? 20 : sfb;
      const unsigned pos = gr1.sfLong[src], ill = gr1.illegalLong[src];
      const unsigned a = bands.longBands[sfb], b = bands.longBands[sfb + 1];
      // Bands at or past wide are zero in both channels.
      if (a >= wide) break;
      if (legal(pos, ill)) applyIs(a, b, pos);
      else if (ms) msRange(a, b);
    }
  } else {
    if (gr1.mixed) {
      // The long part: intensity from the first long band past the right channel's last
      // nonzero value, when that lies in the long part (no short band then holds one).
      const unsigned longBands = f_.lsf ? 6 : 8;
      const bool shortZero = gr1.lastShort[0] < 0 && gr1.lastShort[1] < 0 && gr1.lastShort[2] < 0;
      unsigned sfb = 0;
      while (sfb < longBands && (!shortZero || bands.longBands[sfb] < gr1.nonzero)) ++sfb;
      if (ms) msRange(0, bands.longBands[sfb]);
      for (; sfb < longBands; ++sfb) {
        const unsigned pos = gr1.sfLong[sfb], ill = gr1.illegalLong[sfb];
        const unsigned a = bands.longBands[sfb], b = bands.longBands[sfb + 1];
        if (legal(pos, ill)) applyIs(a, b, pos);
        else if (ms) msRange(a, b);
      }
    }
    for (unsigned w = 0; w < 3; ++w) {
      for (unsigned sfb = gr1.mixed ? 3 : 0; sfb < 13; ++sfb) {
        const unsigned start = bands.shortBands[sfb], width = bands.shortBands[sfb + 1] - start;
        const unsigned a = 3 * start + w * width, b = a + width;
        // Short bands up to the right channel's last nonzero band in this window are coded in both
        // channels, so they get mid/side.
        if (int(sfb) <= gr1.lastShort[w]) {
          if (ms) msRange(a, b);
          continue;
        }
        // Band 12 takes band 11's position and marker.
        const unsigned src = sfb == 12 ? 11 : sfb;
        const unsigned pos = gr1.sfShort[src][w], ill = gr1.illegalShort[src];
        if (legal(pos, ill)) applyIs(a, b, pos);
        else if (ms) msRange(a, b);
      }
    }
    gl.lastShort[0] = gl.lastShort[1] = gl.lastShort[2] = 12;
  }
  // With intensity the right channel now holds values wherever the left did, so both counts cover
  // the larger range.
  unsigned most = wide;
  if (intensity) most = gl.nonzero > most ? gl.nonzero : most;
  gl.nonzero = gr1.nonzero = most;
}

// Runs the hybrid filterbank for one granule and channel. It reorders short bands to line order
// and applies alias butterflies between long subbands. Then it gives each subband 18 samples in
// hyb_ by adding an IMDCT's first half to the overlap from the previous granule and keeping its
// second half. Odd samples of odd subbands are negated.
void Mp3LayerIII::Hybrid(unsigned gr, unsigned ch) {
  const Granule& g = gi_[gr][ch];
  const Tables& t = T();
  const Mp3BandTable& bands = kMp3Bands[f_.bandIndex];
  float* xr = xr_[ch];
  // Lines that hold values after reordering.
  unsigned nz = g.nonzero;
  if (g.blockType == 2 && nz > 0) {
    unsigned longEnd = g.mixed ? (f_.lsf ? bands.longBands[6] : bands.longBands[8]) : 0;
    // Reordering spreads a band's three windows over its whole 3 x width range, so nz is rounded
    // up to the end of the short band holding the last value.
    if (nz > longEnd) {
      unsigned sfb = g.mixed ? 3 : 0;
      while (sfb < 13 && 3u * bands.shortBands[sfb + 1] < nz) ++sfb;
      nz = 3u * bands.shortBands[sfb < 13 ? sfb + 1 : 13];
    }
    // Reorder the short part: window-major within each band to line-major.
    float tmp[576];
    const unsigned first = g.mixed ? 3 : 0;
    for (unsigned sfb = first; sfb < 13; ++sfb) {
      const unsigned start = bands.shortBands[sfb], width = bands.shortBands[sfb + 1] - start;
      const unsigned base = 3 * start;
      if (base >= nz) break;
      for (unsigned w = 0; w < 3; ++w)
        for (unsigned j = 0; j < width; ++j) tmp[base + 3 * j + w] = xr[base + w * width + j];
      std::memcpy(xr + base, tmp + base, 3 * width * sizeof(float));
    }
  }
  // Subbands holding a value: nz = 37 gives 3.
  unsigned nsb = (nz + 17) / 18;
  if (nsb > 32) nsb = 32;
  // Alias reduction between neighbouring long subbands.
  unsigned boundaries = 0;
  if (g.blockType != 2) boundaries = nsb < 31 ? nsb : 31;
  else if (g.mixed) boundaries = f_.sampleIndex == 8 ? 3 : 1;
  for (unsigned sb = 1; sb <= boundaries; ++sb) {
    // lo steps down from the last line of the lower subband and hi up from the first line of the
    // upper, 8 pairs per boundary.
    float* lo = xr + sb * 18 - 1;
    float* hi = xr + sb * 18;
    for (int i = 0; i < 8; ++i) {
      const float a = lo[-i], b = hi[i];
      lo[-i] = a * t.cs[i] - b * t.ca[i];
      hi[i] = b * t.cs[i] + a * t.ca[i];
    }
  }
  // A butterfly can put values into the subband above the last one that held data, so the count
  // covers boundaries + 1 subbands.
  const unsigned active = boundaries + 1 > nsb ? boundaries + 1 : nsb;
  const unsigned longSubbands = g.blockType == 2 ? (g.mixed ? (f_.sampleIndex == 8 ? 4u : 2u) : 0u) : 32u;
  float* ov = overlap_[ch];
  for (unsigned sb = 0; sb < 32; ++sb) {
    float* out = hyb_[ch][sb];
    float* o = ov + sb * 18;
    // A zero input gives zero IMDCT output, so the output is just the overlap, which is then
    // cleared.
    if (sb >= active) {
      for (int i = 0; i < 18; ++i) out[i] = o[i], o[i] = 0.0f;
    } else if (sb < longSubbands) {
      // 36-point IMDCT through an 18-point DCT-IV, split into two 9-point halves: with
      // v[m] = X[m] + X[m-1], 2 cos(pi (2k+1) / 72) z[k] = E[k] + O[k] and z[17-k] = E[k] - O[k]
      // for k < 9; the cosine factor is part of the window tables.
      const unsigned type = g.blockType == 2 ? 0 : g.blockType;  // the long part of a mixed block
      const float* X = xr + sb * 18;
      float v[18];
      v[0] = X[0];
      for (int m = 1; m < 18; ++m) v[m] = X[m] + X[m - 1];
      V4 e0 = V4Zero(), e1 = V4Zero(), e2 = V4Zero(), o0 = V4Zero(), o1 = V4Zero(), o2 = V4Zero();
      // Even and odd v entries are summed against their cosine rows in 12 lanes each; the three
      // padded lanes stay zero.
      for (int j = 0; j < 9; ++j) {
        const V4 ve = V4Splat(v[2 * j]), vo = V4Splat(v[2 * j + 1]);
        const float* ce = t.imdctEven[j];
        const float* co = t.imdctOdd[j];
        e0 = e0 + ve * V4Load(ce);
        e1 = e1 + ve * V4Load(ce + 4);
        e2 = e2 + ve * V4Load(ce + 8);
        o0 = o0 + vo * V4Load(co);
        o1 = o1 + vo * V4Load(co + 4);
        o2 = o2 + vo * V4Load(co + 8);
      }
      alignas(16) float E[12], O[12];
      V4Store(E, e0);
      V4Store(E + 4, e1);
      V4Store(E + 8, e2);
      V4Store(O, o0);
      V4Store(O + 4, o1);
      V4Store(O + 8, o2);
      float T[18];
      for (int k = 0; k < 9; ++k) {
        T[k] = E[k] + O[k];
        T[17 - k] = E[k] - O[k];
      }
      const float* A = t.imdctOut[type];
      const float* B = t.imdctKeep[type];
      // Output is the windowed first half plus the stored overlap; the new overlap is the kept
      // half with its window.
      for (int i = 0; i < 9; ++i) {
        out[i] = T[9 + i] * A[i] + o[i];
        out[9 + i] = T[17 - i] * A[9 + i] + o[9 + i];
        o[i] = T[8 - i] * B[i];
        o[9 + i] = T[i] * B[9 + i];
      }
    } else {
      // Three 12-point IMDCTs, each through a 6-point DCT-IV, are windowed and overlapped inside y
      // at offsets 6, 12 and 18; y[0..5] and y[30..35] stay zero.
      float y[36] = {0};
      const float* X = xr + sb * 18;
      for (int w = 0; w < 3; ++w) {
        float z[6];
        for (int n = 0; n < 6; ++n) {
          float s = 0.0f;
          // After reordering, window w is at X[3k + w].
          for (int k = 0; k < 6; ++k) s += X[3 * k + w] * t.cos6[n][k];
          z[n] = s;
        }
        float q[12];
        for (int i = 0; i < 3; ++i) q[i] = z[i + 3];
        for (int i = 3; i < 9; ++i) q[i] = -z[8 - i];
        for (int i = 9; i < 12; ++i) q[i] = -z[i - 9];
        for (int i = 0; i < 12; ++i) y[6 + 6 * w + i] += q[i] * t.winShort[i];
      }
      for (int i = 0; i < 18; ++i) {
        out[i] = y[i] + o[i];
        o[i] = y[i + 18];
      }
    }
    // Odd samples of odd subbands are negated (frequency inversion).
    if (sb & 1)
      for (int i = 1; i < 18; i += 2) out[i] = -out[i];
  }
}

// Turns 18 time slots of 32 subband values per channel into 18 x 32 samples per channel. Each slot
// and channel is a job; four jobs at a time go through a 32-point DCT. The result is written as a
// 64-value block into the 1024-value ring v_, and 16 blocks are windowed into 32 samples.
void Mp3LayerIII::Synthesis(int16_t* out, unsigned nch) {
  const Tables& t = T();
  const unsigned jobs = 18 * nch;
  const unsigned start = vOffset_;
  alignas(16) int16_t pcm[2][32];
  for (unsigned group = 0; group * 4 < jobs; ++group) {
    // Inputs of four jobs in lanes: four time slots of one channel, or two of both.
    V4 x[32];
    if (nch == 1) {
      // Mono lanes are slots 4g..4g+3 of channel 0.
      for (int k = 0; k < 32; ++k) x[k] = V4Load(hyb_[0][k] + 4 * group);
    } else {
      const unsigned at = 4 * (group >> 1);
      // Stereo groups in pairs cover four slots: even groups take slots 0 and 1 of both channels,
      // odd groups slots 2 and 3, as L, R, L, R. Job 5 is then slot 2, channel 1.
      if (group & 1)
        for (int k = 0; k < 32; ++k) x[k] = V4UnpackHi(V4Load(hyb_[0][k] + at), V4Load(hyb_[1][k] + at));
      else
        for (int k = 0; k < 32; ++k) x[k] = V4UnpackLo(V4Load(hyb_[0][k] + at), V4Load(hyb_[1][k] + at));
    }
    Dct<32>(x, t.dct32);
    // Lanes back to jobs: c[lane] holds one job's 32 coefficients.
    alignas(16) float c[4][32];
    for (int k = 0; k < 32; k += 4) {
      V4 a = x[k], b = x[k + 1], d = x[k + 2], e = x[k + 3];
      V4Transpose(a, b, d, e);
      V4Store(c[0] + k, a);
      V4Store(c[1] + k, b);
      V4Store(c[2] + k, d);
      V4Store(c[3] + k, e);
    }
    for (unsigned lane = 0; lane < 4; ++lane) {
      const unsigned job = group * 4 + lane;
      if (job >= jobs) break;
      const unsigned slot = job / nch, ch = job % nch;
      // Each slot's block lies 64 values before the previous one in the ring: start 0 and slot 0
      // give 960.
      const unsigned o = (start - 64 * (slot + 1)) & 1023;
      // One 64-value block of the history: c[16..31], 0, -c[31..1], -c[0], -c[1..15].
      float* V = v_[ch] + o;
      const float* cj = c[lane];
      for (int k = 0; k < 4; ++k) V4Store(V + 4 * k, V4Load(cj + 16 + 4 * k));
      for (int k = 0; k < 8; ++k) V4StoreU(V + 17 + 4 * k, V4Neg(V4Rev(V4Load(cj + 28 - 4 * k))));
      V[16] = 0.0f;
      for (int k = 0; k < 4; ++k) V4Store(V + 48 + 4 * k, V4Neg(V4Load(cj + 4 * k)));
      // Windowing: of the 16 blocks from the newest on, the even ones give their first half,
      // the odd ones their second half.
      D4 sum[8];
      for (int k = 0; k < 8; ++k) sum[k] = D4Zero();
      const double* D = t.synthWin;
      for (unsigned m = 0; m < 16; ++m) {
        // Block m counted from the newest contributes its first 32 values when m is even and its
        // last 32 when odd, weighted by window coefficients 32m..32m+31, 512 in all.
        const float* B = v_[ch] + ((o + 64 * m) & 1023) + (m & 1 ? 32 : 0);
        const double* W = D + 32 * m;
        for (int k = 0; k < 8; ++k) sum[k] = D4MulAdd(sum[k], V4Load(B + 4 * k), W + 4 * k);
      }
      D4ToSamples(sum, pcm[ch], 8);
      // Channel 0's job comes just before channel 1's job for the same slot in the same group, so
      // both halves are ready here.
      if (ch + 1 < nch) continue;
      int16_t* dst = out + slot * 32 * nch;
      if (nch == 2) V4Interleave32(pcm[0], pcm[1], dst);
      else std::memcpy(dst, pcm[0], sizeof pcm[0]);
    }
  }
  // The ring start moves back 18 blocks, which is 128 values mod 1024 per granule.
  vOffset_ = (start - 64 * 18) & 1023;
}

// Decodes the frame whose header the input stream holds and writes one frame of PCM. Without main
// data or after a CRC error the granules decode as silence while the filter state still runs.
Mp3Ssc Mp3LayerIII::DecodeFrame(void* pcm, uint32_t size, uint32_t* produced) {
  if (produced) *produced = 0;
  const CMpegHeader& h = in_.header;
  if (h.layer != 3) return MP3SSC_E_DECODER_WRONGLAYER;
  const unsigned nch = h.channels;
  // Two bytes per sample per channel: 1152 samples in stereo are 1152 << 2 = 4608 bytes.
  const uint32_t bytes = uint32_t(h.SamplesPerFrame()) << nch;
  if (!pcm || size < bytes) return MP3SSC_E_DECODER_BUFFERTOOSMALL;

  const uint32_t word = in_.Get32();
  f_.channels = nch;
  // One index per version and sample-rate pair, used both for the band tables and for the
  // mixed-block rules.
  f_.sampleIndex = h.versionIndex * 3 + h.sampleRateIndex;
  f_.bandIndex = f_.sampleIndex;
  f_.lengthBits = h.FrameLength();
  f_.mode = h.mode;
  f_.modeExt = h.modeExtension;
  f_.crc = h.crcPresent;
  f_.headerBits = f_.crc ? 48 : 32;
  f_.lsf = h.versionIndex != 0;
  f_.granules = f_.lsf ? 1 : 2;
  // Side info is 17 or 32 bytes in MPEG-1 and 9 or 17 at the lower rates.
  f_.sideBytes = f_.lsf ? (nch == 1 ? 9 : 17) : (nch == 1 ? 17 : 32);
  uint16_t crcValue = 0;
  if (f_.crc) crcValue = uint16_t(in_.GetBits(16));
  // 40 bytes hold the largest side info (32) plus the 8 bytes the cursor reads ahead.
  uint8_t side[40] = {0};
  in_.GetBytes(side, f_.sideBytes);

  // Clearing gi_ means a frame whose side info is not read has empty granules.
  std::memset(gi_, 0, sizeof gi_);
  bool crcFailed = false;
  if (f_.crc) {
    uint8_t buf[42];
    buf[0] = uint8_t(word >> 8);
    buf[1] = uint8_t(word);
    std::memcpy(buf + 2, side, f_.sideBytes);
    // The checksum covers the last two header bytes (the low 16 bits of word) and the side info.
    crcFailed = Mp3Crc16(buf, (2 + f_.sideBytes) * 8) != crcValue;
  }
  if (!crcFailed) ReadSideInfo(side);
  else mainDataBegin_ = 0;

  // Main data of this frame into the reservoir.
  int frameBytes = int(f_.lengthBits / 8) - int(f_.headerBits / 8) - int(f_.sideBytes);
  if (frameBytes < 0) frameBytes = 0;
  const unsigned held = resLen_;
  // The oldest bytes are dropped so that held plus new data fit kReservoir.
  if (resLen_ + unsigned(frameBytes) > kReservoir) {
    const unsigned drop = resLen_ + unsigned(frameBytes) - kReservoir;
    const unsigned dropped = drop < resLen_ ? drop : resLen_;
    resStart_ += dropped;
    resLen_ -= dropped;
  }
  const unsigned appended = unsigned(frameBytes) < kReservoir - resLen_ ? unsigned(frameBytes) : kReservoir - resLen_;
  // When the data would run past kReservoirRun, the held bytes move to the front and the freed
  // tail is zeroed.
  if (resStart_ + resLen_ + appended > kReservoirRun) {
    const unsigned oldEnd = resStart_ + resLen_;
    std::memmove(res_, res_ + resStart_, resLen_);
    resStart_ = 0;
    std::memset(res_ + resLen_, 0, oldEnd - resLen_);
  }
  uint8_t* const res = res_ + resStart_;
  in_.GetBytes(res + resLen_, appended);
  resLen_ += appended;
  Mp3Ssc result = MP3SSC_SUCCESS;
  bool haveData = !crcFailed;
  // Decoding needs mainDataBegin bytes from earlier frames and this frame's whole main data.
  if (held < mainDataBegin_ || appended < unsigned(frameBytes) ||
      resLen_ < mainDataBegin_ + unsigned(frameBytes)) {
    haveData = false;
    result = MP3SSC_I_DECODER_NOMAINDATA;
  }
  BitCursor bits;
  bits.data = res;
  // This frame's data starts mainDataBegin bytes before the new bytes: with resLen_ = 500, 381 new
  // bytes and mainDataBegin = 100, reading starts at byte 19.
  bits.pos = haveData ? size_t(resLen_ - mainDataBegin_ - unsigned(frameBytes)) * 8 : 0;

  int16_t* out = static_cast<int16_t*>(pcm);
  int is[576];
  for (unsigned gr = 0; gr < f_.granules; ++gr) {
    for (unsigned ch = 0; ch < nch; ++ch) {
      Granule& g = gi_[gr][ch];
      if (haveData) {
        const size_t start = bits.pos;
        // Each granule and channel takes the next part23 bits.
        size_t end = start + g.part23;
        // Bits past the held main data do not exist; the reader stays inside the padded store.
        if (end > size_t(resLen_) * 8) end = size_t(resLen_) * 8;
        if (start > end) bits.pos = end;
        if (g.count1Table == 2) {
          g.nonzero = 0;
          std::memset(g.sfLong, 0, sizeof g.sfLong);
          std::memset(g.sfShort, 0, sizeof g.sfShort);
        } else {
          ReadScaleFactors(gr, ch, bits);
          // Scale factors that run over still leave the Huffman pass starting at end.
          if (bits.pos > end) bits.pos = end;
          ReadHuffman(gr, ch, bits, unsigned(end), is);
        }
        bits.pos = end;
      } else {
        g.nonzero = 0;
      }
      if (g.nonzero) Requantise(gr, ch, is);
      else {
        std::memset(xr_[ch], 0, sizeof xr_[ch]);
        g.lastShort[0] = g.lastShort[1] = g.lastShort[2] = -1;
      }
    }
    // Stereo needs both channels' spectra before Hybrid, and Synthesis writes 576 x nch samples
    // per granule.
    Stereo(gr);
    for (unsigned ch = 0; ch < nch; ++ch) Hybrid(gr, ch);
    Synthesis(out + gr * 576 * nch, nch);
  }
  in_.AdvanceFrame();
  if (crcFailed) {
    // After a CRC error the reservoir is emptied, so the next frame decodes only if its
    // mainDataBegin is 0.
    Reset(false);
    result = MP3SSC_I_DECODER_CRCERROR;
  }
  // The full frame of PCM is written in every case that gets past the buffer check, including
  // without main data and on a CRC error.
  if (produced) *produced = bytes;
  return result;
}
