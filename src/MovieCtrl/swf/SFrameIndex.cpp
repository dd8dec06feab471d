// The frame and label index of a timeline's script.
#include "MovieCtrl/swf/SFrameIndex.h"

#include "MovieCtrl/swf/SBitReader.h"
#include "MovieCtrl/swf/STagCode.h"

// Scan resumes at scanned_, so each call reads only the tags added since the last one. The first
// call seeds frame 0 at firstFrameStart, which is why starts_ is never empty after it.
void SFrameIndex::Scan(const uint8_t* script, uint32_t firstFrameStart, uint32_t length) {
    if (starts_.empty()) {
        starts_.push_back(firstFrameStart);
        scanned_ = firstFrameStart;
    }
    if (ended_ || scanned_ >= length)
        return;
    SBitReader r(script, scanned_, length);
    uint32_t start, end;
    int code;
    // The loop stops at the first tag whose header ReadTagHeader cannot give (a negative code), so
    // scanned_ always rests on a tag boundary and a later call picks up there.
    while (!ended_ && (code = r.ReadTagHeader(length, &start, &end)) >= 0) {
        if (code == kTagShowFrame) {
            // A ShowFrame's end is where the next frame begins: after n ShowFrames starts_ holds n
            // + 1 offsets, the last one for a frame still being read.
            starts_.push_back(end);
        } else if (code == kTagFrameLabel) {
            // Bounding the reader to the label tag makes an unended name come back null instead of
            // running into the next tag; the bound is widened again before the next header is
            // read.
            r.SetEnd(end);
            const char* name = r.ReadString();
            r.SetEnd(length);
            if (name)
                labels_.emplace(Folded(name), static_cast<int>(starts_.size()) - 1);
        } else if (code == kTagEnd) {
            ended_ = true;
        }
        scanned_ = end;
        r.SetPos(end);
    }
}

// Only ASCII A to Z are lowered: "Intro" and "INTRO" both become "intro", while other bytes stay
// as they are.
std::string SFrameIndex::Folded(const char* s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

bool SFrameIndex::FrameStart(const uint8_t* script, uint32_t firstFrameStart, uint32_t length, int frame,
                             uint32_t* start) {
    if (!script || frame < 0)
        return false;
    if (static_cast<size_t>(frame) >= starts_.size())
        Scan(script, firstFrameStart, length);
    if (static_cast<size_t>(frame) >= starts_.size())
        return false;
    *start = starts_[static_cast<size_t>(frame)];
    return true;
}

int SFrameIndex::LabelFrame(const uint8_t* script, uint32_t firstFrameStart, uint32_t length, const char* label) {
    if (!script || !label)
        return -1;
    Scan(script, firstFrameStart, length);
    auto found = labels_.find(Folded(label));
    return found == labels_.end() ? -1 : found->second;
}
