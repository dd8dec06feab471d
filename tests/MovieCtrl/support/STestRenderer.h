#pragma once
// A small renderer for tests and for looking at what the rasterizer draws: outlines in pixel
// units become edges, get filled into a 32-bit surface, and the bits can be saved as PNG.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "MovieCtrl/raster/Raster.h"

namespace movie_test {

class TestRenderer {
 public:
  // Paletted formats get a grey palette of 256 entries unless one is given.
  TestRenderer(uint32_t width, uint32_t height, int format = movie::kPix32,
               const movie::SColorTable* palette = nullptr);

  // A new fill (straight RGBA); returns its index.
  int AddSolid(uint32_t rgba_red, uint32_t green, uint32_t blue, uint32_t alpha = 255);
  // A gradient fill; without a ramp the raster's colour cache builds one (g must stay alive).
  int AddGradient(const movie::SGradient* g, const uint32_t* ramp = nullptr);
  // A bitmap fill; bitmapToPixels maps texels to surface pixels (tx, ty in 1/65536 pixel).
  int AddBitmap(const SPixmap* pm, const movie::SMatrix& bitmapToPixels, bool smooth, bool tiled,
                const movie::SColorTransform* cx = nullptr);
  // Re-attaches the raster anti-aliased (quarter-pixel units) or aliased.
  void SetAntialias(bool on);
  // Outline pieces of the current object in pixels (times scale, for raster units).
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void QuadTo(double cx, double cy, double x, double y);
  void Close();
  void Ellipse(double cx, double cy, double rx, double ry);
  // A closed rectangle from (x0, y0) to (x1, y1), drawn clockwise from its first corner.
  void Rect(double x0, double y0, double x1, double y1);
  // Files the current object's edges with the given fill and rule, as one layer.
  void EndObject(int fill, int rule, int clip = -1);
  void Paint();
  movie::SRasterColor* Color(int fill) { return &colors_[fill]; }
  void Clear(uint32_t argb);
  // Frees the fills' caches and forgets fills and edges (a new frame).
  void Reset();

  uint32_t Pixel(uint32_t x, uint32_t y) const;  // alpha << 24 | red << 16 | green << 8 | blue
  bool SavePng(const std::string& path) const;

  movie::CBitBuffer bits;
  movie::SRaster raster;
  int scale = 1;  // 4 for anti-aliased raster units

 private:
  void AddMonotone(double x0, double y0, double cx, double cy, double x1, double y1, bool line);
  std::deque<movie::SRasterColor> colors_;
  std::deque<movie::SRasterEdge> edges_;
  movie::SRasterEdge* pending_ = nullptr;
  double startX_ = 0, startY_ = 0, penX_ = 0, penY_ = 0;
};

}  // namespace movie_test
