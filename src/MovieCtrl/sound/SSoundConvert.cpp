/*
 * Converts samples in place and scales them by volume envelopes. ConvertSamples changes the rate
 * first, by repeated halving or doubling at the source width and channel count, then the width,
 * then the channel count, so the buffer must hold the largest intermediate form. ApplyEnvelope
 * cuts the buffer into runs between envelope points and hands each run to Ramp as a fixed-point
 * start level and per-frame step, in which 1 << 30 is full volume. It relies on NormalizeEnvelope
 * having sorted the points.
 */
#include "MovieCtrl/sound/SSoundConvert.h"

#include <algorithm>
#include <cstring>

#include "MovieCtrl/sound/SSound.h"

namespace movie {
namespace {

// The sum is taken in 32 bits, so two extreme samples cannot overflow; the division truncates
// toward zero. Avg8 rounds the unsigned sum down.
inline int16_t Avg16(int16_t a, int16_t b) { return int16_t((int32_t(a) + int32_t(b)) / 2); }
inline uint8_t Avg8(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) + unsigned(b)) >> 1); }

// Halves the rate of n frames in place; returns the new frame count.
int Halve(uint8_t* buf, int n, bool wide, int channels) {
  // An odd count keeps its last frame alone: with n = 5, out is 3, and frame 2 reads only frame 4
  // because 2*2+1 is not below 5.
  int out = (n + 1) / 2;
  if (wide) {
    int16_t* s = reinterpret_cast<int16_t*>(buf);
    for (int i = 0; i < out; i++) {
      for (int c = 0; c < channels; c++) {
        int a = 2 * i * channels + c, b = a + channels;
        int16_t v = s[a];
        if (channels == 2 && 2 * i + 1 < n) v = Avg16(s[a], s[b]);
        s[i * channels + c] = v;
      }
    }
  } else {
    for (int i = 0; i < out; i++) {
      for (int c = 0; c < channels; c++) {
        int a = 2 * i * channels + c, b = a + channels;
        uint8_t v = buf[a];
        if (channels == 2 && 2 * i + 1 < n) v = Avg8(buf[a], buf[b]);
        buf[i * channels + c] = v;
      }
    }
  }
  return out;
}

// Doubles the rate of n frames in place, working from the end.
int Double(uint8_t* buf, int n, bool wide, int channels, const uint8_t previous[4]) {
  if (wide) {
    int16_t* s = reinterpret_cast<int16_t*>(buf);
    int16_t prev[2];
    std::memcpy(prev, previous, sizeof prev);
    // Works from the end so that frames k-1 and k are still unwritten when output frames 2k and
    // 2k+1 are stored. Frame 2k is the midpoint from the previous frame, and 2k+1 is the frame
    // itself. For example, mono [10, 20] with previous 0 becomes [5, 10, 15, 20].
    for (int k = n - 1; k >= 0; k--) {
      for (int c = channels - 1; c >= 0; c--) {
        int16_t cur = s[k * channels + c];
        int16_t before = k ? s[(k - 1) * channels + c] : prev[c];
        s[(2 * k + 1) * channels + c] = cur;
        s[(2 * k) * channels + c] = Avg16(before, cur);
      }
    }
  } else {
    for (int k = n - 1; k >= 0; k--) {
      for (int c = channels - 1; c >= 0; c--) {
        uint8_t cur = buf[k * channels + c];
        uint8_t before = k ? buf[(k - 1) * channels + c] : previous[c];
        buf[(2 * k + 1) * channels + c] = cur;
        buf[(2 * k) * channels + c] = Avg8(before, cur);
      }
    }
  }
  return n * 2;
}

// The level is Q30 (1 << 30 is full) and becomes a Q15 gain from 0 to 32768. The clamp keeps ramps
// that overshoot inside that range.
inline int32_t ScaleLevel(int64_t level) { return int32_t(std::clamp<int64_t>(level, 0, int64_t(1) << 30) >> 15); }

