/*
 * Builds SWF bytes for the stage tests. Bits packs values most significant bit first into bytes,
 * and Shape writes shape records through it while tracking the pen position and the fill and line
 * index widths in force. Free functions encode matrices, fills, DefineShape and PlaceObject2 tags,
 * and DefineShape must come after a Shape's records, because it calls End to close and flush them.
 * Harness wraps tags in a 1280-twip movie, draws it on a square 32-bit surface and reads pixels
 * back.
 */
#include "StageBytes.h"

#include <cstdlib>

namespace stage_test {

// Pending bits stay in acc until have reaches 8. For example, U(5, 3) then U(1, 5) gives 101 then
// 00001, which pushes 0xA1.
Bits& Bits::U(uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    acc = (acc << 1) | ((v >> i) & 1);
    if (++have == 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc = 0;
      have = 0;
    }
  }
  return *this;
}

Bits& Bits::Flush() {
  // Pads the partial byte with zeros at its low end: three pending bits 101 become 0xA0.
  if (have) out.push_back(static_cast<uint8_t>(acc << (8 - have)));
  acc = 0;
  have = 0;
  return *this;
}

// Returns the smallest two's-complement width that holds v, capped at 32. For example, 0 and -1
// need 1, 1 needs 2, and 320 needs 10, since 9 bits stop at 255.
int SignedBits(int32_t v) {
  int n = 1;
  while (n < 32 && (v < -(1 << (n - 1)) || v > (1 << (n - 1)) - 1)) ++n;
  return n;
}

Shape& Shape::Style(int move, int32_t mx, int32_t my, int fill0, int fill1, int line) {
  uint32_t flags = (move ? 1 : 0) | (fill0 >= 0 ? 2 : 0) | (fill1 >= 0 ? 4 : 0) | (line >= 0 ? 8 : 0);
  bits.U(0, 1).U(flags, 5);
  if (move) {
    int n = std::max(SignedBits(mx), SignedBits(my));
    bits.U(n, 5).S(mx, n).S(my, n);
    x = mx;
    y = my;
  }
  if (fill0 >= 0) bits.U(fill0, fillBits);
  if (fill1 >= 0) bits.U(fill1, fillBits);
  if (line >= 0) bits.U(line, lineBits);
  return *this;
}

Shape& Shape::NewStyles(const std::vector<uint8_t>& fills, const std::vector<uint8_t>& lines, int fill1, int line,
                        int newFillBits, int newLineBits) {
  // The record sets the new-styles, fill1 and line flags, writes its indexes with the widths in
  // force before it, and is flushed because the style arrays are byte aligned. The first widths
  // are saved for the DefineShape header, and the 4-bit widths written after the arrays govern the
  // records that follow.
  bits.U(0, 1).U(16 | 4 | 8, 5).U(fill1, fillBits).U(line, lineBits).Flush();
  if (headFillBits < 0) {
    headFillBits = fillBits;
    headLineBits = lineBits;
  }
  bits.out.insert(bits.out.end(), fills.begin(), fills.end());
  bits.out.insert(bits.out.end(), lines.begin(), lines.end());
  fillBits = newFillBits;
  lineBits = newLineBits;
  bits.U(fillBits, 4).U(lineBits, 4);
  return *this;
}

Shape& Shape::LineTo(int32_t nx, int32_t ny) {
  int32_t dx = nx - x, dy = ny - y;
  // The width field stores n - 2, so n is at least 2. For example, going from (0, 20) to (320, 20)
  // gives dx 320 at 10 bits and dy 0 at 1 bit, so n is 10 and 8 is stored.
  int n = std::max(std::max(SignedBits(dx), SignedBits(dy)), 2);
  bits.U(1, 1).U(1, 1).U(n - 2, 4).U(1, 1).S(dx, n).S(dy, n);
  x = nx;
  y = ny;
  return *this;
}

Shape& Shape::CurveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  // The control point is measured from the pen, the anchor from the control point, and the pen
  // ends on the anchor.
  int32_t v[4] = {cx - x, cy - y, ax - cx, ay - cy};
  int n = 2;
  for (int32_t d : v) n = std::max(n, SignedBits(d));
  bits.U(1, 1).U(0, 1).U(n - 2, 4);
  for (int32_t d : v) bits.S(d, n);
  x = ax;
  y = ay;
  return *this;
}

std::vector<uint8_t> Shape::End() {
  // The end record is a type bit and five zero flags, flushed to a whole byte.
  bits.U(0, 1).U(0, 5).Flush();
  return bits.out;
}

Shape& Shape::Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fill0, int fill1) {
  // Moves to the first corner with the given fills and traces back to it, leaving the pen at (x0,
  // y0).
  Style(1, x0, y0, fill0, fill1);
  return LineTo(x1, y0).LineTo(x1, y1).LineTo(x0, y1).LineTo(x0, y0);
}

std::vector<uint8_t> MatrixBytes(int32_t a, int32_t d, int32_t tx, int32_t ty) {
  Bits b;
  int n = std::max(SignedBits(a), SignedBits(d));
  // One width covers both scales, so the identity scale 1 << 16 needs 18 bits; the rotate flag is
  // always 0.
  b.U(1, 1).U(n, 5).S(a, n).S(d, n).U(0, 1);
  int m = std::max(SignedBits(tx), SignedBits(ty));
  b.U(m, 5).S(tx, m).S(ty, m);
  return b.Flush().out;
}

