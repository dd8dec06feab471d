// Fuzz target: bytes through the movie intake onto a stage, a few frames drawn into a small surface.
#include <cstddef>
#include <cstdint>

#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/STimeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  movie::CBitBuffer bits;
  if (!bits.CreateBits(48, 32, movie::kPix32, nullptr, false)) return 0;
  STimeline timeline;
  timeline.bitmapBudget = kMaxBitmapBytes / 4;
  movie::SStage stage;
  // This build runs the engine several times slower than a Release build (its allocations many
  // times): a quarter of a frame's work, of the objects and sprites a stage may hold and of the
  // movie's decoded pictures keeps four frames of the heaviest movies well inside the fuzzing
  // timeout.
  stage.frameWork = movie::kFrameWork / 4;
  stage.objectBudget = movie::kMaxObjects / 4;
  stage.spriteBudget = movie::kMaxSprites / 4;
  stage.AttachBits(&bits);
  timeline.AppendMovieData(data, static_cast<uint32_t>(size));
  if (!timeline.headerParsed) return 0;
  movie::SRect movieRect = {timeline.movieRect[0], timeline.movieRect[1], timeline.movieRect[2], timeline.movieRect[3]};
  movie::SRect client = {0, 48, 0, 32};
  bool antialias = size & 1;
  stage.ComputeViewMatrix(movieRect, client, antialias, movie::kScaleShowAll);
  movie::SPlacedObject* level = stage.PlaceLevelRoot(&timeline, 0);
  if (!level) return 0;
  for (int frame = 0; frame < 4; ++frame) {
    if (timeline.RunToFrame(frame) != 0) break;
    stage.Update();
    stage.DrawStage();
    stage.HitObject({10, 10});
    stage.TrackButtons(stage.HitButton({20, 16}), frame & 1);
    movie::SActionEntry e;
    while (movie::ActionQueuePop(&stage.actions, &e)) {
    }
  }
  stage.RemoveObjectAtDepth(&stage.root, 0);
  stage.RemoveTimeline(&timeline);
  return 0;
}
