/*
 * Decodes the records that tags share from an SBitReader: matrices and colour transforms as packed
 * bit fields, colours as plain bytes, and strings as heap copies. ReadMatrix and ReadCxform
 * realign to a byte boundary before and after their bit fields, so a caller can go on with byte
 * reads right after the record. ReadColor is built on ReadRgba.
 */
#include "MovieCtrl/swf/SRecordReader.h"

#include <cstdlib>
#include <cstring>

namespace movie {

// Scale and rotate-skew are each optional behind a 1-bit flag with their own 5-bit field width;
// absent pairs keep the identity values. Translation is always present, with its own width.
void ReadMatrix(SBitReader& r, SMatrix* out) {
  MatrixIdentity(out);
  r.InitBits();
  if (r.GetBits(1)) {
    int n = (int)r.GetBits(5);
    out->a = r.GetSignedBits(n);
    out->d = r.GetSignedBits(n);
  }
  if (r.GetBits(1)) {
    int n = (int)r.GetBits(5);
    out->b = r.GetSignedBits(n);
    out->c = r.GetSignedBits(n);
  }
  int n = (int)r.GetBits(5);
  out->tx = r.GetSignedBits(n);
  out->ty = r.GetSignedBits(n);
  r.InitBits();
}

void ReadCxform(SBitReader& r, bool withAlpha, SColorTransform* out) {
  CxformClear(out);
  r.InitBits();
  // The add flag comes first in the bits but the multipliers are stored first; one 4-bit width
  // serves every term. Alpha terms are read only withAlpha, so an RGB-only record leaves alpha at
  // its cleared value.
  bool hasAdd = r.GetBits(1), hasMul = r.GetBits(1);
  int n = (int)r.GetBits(4);
  if (hasMul) {
    out->redMul = (int16_t)r.GetSignedBits(n);
    out->greenMul = (int16_t)r.GetSignedBits(n);
    out->blueMul = (int16_t)r.GetSignedBits(n);
    if (withAlpha) out->alphaMul = (int16_t)r.GetSignedBits(n);
  }
  if (hasAdd) {
    out->redAdd = (int16_t)r.GetSignedBits(n);
    out->greenAdd = (int16_t)r.GetSignedBits(n);
    out->blueAdd = (int16_t)r.GetSignedBits(n);
    if (withAlpha) out->alphaAdd = (int16_t)r.GetSignedBits(n);
  }
  r.InitBits();
  // The flags are worked out only after every term is set, since they depend on the final values.
  CxformSetFlags(out);
}

uint32_t ReadRgba(SBitReader& r, bool withAlpha) {
  uint32_t red = r.GetByte(), green = r.GetByte(), blue = r.GetByte();
  uint32_t alpha = withAlpha ? r.GetByte() : 255;
  // Red 0x11, green 0x22, blue 0x33 with no alpha gives 0xFF332211.
  return red | green << 8 | blue << 16 | alpha << 24;
}

SRGBA16 ReadColor(SBitReader& r, bool withAlpha) {
  uint32_t c = ReadRgba(r, withAlpha);
  return MakeRGBA16(c & 255, c >> 8 & 255, c >> 16 & 255, c >> 24);
}

char* ReadStringDup(SBitReader& r) {
  const char* s = r.ReadString();
  if (!s) return nullptr;
  // The length includes the NUL, so the copy is terminated.
  size_t n = std::strlen(s) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, s, n);
  return copy;
}

}  // namespace movie
