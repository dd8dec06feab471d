#pragma once
// Sample format conversion (rate by halving and doubling, width, channels) in place, and volume
// envelopes. Lengths are in 44.1 kHz samples; a buffer holds at most 2048 of them.
#include <cstdint>

namespace movie {

struct SEnvelopePoint {
  uint32_t position44;  // 44.1 kHz samples from the sound's start
  uint16_t left;        // 32768 = full volume
  uint16_t right;
};

struct SEnvelope {
  int count = 0;
  SEnvelopePoint points[8];
};

// Orders the points by position and clamps levels above full volume: the movie's records may
// come unsorted and with levels up to 65535.
void NormalizeEnvelope(SEnvelope* envelope);

// Converts length44 samples' worth of buffer from one sound format (no codec bits) to another.
// previous is the last sample frame of the channel's previous buffer in the source format, used
// when the rate doubles.
void ConvertSamples(uint8_t* buffer, int length44, uint32_t from, uint32_t to, const uint8_t previous[4]);

// Scales the buffer (in format) by the envelope, starting at position44.
void ApplyEnvelope(uint32_t format, uint8_t* buffer, int length44, uint32_t position44, const SEnvelope& envelope);

}  // namespace movie
