/*
 * Drives the rasterizer directly. Path calls in pixels are scaled to raster units, cut into edges
 * that are monotone in y, and chained on a pending list that EndObject hands to the raster with
 * one fill and rule. Fills and edges live in deques, so the pointers the raster holds stay valid
 * as more are added, until Reset drops them. Paint flushes into the bit buffer, which Pixel and
 * SavePng read back.
 */
#include "STestRenderer.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>

using namespace movie;

namespace movie_test {

namespace {
const double kPi = 3.14159265358979323846;
int16_t Coord(double v) {
  long r = std::lround(v);
  return (int16_t)(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));
}

void PutBE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back((uint8_t)(v >> s));
}

// Writes the big-endian length of the data, the four type bytes, the data, then a CRC-32 computed
// over the type and data only.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE(out, (uint32_t)data.size());
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, (uInt)(out.size() - start));
  PutBE(out, (uint32_t)crc);
}
}  // namespace

TestRenderer::TestRenderer(uint32_t width, uint32_t height, int format, const SColorTable* palette) {
  SColorTable grey = {256, {0}};
  for (uint32_t i = 0; i < 256; ++i) grey.colors[i] = 0xff000000u | i << 16 | i << 8 | i;
  bits.CreateBits(width, height, format, palette ? palette : &grey, false);
  raster.AttachBits(&bits, nullptr, false);
  raster.AllocYIndex();
  raster.bitsValid = true;
}

void TestRenderer::Clear(uint32_t argb) {
  for (uint32_t y = 0; y < bits.height; ++y)
    for (uint32_t x = 0; x < bits.width; ++x)
      if (bits.format == kPix32 || bits.format == kPix32A) {
        uint8_t* p = bits.Row(y) + 4 * x;
        p[0] = (uint8_t)argb;
        p[1] = (uint8_t)(argb >> 8);
        p[2] = (uint8_t)(argb >> 16);
        p[3] = (uint8_t)(argb >> 24);
      }
}

int TestRenderer::AddSolid(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  colors_.emplace_back();
  SRasterColor* c = &colors_.back();
  InitRasterColor(c, &raster);
  SetSolidColor(c, red, green, blue, alpha);
  return (int)colors_.size() - 1;
}

int TestRenderer::AddGradient(const SGradient* g, const uint32_t* ramp) {
  colors_.emplace_back();
  SRasterColor* c = &colors_.back();
  InitRasterColor(c, &raster);
  SetGradientColor(c, g, ramp);
  return (int)colors_.size() - 1;
}

int TestRenderer::AddBitmap(const SPixmap* pm, const SMatrix& bitmapToPixels, bool smooth, bool tiled,
                            const SColorTransform* cx) {
  colors_.emplace_back();
  SRasterColor* c = &colors_.back();
  InitRasterColor(c, &raster);
  SetBitmapColor(c, pm, bitmapToPixels, smooth, tiled, cx);
  return (int)colors_.size() - 1;
}

void TestRenderer::SetAntialias(bool on) {
  // Anti-aliased raster units are a quarter pixel, so coordinates are multiplied by 4. The y index
  // is rebuilt after re-attaching, as the constructor does.
  scale = on ? 4 : 1;
  raster.AttachBits(&bits, nullptr, on);
  raster.AllocYIndex();
}

void TestRenderer::Reset() {
  for (SRasterColor& c : colors_) FreeRasterColor(&c);
  colors_.clear();
  edges_.clear();
  pending_ = nullptr;
}

void TestRenderer::AddMonotone(double x0, double y0, double cx, double cy, double x1, double y1, bool line) {
  // Edges whose ends round to the same raster row are dropped.
  int16_t iy0 = Coord(y0 * scale), iy1 = Coord(y1 * scale);
  if (iy0 == iy1) return;
  edges_.emplace_back();
  SRasterEdge* e = &edges_.back();
  // Each edge is stored top to bottom; direction keeps the drawn sense (1 downward, -1 upward) for
  // winding.
  bool down = iy0 < iy1;
  e->x0 = Coord((down ? x0 : x1) * scale);
  e->y0 = down ? iy0 : iy1;
  e->x1 = Coord((down ? x1 : x0) * scale);
  e->y1 = down ? iy1 : iy0;
  e->cx = Coord(cx * scale);
  e->cy = Coord(cy * scale);
  e->isLine = line;
  e->direction = down ? 1 : -1;
  // Edges are pushed on the front, so the pending list runs from the latest edge back to the
  // first.
  e->next = pending_;
  pending_ = e;
}

