// JPEG streams made with libjpeg, for tests.
#pragma once
#include <cstdint>
#include <vector>

// Encodes w x h pixels of 1, 3 or 4 components (grey, RGB, CMYK) at quality 90.
std::vector<uint8_t> EncodeJpeg(int w, int h, int components, const std::vector<uint8_t>& pixels);
