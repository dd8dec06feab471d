// How the movie is fitted into the window, zooming, and the paint path from the stage's damage
// to the window.
#include <algorithm>

#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/player/SPlayerStage.h"

namespace movie {

namespace {
// The four movieRect entries are stored as xmin, xmax, ymin, ymax.
void MovieRect(const STimeline& tl, SRect* out) {
  out->xmin = tl.movieRect[0];
  out->xmax = tl.movieRect[1];
  out->ymin = tl.movieRect[2];
  out->ymax = tl.movieRect[3];
}

// Damage bounds (stage units) as pixels, rounded outwards.
void UnitsToPixels(const SRect& r, bool antialias, SRect* out) {
  if (!antialias) {
    *out = r;
    return;
  }
  // With antialiasing a stage unit is a quarter pixel, so minima round down and maxima round up:
  // xmin 13 gives 3 and xmax 13 gives 4.
  out->xmin = r.xmin >> 2;
  out->ymin = r.ymin >> 2;
  out->xmax = (r.xmax + 3) >> 2;
  out->ymax = (r.ymax + 3) >> 2;
}
}  // namespace

void SPlayer::PixelViewMatrix(SMatrix* out) {
  StageViewMatrix(stage, out);
  // Antialiased stage units are four per pixel, so a quarter scale is folded in to reach pixels.
  if (StageAntialias(stage)) {
    SMatrix quarter;
    MatrixScale(kFixedOne / 4, kFixedOne / 4, &quarter);
    MatrixConcat(*out, quarter, out);
  }
}

void SPlayer::RecomputeView(int mode) {
  if (destroying) return;
  SRect client, movie;
  GetWindowClientRect(&client);
  MovieRect(level0, &movie);
  bool manyFrames = level0.frameCount > 1 && !bestQuality;
  // The zoom rectangle is fitted only while it is set and scaleMode is not 3. Mode 0 only
  // recomputes, mode 1 blits the damage at once, and mode 2 invalidates the window.
  const SRect& fit = (RectIsEmpty(zoomRect) || scaleMode == 3) ? movie : zoomRect;
  StageComputeView(stage, fit, client, highQuality, scaleMode, manyFrames);
  if (mode == 1)
    DrawPlayer();
  else if (mode == 2)
    DrawNow();
}

void SPlayer::ZoomView(SFixed factor, const SPoint* point) {
  SMatrix m, inv;
  PixelViewMatrix(&m);
  // The inverted pixel matrix maps the client rectangle back to movie coordinates, which gives the
  // area currently visible.
  MatrixInvert(m, &inv);
  SRect client, visible;
  GetWindowClientRect(&client);
  MatrixTransformRect(inv, client, &visible);
  zoomRect = visible;
  SPoint centre;
  if (point) {
    MatrixTransformPoint(inv, *point, &centre);
  } else {
    centre.x = static_cast<int32_t>((static_cast<int64_t>(visible.xmin) + visible.xmax) / 2);
    centre.y = static_cast<int32_t>((static_cast<int64_t>(visible.ymin) + visible.ymax) / 2);
  }
  // factor is 16.16 fixed point: 0x8000 halves the visible size, which zooms in twofold.
  int64_t w = (static_cast<int64_t>(visible.xmax - visible.xmin) * factor) >> 16;
  int64_t h = (static_cast<int64_t>(visible.ymax - visible.ymin) * factor) >> 16;
  UpdateView(Saturate32(w), Saturate32(h), centre.x, centre.y);
}

void SPlayer::UpdateView(int32_t width, int32_t height, int32_t cx, int32_t cy) {
  // At scaleMode 3, RecomputeView would ignore the zoom rectangle.
  if (scaleMode == 3) scaleMode = 0;
  SRect client, movie;
  GetWindowClientRect(&client);
  MovieRect(level0, &movie);
  // A view never shows less than one twip per pixel.
  width = std::max(width, client.xmax - client.xmin);
  height = std::max(height, client.ymax - client.ymin);
  SRect z = {cx - width / 2, cx + width / 2, cy - height / 2, cy + height / 2};
  // The rectangle is slid back inside the movie, left before right: with the movie 0..1000 across,
  // -100..400 becomes 0..500. If it is wider than the movie, the intersection trims it.
  if (z.xmin < movie.xmin) RectOffset(&z, movie.xmin - z.xmin, 0);
  if (z.xmax > movie.xmax) RectOffset(&z, movie.xmax - z.xmax, 0);
  if (z.ymin < movie.ymin) RectOffset(&z, 0, movie.ymin - z.ymin);
  if (z.ymax > movie.ymax) RectOffset(&z, 0, movie.ymax - z.ymax);
  RectIntersect(z, movie, &zoomRect);
  // A zoom that covers the whole movie, or that ends up empty, shows everything instead.
  if (RectIsEmpty(zoomRect) ||
      (width >= movie.xmax - movie.xmin && height >= movie.ymax - movie.ymin))
    ShowAllView();
  else
    RecomputeView(2);
}

void SPlayer::ShowAllView() {
  if (scaleMode == 3) scaleMode = 0;
  RectSetEmpty(&zoomRect);
  RecomputeView(2);
}

void SPlayer::FreeBuffer() {
  bits.FreeBits();
  // The stage drops its pointer to the freed bits, and everything is damaged so that a new buffer
  // is redrawn whole.
  StageAttachBits(stage, nullptr);
  StageDamageAll(stage);
}

void SPlayer::InvalidateStageRect(const SRect& pixels) {
  SRect r = pixels;
  // Stage damage is kept in stage units, four per pixel with antialiasing, while blitRect stays in
  // pixels.
  if (StageAntialias(stage)) {
    r.xmin *= 4;
    r.xmax *= 4;
    r.ymin *= 4;
    r.ymax *= 4;
  }
  StageAddDamage(stage, r);
  RectUnion(blitRect, pixels, &blitRect);
  BlitDamage();
  RectSetEmpty(&blitRect);
}

// Brings the stage up to date and adds its damage, in pixels, to the rectangle to blit.
bool SPlayer::CollectDamage() {
  // This runs first so that objects changed since the last pass count in the bounds.
  StageUpdate(stage);
  SRect damage;
  if (!StageDamageBounds(stage, &damage)) return false;
  SRect px;
  UnitsToPixels(damage, StageAntialias(stage), &px);
  RectUnion(blitRect, px, &blitRect);
  return true;
}

void SPlayer::DrawPlayer() {
  if (destroying) return;
  if (CollectDamage()) BlitDamage();
  RectSetEmpty(&blitRect);
}

void SPlayer::DrawNow() {
  if (destroying) return;
  // The window is only invalidated, for a later paint; when there is no damage, blitRect is kept.
  if (CollectDamage()) {
    InvalidateWindow();
    RectSetEmpty(&blitRect);
  }
}

int SPlayer::UpdateScreen(bool draw) {
  // Fields that draw with device fonts were defined: the fonts are there before they are drawn.
  if (draw && StageNeedsDeviceFonts(stage)) fontMovie.Load();
  if (bits.BitsValid()) {
    if (draw) StageDraw(stage);
    return 1;
  }
  SRect client;
  GetWindowClientRect(&client);
  if (client.xmax - client.xmin < 1 || client.ymax - client.ymin < 1) return 1;
  // The flag is set before the attempt, so a failed creation still lets BlitDamage paint white; 0
  // is returned only on that failure.
  bitsCreated = true;
  if (!CreateHostBits(&bits, client) || !bits.BitsValid()) return 0;
  StageAttachBits(stage, &bits);
  // Fresh bits hold nothing, so the view is recomputed without drawing and the whole window is
  // damaged and invalidated.
  RecomputeView(0);
  StageDamageAll(stage);
  InvalidateWindow();
  if (draw) StageDraw(stage);
  return 1;
}

void SPlayer::BlitDamage() {
  if (UpdateScreen(true) && bits.BitsValid()) {
    if (!RectIsEmpty(blitRect)) {
      SRect all = {0, static_cast<int32_t>(bits.width), 0, static_cast<int32_t>(bits.height)}, r;
      RectIntersect(blitRect, all, &r);
      if (RectIsEmpty(r) || r.xmax <= r.xmin || r.ymax <= r.ymin) return;
      // Only what was drawn changed: the drawn rectangles are copied, not the box around them
      // (two small objects far apart would copy most of the window).
      SRect drawn[kStageDrawnRectsMax], copy[kStageDrawnRectsMax];
      int n = StageDrawnRects(stage, drawn, kStageDrawnRectsMax), k = 0;
      for (int i = 0; i < n; i++) {
        SRect d;
        RectIntersect(drawn[i], r, &d);
        if (!RectIsEmpty(d) && d.xmax > d.xmin && d.ymax > d.ymin) copy[k++] = d;
      }
      // When no rectangles are reported, the whole clipped rectangle is copied; when all reported
      // ones fall outside it, nothing is copied.
      if (n == 0) copy[k++] = r;
      if (k) BltRects(copy, k);
    }
    return;
  }
  if (bitsCreated) BltWhite();
}

int SPlayer::GetCursorKind() {
  // Priority goes to text entry, then a tracked button, then a zoomed view.
  if (textActive) return 3;
  if (StageTracksButton(stage)) return 2;
  if (!RectIsEmpty(zoomRect)) return 1;
  return 0;
}

bool SPlayer::FrameIncomplete() const { return StageFrameIncomplete(stage); }

}  // namespace movie
