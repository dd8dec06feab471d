// Arbitrary bytes as the action lists of a movie's frames, a sprite's frame and a button: the
// interpreter must stop every list at its end, whatever its jumps, operands and calls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../intake/SwfBytes.h"
#include "../support/STestHost.h"
#include "MovieCtrl/stage/Stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> actions(data, data + size);
  actions.push_back(0);
  SwfBytes t;
  // A sprite (id 1) of two frames, its first frame running the bytes too, placed as "a".
  SwfBytes sprite;
  sprite.U16(1).U16(2);
  sprite.Tag(12, actions).Tag(1, {}).Tag(1, {}).Tag(0, {});
  t.Tag(39, sprite.b);
  t.Tag(26, {0x22, 1, 0, 1, 0, 'a', 0});  // PlaceObject2: character 1 at depth 1, named "a"
  t.Tag(43, {'f', 0});
  t.Tag(12, actions).Tag(1, {});
  t.Tag(12, actions).Tag(1, {});
  t.Tag(0, {});
  movie_test::TestHost host(64, 48);
  host.AddMovie("m.swf", Movie(t.b, 2));
  host.Open("m.swf");
  for (int i = 0; i < 4 && !host.actionAbort; i++) host.Tick(84);
  return 0;
}
