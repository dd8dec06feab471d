#pragma once
#include <cstdint>

// One MPEG audio frame header (Layer III only counts as valid).
class CMpegHeader {
 public:
  CMpegHeader() { Clear(); }
  virtual ~CMpegHeader() {}

  // Parses a header word read big-endian from the stream; returns the valid flag.
  bool Parse(uint32_t word);
  int SamplesPerFrame() const;
  int FrameLength() const { return frameLengthBits; }  // bits
  double FrameDuration() const { return durationMs; }  // milliseconds

  uint32_t sync, versionExt, version, layer, crcPresent, bitRateIndex, sampleRateIndex, padding,
      privateBit, mode, modeExtension, copyright, original, emphasis, valid;
  uint32_t versionIndex, channels, sampleRate, bitRate, frameLengthBits;
  double durationMs;

 private:
  void Clear();
};
