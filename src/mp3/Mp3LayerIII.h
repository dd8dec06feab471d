#pragma once
#include <cstdint>

#include "mp3/Mp3BitBuffer.h"
#include "mp3/Mp3Ssc.h"

// Layer III decoder: one synced frame of the input stream into 16-bit PCM.
class Mp3LayerIII {
 public:
  Mp3LayerIII(Mp3InputStream& input, uint32_t opt1, uint32_t opt2, uint32_t opt3, uint32_t opt4);
  Mp3LayerIII(const Mp3LayerIII&) = delete;
  Mp3LayerIII& operator=(const Mp3LayerIII&) = delete;

  // Full: reservoir, overlap and synthesis history; partial: the reservoir only.
  void Reset(bool full);
  Mp3Ssc DecodeFrame(void* pcm, uint32_t size, uint32_t* produced);

  // Per granule and channel side information with what is derived from it.
  struct Granule {
    unsigned part23, bigValues, globalGain, sfCompress, winSwitch, blockType, mixed;
    unsigned table[3], subblockGain[3], region0, region1, preflag, sfScale, count1Table;
    unsigned nonzero;        // index after the last nonzero value
    int lastShort[3];        // last short band holding a nonzero value per window, -1 for none
    uint8_t sfLong[22];      // scale factors (the last band is never transmitted)
    uint8_t sfShort[13][3];
    uint8_t illegalLong[22];  // intensity position that means "no intensity" for the band
    uint8_t illegalShort[13];
  };

 private:
  struct Frame {
    unsigned channels, sampleIndex, bandIndex, lengthBits, mode, modeExt, headerBits, granules,
        lsf, crc, sideBytes;
  };

  bool ReadSideInfo(const uint8_t* side);
  void ReadScaleFactors(unsigned gr, unsigned ch, struct BitCursor& bits);
  void ReadHuffman(unsigned gr, unsigned ch, struct BitCursor& bits, unsigned end, int* is);
  void Requantise(unsigned gr, unsigned ch, const int* is);
  void Stereo(unsigned gr);
  void Hybrid(unsigned gr, unsigned ch);
  void Synthesis(int16_t* out, unsigned stride);

  Mp3InputStream& in_;
  uint32_t opt_[4];
  Frame f_{};
  unsigned mainDataBegin_ = 0, scfsi_[2] = {0, 0};
  Granule gi_[2][2]{};

  // Bit reservoir: the last main-data bytes, oldest first, with zero padding behind.
  // The bytes live at res_ + resStart_ and move down only when the window reaches kReservoirRun;
  // everything behind them is zero, kReservoir + 64 bytes at least, for reads past the end.
  enum { kReservoir = 2048, kReservoirRun = 4 * kReservoir, kReservoirStore = kReservoirRun + kReservoir + 64 };
  uint8_t res_[kReservoirStore];
  unsigned resStart_ = 0, resLen_ = 0;

  alignas(16) float xr_[2][576];
  alignas(16) float overlap_[2][576];
  // Hybrid output: 18 time samples per subband and channel (rows padded to 20 floats).
  alignas(16) float hyb_[2][32][20];
  alignas(16) float v_[2][1024];
  unsigned vOffset_ = 0;
};
