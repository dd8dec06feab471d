// Fuzz target: bytes as a whole movie played by the player, with the mouse pressing, dragging and
// double-clicking over it and scripts' reads of fields' scroll: edit text records, their fonts
// (own or device) and their variables must never be read past their tags. Its sounds (event,
// button and stream) play through the offline mixer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../support/STestHost.h"
#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/stage/Stage.h"

namespace {

void Play(const uint8_t* data, size_t size, movie::SOfflineSound* mixer) {
  movie_test::TestHost host(64, 48);
  host.AddMovie("m.swf", std::vector<uint8_t>(data, data + size));
  // As in the draw fuzzer: this build is several times slower than a Release build, so a quarter
  // of a frame's work and of the objects and sprites a stage may hold.
  if (host.stage) {
    host.stage->frameWork = movie::kFrameWork / 4;
    host.stage->objectBudget = movie::kMaxObjects / 4;
    host.stage->spriteBudget = movie::kMaxSprites / 4;
  }
  host.Open("m.swf");
  const int points[][2] = {{4, 4}, {20, 12}, {20, 12}, {40, 30}, {63, 47}};
  for (int i = 0; i < 4 && !host.actionAbort; i++) {
    mixer->Advance(84);
    host.Tick(84);
    for (const auto& p : points) {
      host.HandleMouseDown(p[0], p[1]);
      host.HandleMouseMove(p[0] + 9, p[1] + 40, true);
      host.HandleMouseUp(p[0] + 9, p[1] + 40);
      host.BlinkCaret();
    }
    for (const char* v : {"v1.scroll", "v1.maxscroll", "text.scroll", "/:a.maxscroll"}) {
      movie::SetVariablePath(&host, nullptr, v, "3", 1);
      movie::FreeStr(movie::GetVariable(&host, nullptr, v));
    }
    host.Paint(true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  movie::SOfflineSound mixer;
  movie::MovieSound().SetMixer(&mixer);
  movie::SetTimelineSound(&movie::MovieSound());
  Play(data, size, &mixer);
  movie::SetTimelineSound(nullptr);
  movie::MovieSound().SetMixer(nullptr);
  return 0;
}