// Seven zero bits (no scale, no rotate, translate width 0) flushed into one byte.
std::vector<uint8_t> IdentityMatrix() { return {0}; }

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> U16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

std::vector<uint8_t> SolidFill(uint32_t r, uint32_t g, uint32_t b, int alpha) {
  // Type 0 is solid; the alpha byte is added only when alpha is 0 or more.
  std::vector<uint8_t> out = {0, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  if (alpha >= 0) out.push_back(static_cast<uint8_t>(alpha));
  return out;
}

std::vector<uint8_t> GradientFill(int type, const std::vector<uint8_t>& matrix,
                                  const std::vector<std::pair<int, uint32_t>>& stops, bool alpha) {
  // Each stop is a ratio followed by R, G and B from 0xRRGGBB, and when alpha is set, an alpha
  // byte taken from the top byte.
  std::vector<uint8_t> out = {static_cast<uint8_t>(type)};
  out.insert(out.end(), matrix.begin(), matrix.end());
  out.push_back(static_cast<uint8_t>(stops.size()));
  for (const auto& s : stops) {
    out.push_back(static_cast<uint8_t>(s.first));
    out.push_back(static_cast<uint8_t>(s.second >> 16));
    out.push_back(static_cast<uint8_t>(s.second >> 8));
    out.push_back(static_cast<uint8_t>(s.second));
    if (alpha) out.push_back(static_cast<uint8_t>(s.second >> 24));
  }
  return out;
}

std::vector<uint8_t> DefineShape(int code, uint16_t id, const std::vector<int32_t>& bounds,
                                 const std::vector<uint8_t>& fills, const std::vector<uint8_t>& lines,
                                 Shape& shape) {
  std::vector<uint8_t> body = U16(id);
  auto r = RectBytes(20, bounds[0], bounds[1], bounds[2], bounds[3]);
  body.insert(body.end(), r.begin(), r.end());
  body.insert(body.end(), fills.begin(), fills.end());
  // With no line styles, a single count byte of 0 is written.
  if (lines.empty()) body.push_back(0);
  else body.insert(body.end(), lines.begin(), lines.end());
  // The header carries the widths in force before any NewStyles record, so the records up to it
  // decode with those widths.
  int fillBits = shape.headFillBits >= 0 ? shape.headFillBits : shape.fillBits;
  int lineBits = shape.headLineBits >= 0 ? shape.headLineBits : shape.lineBits;
  body.push_back(static_cast<uint8_t>(fillBits << 4 | lineBits));
  auto rec = shape.End();
  body.insert(body.end(), rec.begin(), rec.end());
  SwfBytes t;
  t.Tag(code, body);
  return t.b;
}

std::vector<uint8_t> PlaceObject2(int flags, uint16_t depth, uint16_t id, const std::vector<uint8_t>& matrix,
                                  uint16_t ratio, const char* name, uint16_t clipDepth) {
  // Optional fields follow only when their flag bit is set, in the order id 2, matrix 4, ratio 16,
  // name 32, clip depth 64.
  std::vector<uint8_t> body = {static_cast<uint8_t>(flags)};
  auto d = U16(depth);
  body.insert(body.end(), d.begin(), d.end());
  if (flags & 2) {
    auto i = U16(id);
    body.insert(body.end(), i.begin(), i.end());
  }
  if (flags & 4) body.insert(body.end(), matrix.begin(), matrix.end());
  if (flags & 16) {
    auto r = U16(ratio);
    body.insert(body.end(), r.begin(), r.end());
  }
  if (flags & 32) {
    for (const char* p = name; *p; ++p) body.push_back(static_cast<uint8_t>(*p));
    body.push_back(0);
  }
  if (flags & 64) {
    auto c = U16(clipDepth);
    body.insert(body.end(), c.begin(), c.end());
  }
  SwfBytes t;
  t.Tag(26, body);
  return t.b;
}

Harness::Harness(const std::vector<uint8_t>& tags, int frames, bool antialias, uint32_t size)
    : stage(new movie::SStage) {  // member order: bits, timeline, stage
  bits.CreateBits(size, size, movie::kPix32, nullptr, false);
  std::vector<uint8_t> m = Movie(tags, frames, 0x0C00, 1280, 1280);
  timeline.AppendMovieData(m.data(), static_cast<uint32_t>(m.size()));
  stage->AttachBits(&bits);
  // Exact fit maps the 1280-twip movie onto the whole surface: a size of 128 gives 10 twips a
  // pixel.
  movie::SRect movieRect = {0, 1280, 0, 1280}, client = {0, (int32_t)size, 0, (int32_t)size};
  stage->ComputeViewMatrix(movieRect, client, antialias, movie::kScaleExactFit);
  level = stage->PlaceLevelRoot(&timeline, 0);
}

void Harness::Frame(int n) {
  timeline.RunToFrame(n);
  // Update runs before DrawStage, so the frame's placements and removals are what gets drawn.
  stage->Update();
  stage->DrawStage();
}

uint32_t Harness::Pixel(int x, int y) const {
  const uint8_t* p = bits.Row(static_cast<uint32_t>(y)) + 4 * x;
  // Surface bytes are blue, green, red and a fourth byte; the fourth is dropped, giving 0xRRGGBB.
  return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace stage_test