// Scales count samples of one channel (stride samples apart) by a ramp from start with step.
void Ramp(uint8_t* buf, bool wide, int first, int stride, int count, int64_t start, int64_t step) {
  // A constant full-volume gain (32768) leaves the samples as they are. 8-bit samples are scaled
  // around their centre of 128.
  if (!step) {
    int32_t l = ScaleLevel(start);
    if (l >= 32768) return;
    if (wide) {
      int16_t* s = reinterpret_cast<int16_t*>(buf);
      for (int i = 0, at = first; i < count; i++, at += stride) s[at] = int16_t((int32_t(s[at]) * l) >> 15);
    } else {
      for (int i = 0, at = first; i < count; i++, at += stride)
        buf[at] = uint8_t((((int32_t(buf[at]) - 128) * l) >> 15) + 128);
    }
    return;
  }
  int64_t level = start;
  if (wide) {
    int16_t* s = reinterpret_cast<int16_t*>(buf);
    for (int i = 0, at = first; i < count; i++, at += stride, level += step)
      s[at] = int16_t((int32_t(s[at]) * ScaleLevel(level)) >> 15);
  } else {
    for (int i = 0, at = first; i < count; i++, at += stride, level += step)
      buf[at] = uint8_t((((int32_t(buf[at]) - 128) * ScaleLevel(level)) >> 15) + 128);
  }
}

}  // namespace

void NormalizeEnvelope(SEnvelope* e) {
  // The count is clamped to the array's 8 points, and stable_sort keeps points with equal
  // positions in record order.
  e->count = std::clamp(e->count, 0, 8);
  std::stable_sort(e->points, e->points + e->count,
                   [](const SEnvelopePoint& a, const SEnvelopePoint& b) { return a.position44 < b.position44; });
  for (int i = 0; i < e->count; i++) {
    e->points[i].left = std::min<uint16_t>(e->points[i].left, 32768);
    e->points[i].right = std::min<uint16_t>(e->points[i].right, 32768);
  }
}

void ConvertSamples(uint8_t* buf, int length44, uint32_t from, uint32_t to, const uint8_t previous[4]) {
  // Coded formats are not sample data and are left alone. length44 must be a multiple of 8 so that
  // every rate shift gives whole frames: 2048 >> 3 is 256.
  if ((from & kSoundCodecMask) || (to & kSoundCodecMask) || (length44 & 7)) return;
  if (from == to || length44 <= 0) return;
  int fromShift = SoundRateShift(from), toShift = SoundRateShift(to);
  bool wide = (from & kSound16Bit) != 0;
  int channels = (from & kSoundStereo) ? 2 : 1;
  int n = length44 >> fromShift;
  // A larger shift means a lower rate. Going from 22050 Hz (shift 1) to 5512 Hz (shift 3) halves
  // twice: 1024 frames become 512, then 256.
  for (int s = fromShift; s < toShift; s++) n = Halve(buf, n, wide, channels);
  for (int s = fromShift; s > toShift; s--) n = Double(buf, n, wide, channels, previous);
  int values = n * channels;
  // Narrowing walks forward, because byte i is written before the higher sample bytes are read.
  // Widening walks backward for the same reason.
  if (wide && !(to & kSound16Bit)) {
    int16_t* s = reinterpret_cast<int16_t*>(buf);
    for (int i = 0; i < values; i++) buf[i] = uint8_t((s[i] >> 8) + 128);
    wide = false;
  } else if (!wide && (to & kSound16Bit)) {
    int16_t* s = reinterpret_cast<int16_t*>(buf);
    for (int i = values - 1; i >= 0; i--) s[i] = int16_t((int32_t(buf[i]) - 128) * 256);
    wide = true;
  }
  bool stereoOut = (to & kSoundStereo) != 0;
  // Stereo to mono averages each pair of sides; mono to stereo duplicates each value, working from
  // the end.
  if (channels == 2 && !stereoOut) {
    if (wide) {
      int16_t* s = reinterpret_cast<int16_t*>(buf);
      for (int i = 0; i < n; i++) s[i] = Avg16(s[2 * i], s[2 * i + 1]);
    } else {
      for (int i = 0; i < n; i++) buf[i] = Avg8(buf[2 * i], buf[2 * i + 1]);
    }
  } else if (channels == 1 && stereoOut) {
    if (wide) {
      int16_t* s = reinterpret_cast<int16_t*>(buf);
      for (int i = n - 1; i >= 0; i--) s[2 * i] = s[2 * i + 1] = s[i];
    } else {
      for (int i = n - 1; i >= 0; i--) buf[2 * i] = buf[2 * i + 1] = buf[i];
    }
  }
}

