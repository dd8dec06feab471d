#pragma once
// Four floats processed together: SSE2 where the compiler targets it (x86-64, and the 32-bit
// Windows build with -msse2), plain arrays elsewhere. The decoder's transforms are written once
// against this type. Loads and stores never assume alignment: 32-bit Windows guarantees only
// 4-byte stack and 8-byte heap alignment, and unaligned access to aligned data costs nothing.
// MP3_PORTABLE selects the plain path on any target (the tests build the decoder both ways).
#include <cstdint>

#if defined(__SSE2__) && !defined(MP3_PORTABLE)
#include <emmintrin.h>

struct V4 {
  __m128 v;
};
inline V4 V4Load(const float* p) { return {_mm_loadu_ps(p)}; }
inline V4 V4LoadU(const float* p) { return {_mm_loadu_ps(p)}; }
inline void V4Store(float* p, V4 a) { _mm_storeu_ps(p, a.v); }
inline void V4StoreU(float* p, V4 a) { _mm_storeu_ps(p, a.v); }
inline V4 V4Splat(float x) { return {_mm_set1_ps(x)}; }
inline V4 V4Zero() { return {_mm_setzero_ps()}; }
inline V4 operator+(V4 a, V4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline V4 operator-(V4 a, V4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline V4 operator*(V4 a, V4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline V4 V4Neg(V4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
// Lanes in reverse order.
inline V4 V4Rev(V4 a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 1, 2, 3))}; }
// Rows a..d become columns.
inline void V4Transpose(V4& a, V4& b, V4& c, V4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }
// a0 b0 a1 b1 and a2 b2 a3 b3.
inline V4 V4UnpackLo(V4 a, V4 b) { return {_mm_unpacklo_ps(a.v, b.v)}; }
inline V4 V4UnpackHi(V4 a, V4 b) { return {_mm_unpackhi_ps(a.v, b.v)}; }

// Four doubles: the synthesis window sums. Products of a float and a window coefficient (17
// significant bits) are exact in double; only the sum rounds.
struct D4 {
  __m128d lo, hi;
};
inline D4 D4Zero() { return {_mm_setzero_pd(), _mm_setzero_pd()}; }
inline D4 D4Load(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
// acc + a x w, with a widened to double.
inline D4 D4MulAdd(D4 acc, V4 a, const double* w) {
  const __m128d a0 = _mm_cvtps_pd(a.v), a1 = _mm_cvtps_pd(_mm_movehl_ps(a.v, a.v));
  return {_mm_add_pd(acc.lo, _mm_mul_pd(a0, _mm_loadu_pd(w))), _mm_add_pd(acc.hi, _mm_mul_pd(a1, _mm_loadu_pd(w + 2)))};
}
// Double sums to 16-bit samples: clipped to -32767..32767, rounded half away from zero.
inline __m128i D4ToInt32(D4 s) {
  const __m128d lo = _mm_set1_pd(-32767.0), hi = _mm_set1_pd(32767.0), half = _mm_set1_pd(0.5);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d a = _mm_min_pd(_mm_max_pd(s.lo, lo), hi);
  __m128d b = _mm_min_pd(_mm_max_pd(s.hi, lo), hi);
  a = _mm_add_pd(a, _mm_or_pd(_mm_and_pd(a, sign), half));
  b = _mm_add_pd(b, _mm_or_pd(_mm_and_pd(b, sign), half));
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b));
}
inline void D4ToSamples(const D4* s, int16_t* out, unsigned n4) {
  for (unsigned j = 0; j < n4; j += 2)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), _mm_packs_epi32(D4ToInt32(s[j]), D4ToInt32(s[j + 1])));
}
// Two channels of 32 samples each interleaved left, right.
inline void V4Interleave32(const int16_t* l, const int16_t* r, int16_t* out) {
  for (int j = 0; j < 32; j += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + j));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_unpacklo_epi16(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j + 8), _mm_unpackhi_epi16(a, b));
  }
}

#else

struct V4 {
  float v[4];
};
inline V4 V4Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline V4 V4LoadU(const float* p) { return V4Load(p); }
inline void V4Store(float* p, V4 a) {
  for (int i = 0; i < 4; ++i) p[i] = a.v[i];
}
inline void V4StoreU(float* p, V4 a) { V4Store(p, a); }
inline V4 V4Splat(float x) { return {{x, x, x, x}}; }
inline V4 V4Zero() { return V4Splat(0.0f); }
inline V4 operator+(V4 a, V4 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
inline V4 operator-(V4 a, V4 b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}}; }
inline V4 operator*(V4 a, V4 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
inline V4 V4Neg(V4 a) { return {{-a.v[0], -a.v[1], -a.v[2], -a.v[3]}}; }
inline V4 V4Rev(V4 a) { return {{a.v[3], a.v[2], a.v[1], a.v[0]}}; }
inline void V4Transpose(V4& a, V4& b, V4& c, V4& d) {
  V4* r[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const float t = r[i]->v[j];
      r[i]->v[j] = r[j]->v[i];
      r[j]->v[i] = t;
    }
}
inline V4 V4UnpackLo(V4 a, V4 b) { return {{a.v[0], b.v[0], a.v[1], b.v[1]}}; }
inline V4 V4UnpackHi(V4 a, V4 b) { return {{a.v[2], b.v[2], a.v[3], b.v[3]}}; }
struct D4 {
  double v[4];
};
inline D4 D4Zero() { return {{0.0, 0.0, 0.0, 0.0}}; }
inline D4 D4Load(const double* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline D4 D4MulAdd(D4 acc, V4 a, const double* w) {
  for (int i = 0; i < 4; ++i) acc.v[i] += double(a.v[i]) * w[i];
  return acc;
}
inline void D4ToSamples(const D4* s, int16_t* out, unsigned n4) {
  for (unsigned j = 0; j < n4; ++j)
    for (int k = 0; k < 4; ++k) {
      double v = s[j].v[k];
      v = v > -32767.0 ? v : -32767.0;
      v = v < 32767.0 ? v : 32767.0;
      out[4 * j + k] = int16_t(int(v < 0 ? v - 0.5 : v + 0.5));
    }
}
inline void V4Interleave32(const int16_t* l, const int16_t* r, int16_t* out) {
  for (int j = 0; j < 32; ++j) {
    out[2 * j] = l[j];
    out[2 * j + 1] = r[j];
  }
}

#endif
