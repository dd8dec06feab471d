// Dictionary entry of one character: its kind, the tag it came from (start,
// data and end inside the timeline's script) and what the definition tag holds.
#pragma once
#include "MovieCtrl/raster/SPixmap.h"

#include <cstdint>

class STimeline;

enum {
    kCharShape = 0,
    kCharBitmap = 1,
    kCharButton = 2,
    kCharFont = 3,
    kCharText = 4,
    kCharSound = 5,
    kCharSprite = 6,
    kCharMorph = 7,
    kCharEditText = 9,
    kCharClone = 97,
    kCharLevelRoot = 98,
};

// No data attached (button sound or cxform, font info).
constexpr uint32_t kNoData = 0xFFFFFFFFu;

struct SCharDef {
    SCharDef* next;
    STimeline* timeline;
    uint16_t id;
    uint8_t kind;
    uint8_t tagCode;
    // Offsets into the script: the tag header, the kind's data and the tag end.
    // Every reader of the definition stops at tagEnd.
    uint32_t tagStart;
    uint32_t data;
    uint32_t tagEnd;
    int32_t bounds[4];  // xmin, xmax, ymin, ymax (twips)
    // References from placed objects; a freed character is unlinked at once and
    // released when the last reference goes.
    int refCount;
    bool unlinked;
    // A movie loaded into a sprite (or a clone's copy of one): made by the stage in no
    // dictionary; its timeline is the movie's own, owned by the object that plays it.
    bool loadedMovie;

    // Kind fields.
    int32_t endBounds[4];      // morph
    uint32_t buttonSound;      // button: DefineButtonSound body (tag end in buttonSoundEnd)
    uint32_t buttonSoundEnd;
    uint32_t buttonCxform;     // button: DefineButtonCxform body
    uint32_t buttonCxformEnd;
    uint8_t trackAsMenu;
    uint16_t frameCount;       // sprite
    uint32_t spriteLength;
    uint32_t fontInfo;         // font: DefineFontInfo body
    uint32_t fontInfoEnd;
    uint16_t glyphCount;
    uint16_t fontFlags;
    uint32_t nameBlockLength;
    SPixmap pixmap;            // bitmap
    bool bitmapAlpha;
    uint8_t soundFormat;       // sound
    uint32_t sampleCount;
    uint32_t soundLength;
    uint16_t mp3Seek;
};

void CharAddRef(SCharDef* ch);
void CharRelease(SCharDef* ch);
// Decodes a bitmap character on first use (nothing when it has bits).
void BuildBitmapChar(SCharDef* ch);