void TestRenderer::MoveTo(double x, double y) { startX_ = penX_ = x, startY_ = penY_ = y; }

void TestRenderer::LineTo(double x, double y) {
  AddMonotone(penX_, penY_, (penX_ + x) / 2, (penY_ + y) / 2, x, y, true);
  penX_ = x;
  penY_ = y;
}

void TestRenderer::QuadTo(double cx, double cy, double x, double y) {
  // Split where the curve turns in y, so every piece is monotone.
  double den = penY_ - 2 * cy + y;
  // t solves dy/dt = 0 for the curve's y, and only a turn strictly inside (0, 1) is split. For
  // example, going from y 0 through control y 10 to y 0 gives den = -20 and t = 0.5.
  double t = den != 0 ? (penY_ - cy) / den : -1;
  if (t > 0 && t < 1) {
    double ax = penX_ + (cx - penX_) * t, ay = penY_ + (cy - penY_) * t;
    double bx = cx + (x - cx) * t, by = cy + (y - cy) * t;
    double mx = ax + (bx - ax) * t, my = ay + (by - ay) * t;
    // At the turning point the tangent is horizontal, so both halves' control points share the
    // split point's y (my).
    AddMonotone(penX_, penY_, ax, my, mx, my, false);
    AddMonotone(mx, my, bx, my, x, y, false);
  } else {
    AddMonotone(penX_, penY_, cx, cy, x, y, false);
  }
  penX_ = x;
  penY_ = y;
}

void TestRenderer::Close() { LineTo(startX_, startY_); }

void TestRenderer::Rect(double x0, double y0, double x1, double y1) {
  MoveTo(x0, y0);
  LineTo(x1, y0);
  LineTo(x1, y1);
  LineTo(x0, y1);
  Close();
}

void TestRenderer::Ellipse(double cx, double cy, double rx, double ry) {
  // Eight quadratic arcs; the control point lies on the tangents' intersection.
  const double k = std::tan(kPi / 8);
  MoveTo(cx + rx, cy);
  for (int i = 0; i < 8; ++i) {
    double a0 = i * kPi / 4, a1 = (i + 1) * kPi / 4, am = (a0 + a1) / 2;
    // With k = tan(pi/8), d is 1/cos(pi/8). This puts each control point on the mid angle at the
    // tangents' intersection, while the arc ends stay on the ellipse.
    double d = std::sqrt(1 + k * k);
    QuadTo(cx + rx * d * std::cos(am), cy + ry * d * std::sin(am), cx + rx * std::cos(a1),
           cy + ry * std::sin(a1));
  }
}

void TestRenderer::EndObject(int fill, int rule, int clip) {
  // Every pending edge gets the fill on its fill0 side and none on fill1. The fill starts a layer
  // of its own (nextObject is null), and a clip index below 0 means no clip.
  SRasterColor* c = &colors_[fill];
  for (SRasterEdge* e = pending_; e; e = e->next) {
    e->fill0 = c;
    e->fill1 = nullptr;
    e->rule = (uint8_t)rule;
  }
  c->nextObject = nullptr;
  raster.AddEdges(pending_, c, clip >= 0 ? &colors_[clip] : nullptr);
  pending_ = nullptr;
}

void TestRenderer::Paint() { raster.FlushRaster(); }

uint32_t TestRenderer::Pixel(uint32_t x, uint32_t y) const {
  const uint8_t* p = bits.Row(y) + 4 * x;
  // Reads the bytes in the order Clear writes them, blue first, and returns them as alpha << 24 |
  // red << 16 | green << 8 | blue.
  return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

bool TestRenderer::SavePng(const std::string& path) const {
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < bits.height; ++y) {
    // Each row starts with filter type 0 (none) and holds 3 bytes a pixel; alpha is dropped.
    raw.push_back(0);
    for (uint32_t x = 0; x < bits.width; ++x) {
      uint32_t v = Pixel(x, y);
      raw.push_back((uint8_t)(v >> 16));
      raw.push_back((uint8_t)(v >> 8));
      raw.push_back((uint8_t)v);
    }
  }
  uLongf zlen = compressBound((uLong)raw.size());
  std::vector<uint8_t> z(zlen);
  if (compress(z.data(), &zlen, raw.data(), (uLong)raw.size()) != Z_OK) return false;
  z.resize(zlen);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ihdr;
  PutBE(ihdr, bits.width);
  PutBE(ihdr, bits.height);
  // The header uses bit depth 8, colour type 2 (RGB), compression and filter method 0, and no
  // interlace.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace movie_test
