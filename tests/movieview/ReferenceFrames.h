#pragma once
// The renderer's frames of a movie (the same test host and stepping as swfrender), drawn in the
// pixel format the window path uses on this screen, as colours the screen shows.
#include <cstdint>
#include <string>
#include <vector>

#include "MovieCtrl/player/Player.h"

namespace movieview {

struct Frame
{
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
};

// palette: the colour table paletted bits use (null: the screen's palette as it is now).
bool ReferenceFrames(const std::vector<uint8_t>& movie, int frames, bool highQuality, std::vector<Frame>* out,
                     std::string* error, const movie::SColorTable* palette = nullptr);

}  // namespace movieview
