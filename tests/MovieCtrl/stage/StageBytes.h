// Builders for the definitions the stage tests draw: bit-packed shape records, style arrays,
// placement tags, and a small harness that runs a movie onto a stage with 32-bit bits.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "../intake/SwfBytes.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/STimeline.h"

namespace stage_test {

struct Bits {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int have = 0;
  Bits& U(uint32_t v, int n);
  Bits& S(int32_t v, int n) { return U(static_cast<uint32_t>(v), n); }
  Bits& Flush();
};
// Bits needed for a signed value.
int SignedBits(int32_t v);

// Shape records in twips, absolute coordinates turned into deltas.
struct Shape {
  Bits bits;
  int fillBits = 2, lineBits = 1;
  int headFillBits = -1, headLineBits = -1;  // the first group's, once NewStyles changed them
  int32_t x = 0, y = 0;
  Shape& Style(int move, int32_t mx, int32_t my, int fill0, int fill1, int line = -1);
  // A style change that brings new style arrays (fill array bytes, then line array bytes) and
  // selects fill 1 and the line in them; the indices are written with the old bit counts.
  Shape& NewStyles(const std::vector<uint8_t>& fills, const std::vector<uint8_t>& lines, int fill1, int line,
                   int newFillBits, int newLineBits);
  Shape& LineTo(int32_t nx, int32_t ny);
  // Control and anchor as absolute points; the record holds control - pen and anchor - control.
  Shape& CurveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay);
  std::vector<uint8_t> End();  // end record, byte aligned
  // A closed rectangle outline starting at (x0, y0).
  Shape& Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fill0, int fill1 = 0);
};

std::vector<uint8_t> MatrixBytes(int32_t a, int32_t d, int32_t tx, int32_t ty);  // a, d in 16.16
std::vector<uint8_t> IdentityMatrix();
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts);
std::vector<uint8_t> U16(uint32_t v);
std::vector<uint8_t> SolidFill(uint32_t r, uint32_t g, uint32_t b, int alpha = -1);
// Gradient fill: type 0x10 / 0x12; stops (ratio, rgb[a]).
std::vector<uint8_t> GradientFill(int type, const std::vector<uint8_t>& matrix,
                                  const std::vector<std::pair<int, uint32_t>>& stops, bool alpha);
// DefineShape (code 2, 22 or 32) with the fill array bytes (count first) and no lines.
std::vector<uint8_t> DefineShape(int code, uint16_t id, const std::vector<int32_t>& bounds,
                                 const std::vector<uint8_t>& fills, const std::vector<uint8_t>& lines,
                                 Shape& shape);
std::vector<uint8_t> PlaceObject2(int flags, uint16_t depth, uint16_t id, const std::vector<uint8_t>& matrix = {},
                                  uint16_t ratio = 0, const char* name = nullptr, uint16_t clipDepth = 0);

// A level-0 movie of 64 x 64 pixels (1280 twips) played on a stage of 64 x 64 pixels.
struct Harness {
  movie::CBitBuffer bits;
  STimeline timeline;  // outlives the stage, which lets go of it first
  std::unique_ptr<movie::SStage> stage;
  movie::SPlacedObject* level = nullptr;
  explicit Harness(const std::vector<uint8_t>& tags, int frames = 1, bool antialias = false, uint32_t size = 64);
  void Frame(int n);  // runs to frame n and draws
  uint32_t Pixel(int x, int y) const;  // 0xRRGGBB (alpha dropped)
};

}  // namespace stage_test