// Before the first point the first point's level holds, and after the last point the last level
// holds. Between two points the level changes linearly per frame.
void ApplyEnvelope(uint32_t format, uint8_t* buf, int length44, uint32_t position44, const SEnvelope& env) {
  if (env.count <= 0 || length44 <= 0) return;
  const int shift = SoundRateShift(format);
  const bool wide = (format & kSound16Bit) != 0;
  const bool stereo = (format & kSoundStereo) != 0;
  const int n = length44 >> shift;
  const int count = std::min(env.count, 8);
  const SEnvelopePoint* pts = env.points;
  int done = 0;
  while (done < n) {
    // pos is the 44.1 kHz position of the next frame to scale, and i becomes the index of the
    // first point beyond it.
    uint64_t pos = uint64_t(position44) + (uint64_t(done) << shift);
    int i = 0;
    while (i < count && pts[i].position44 <= pos) i++;
    int64_t startL, startR, stepL = 0, stepR = 0;
    int todo;
    if (i == 0 || i == count) {
      const SEnvelopePoint& p = pts[i ? count - 1 : 0];
      startL = int64_t(std::min<uint16_t>(p.left, 32768)) << 15;
      startR = int64_t(std::min<uint16_t>(p.right, 32768)) << 15;
      todo = i ? n - done : int(std::min<uint64_t>(n - done, (pts[0].position44 - pos) >> shift));
    } else {
      const SEnvelopePoint& a = pts[i - 1];
      const SEnvelopePoint& b = pts[i];
      // Points closer than one sample still make a ramp of one sample.
      int64_t span = std::max<int64_t>(1, int64_t(b.position44 - a.position44) >> shift);
      int64_t la = std::min<uint16_t>(a.left, 32768), lb = std::min<uint16_t>(b.left, 32768);
      int64_t ra = std::min<uint16_t>(a.right, 32768), rb = std::min<uint16_t>(b.right, 32768);
      // The step per frame is in Q30. For example, left going from 0 to 32768 over 100 frames
      // gives a step of about 10737418, which reaches 1 << 30 after 100 frames.
      stepL = ((lb - la) * 32768) / span;
      stepR = ((rb - ra) * 32768) / span;
      // into counts the frames already past point a, so a run that starts in the middle of a
      // segment resumes at the right level.
      int64_t into = int64_t(pos >> shift) - int64_t(a.position44 >> shift);
      startL = into * stepL + (la << 15);
      startR = into * stepR + (ra << 15);
      todo = int(std::min<uint64_t>(n - done, (b.position44 - pos) >> shift));
    }
    if (todo < 1) todo = 1;
    if (stereo) {
      Ramp(buf, wide, done * 2, 2, todo, startL, stepL);
      Ramp(buf, wide, done * 2 + 1, 2, todo, startR, stepR);
    } else {
      // A mono buffer gets the average of the left and right ramps.
      Ramp(buf, wide, done, 1, todo, (startL + startR) / 2, (stepL + stepR) / 2);
    }
    done += todo;
  }
}

}  // namespace movie
