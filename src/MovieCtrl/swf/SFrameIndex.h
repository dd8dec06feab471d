#pragma once
// Where each frame of a timeline's script begins and which frame each label names, so that Call
// and label seeks do not walk the tags from the first frame every time. Made as the script is
// read, a step further at each question.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SFrameIndex {
public:
    // The offset of the frame's first tag; false when that frame has not arrived (or is past
    // the end).
    bool FrameStart(const uint8_t* script, uint32_t firstFrameStart, uint32_t length, int frame, uint32_t* start);
    // The first frame labelled so (labels match without case), -1 for none among those arrived.
    int LabelFrame(const uint8_t* script, uint32_t firstFrameStart, uint32_t length, const char* label);

private:
    void Scan(const uint8_t* script, uint32_t firstFrameStart, uint32_t length);
    static std::string Folded(const char* s);

    std::vector<uint32_t> starts_;  // of the frames begun so far
    std::unordered_map<std::string, int> labels_;
    uint32_t scanned_ = 0;  // the script is read up to here (a tag boundary)
    bool ended_ = false;    // the End tag was read
};
