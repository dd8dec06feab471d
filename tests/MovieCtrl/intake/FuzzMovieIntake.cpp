// Arbitrary bytes through the intake (in uneven blocks), the tag reader and
// the bitmap decoders.
#include "MovieCtrl/swf/STimeline.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    STimeline tl;
    // This build touches memory many times slower than a Release build: a quarter of the
    // decoded pictures a movie may hold keeps a movie of the largest claimed pictures quick.
    tl.bitmapBudget = kMaxBitmapBytes / 4;
    // The first byte chooses the block size, so split headers are exercised too.
    size_t block = size ? (data[0] % 61) + 1 : 1;
    static const uint8_t kHeader[] = {'F', 'W', 'S', 4};
    tl.AppendMovieData(kHeader, 4);
    for (size_t off = 1; off < size; off += block) {
        size_t n = size - off < block ? size - off : block;
        tl.AppendMovieData(data + off, static_cast<uint32_t>(n));
        tl.RunToFrame(tl.currentFrame + 1);
    }
    for (int i = 0; i < 4000 && tl.ProcessTag() == 0; i++) {
    }
    for (SCharDef* head : tl.dictionary)
        for (SCharDef* ch = head; ch; ch = ch->next)
            BuildBitmapChar(ch);
    tl.GotoLabel("a");
    return 0;
}
