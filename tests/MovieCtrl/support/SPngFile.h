#pragma once
// PNG files of 8-bit RGB pixels for the player tools and tests: written from the output bits,
// read back for exact comparison (only what WritePng writes, plus any filter type).
#include <cstdint>
#include <string>
#include <vector>

#include "MovieCtrl/raster/Raster.h"

namespace movie_test {

struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel
};

// The 32-bit bits (top row first as the picture shows) as an image; other formats are refused.
bool BitsToImage(const movie::CBitBuffer& bits, uint32_t width, uint32_t height, RgbImage* out);
bool WritePng(const std::string& path, const RgbImage& image);
bool ReadPng(const std::string& path, RgbImage* out);

}  // namespace movie_test
