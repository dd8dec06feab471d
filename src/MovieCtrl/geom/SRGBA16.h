#pragma once
// The format-free pixel the rasterizer composes in: channels blue, green, red, alpha, each 0..255
// in a 16-bit lane, colours premultiplied by alpha. Two lane words: gb = green << 16 | blue,
// ar = alpha << 16 | red; arithmetic on a word keeps each channel in its lane (mask 0x00ff00ff).
#include <cstdint>

namespace movie {

const uint32_t kLaneMask = 0x00ff00ff;
const int kSpanMax = 256;  // pixels in one span buffer

struct SRGBA16 {
  uint32_t gb;
  uint32_t ar;

  uint32_t Blue() const { return gb & 0xffff; }
  uint32_t Green() const { return gb >> 16; }
  uint32_t Red() const { return ar & 0xffff; }
  uint32_t Alpha() const { return ar >> 16; }
  void Set(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    gb = green << 16 | blue;
    ar = alpha << 16 | red;
  }
};

inline SRGBA16 MakeRGBA16(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  SRGBA16 p;
  p.Set(red, green, blue, alpha);
  return p;
}

// Premultiplied source over destination, lane-wise: d = ((d * (256 - a)) >> 8) + s.
inline void BlendOver(const SRGBA16& s, SRGBA16* d) {
  uint32_t k = 256 - s.Alpha();
  d->gb = (((d->gb * k) >> 8) & kLaneMask) + s.gb;
  d->ar = (((d->ar * k) >> 8) & kLaneMask) + s.ar;
  d->gb &= kLaneMask;
  d->ar &= kLaneMask;
}

void BlendPixels(const SRGBA16* src, SRGBA16* dst, int count);
// One source colour over a whole span.
void BlendSolid(const SRGBA16& src, SRGBA16* dst, int count);

}  // namespace movie
