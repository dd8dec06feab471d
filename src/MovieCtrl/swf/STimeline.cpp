/*
 * Holds a movie's bytes as they stream in and plays them one tag at a time. AppendMovieData
 * collects the 8-byte file header, grows the buffer up to the announced length, parses the frame
 * header once and counts the frames that have fully arrived. ProcessTag then reads the tag at
 * readPos: it keeps definitions in a hashed dictionary, attaches button and font extras to them,
 * hands sound tags to the global sound hook and gives placements, removals and actions to the
 * listener. Characters are reference counted, and ClearScript resets everything from the
 * constructor and the destructor.
 */
#include "MovieCtrl/swf/STimeline.h"

#include "MovieCtrl/swf/CJpegDecoder.h"
#include "MovieCtrl/swf/SFrameIndex.h"
#include "MovieCtrl/swf/STagListener.h"
#include "MovieCtrl/swf/STimelineSound.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Extra bytes allocated past capacity and kept zeroed by EnsureCapacity.
constexpr size_t kScriptPad = 16;

// Rate used when the header states 0 frames per second.
constexpr int32_t kDefaultFrameRate = 0x0C00 << 8;

// Called only once an entry is unlinked and unreferenced. The subtraction is clamped at zero: 100
// bytes taken from a total of 60 leaves 0. A null timeline skips the accounting.
void FreeEntry(SCharDef* ch)
{
    if (ch->kind == kCharBitmap) {
        // Its timeline, while it lives, counts the picture among its bitmaps' bytes.
        uint64_t bytes = PixmapBytes(ch->pixmap);
        if (ch->timeline)
            ch->timeline->bitmapBytes -= bytes < ch->timeline->bitmapBytes ? bytes : ch->timeline->bitmapBytes;
        PixmapFree(&ch->pixmap);
    }
    std::free(ch);
}
}  // namespace

void CharAddRef(SCharDef* ch)
{
    ch->refCount++;
}

void CharRelease(SCharDef* ch)
{
    // An entry still in the dictionary stays at zero references; only FreeCharacter or
    // FreeScriptData can then free it.
    if (--ch->refCount <= 0 && ch->unlinked)
        FreeEntry(ch);
}

// Each flag bit adds one optional field in a fixed order. out may be null, which only moves the
// reader past the record.
void ReadSoundInfo(SBitReader& r, SSoundInfo* out)
{
    SSoundInfo info = {};
    info.flags = r.GetByte();
    if (info.flags & 0x01)
        info.inPoint = r.GetDWord();
    if (info.flags & 0x02)
        info.outPoint = r.GetDWord();
    if (info.flags & 0x04)
        info.loops = r.GetWord();
    if (info.flags & 0x08) {
        int n = r.GetByte();
        // Overrun ends the loop early, so a bad count cannot spin through missing bytes.
        for (int i = 0; i < n && !r.Overrun(); i++) {
            uint32_t mark = r.GetDWord();
            uint16_t l0 = r.GetWord(), l1 = r.GetWord();
            // Only 8 points are kept; the rest is read so the parse stays in step.
            if (info.envelopeCount < 8) {
                info.envelope[info.envelopeCount].mark44 = mark;
                info.envelope[info.envelopeCount].level0 = l0;
                info.envelope[info.envelopeCount].level1 = l1;
                info.envelopeCount++;
            }
        }
    }
    if (out)
        *out = info;
}

STimeline::STimeline()
{
    ClearScript();
}

STimeline::~STimeline()
{
    // Set before ClearScript so that it skips abortStream.
    m_destroying = true;
    ClearScript();
}

SCharDef* STimeline::FindCharacter(uint16_t id) const
{
    // The bucket is the low bits of the id, which works as a mask only if kBuckets is a power of
    // two.
    for (SCharDef* ch = dictionary[id & (kBuckets - 1)]; ch; ch = ch->next)
        if (ch->id == id)
            return ch;
    return nullptr;
}

SCharDef* STimeline::CreateCharacter(uint16_t id)
{
    // A repeated id gives null, so the first definition wins. calloc zeroes everything: no
    // references, not unlinked, kind 0.
    if (FindCharacter(id))
        return nullptr;
    SCharDef* ch = static_cast<SCharDef*>(std::calloc(1, sizeof(SCharDef)));
    if (!ch)
        return nullptr;
    ch->timeline = this;
    ch->id = id;
    // kNoData marks these slots empty, because 0 would be a valid script offset.
    ch->buttonSound = ch->buttonCxform = ch->fontInfo = kNoData;
    ch->next = dictionary[id & (kBuckets - 1)];
    dictionary[id & (kBuckets - 1)] = ch;
    return ch;
}

void STimeline::FreeCharacter(uint16_t id)
{
    SCharDef** link = &dictionary[id & (kBuckets - 1)];
    while (*link) {
        SCharDef* ch = *link;
        if (ch->id != id) {
            link = &ch->next;
            continue;
        }
        // The sound side is told before the entry can be freed, while its data is still valid.
        if (ch->kind == kCharSound && movie::TimelineSound())
            movie::TimelineSound()->SoundFreed(ch);
        // Unlinked now; objects still placed keep it until they let go.
        *link = ch->next;
        // link is left where it is, so the next pass of the loop looks at the entry that followed.
        ch->next = nullptr;
        ch->unlinked = true;
        if (ch->refCount <= 0)
            FreeEntry(ch);
    }
}

void STimeline::FreeScriptData()
{
    // Every bucket is emptied. Entries still placed outlive the timeline, detached from it.
    for (SCharDef*& head : dictionary) {
        while (head) {
            SCharDef* ch = head;
            head = ch->next;
            ch->next = nullptr;
            ch->unlinked = true;
            if (ch->kind == kCharSound && movie::TimelineSound())
                movie::TimelineSound()->SoundFreed(ch);
            if (ch->refCount <= 0) {
                FreeEntry(ch);
            } else {
                // Its script goes away with this timeline: drop what points into it.
                ch->timeline = nullptr;
                if (ch->kind == kCharBitmap)
                    PixmapFree(&ch->pixmap);
            }
        }
    }
    bitmapBytes = 0;  // what referenced bitmaps held went above
    // readPos rewinds to the first frame and the dictionary is now empty, so playing again reads
    // every definition anew.
    readPos = firstFrameStart;
    currentFrame = -1;
    atEnd = false;
    frameLabel = kNoData;
    delete jpegTables;
    jpegTables = nullptr;
    // Reset so that the first tables tag is set up again on the next pass.
    jpegTablesSeen = false;
}

namespace movie {
namespace {
// One hook for all timelines; while it is null, sound tags are passed over.
STimelineSound* g_timelineSound = nullptr;
}
STimelineSound* TimelineSound() { return g_timelineSound; }
void SetTimelineSound(STimelineSound* hook) { g_timelineSound = hook; }
}  // namespace movie

void STimeline::FreeVariables()
{
    while (movie::SVariable* v = variables) {
        variables = v->next;
        std::free(v->name);
        std::free(v->value);
        std::free(v);
    }
    variablesTail = nullptr;
    std::free(variableBuckets);
    variableBuckets = nullptr;
    variableBucketCount = variableCount = 0;
    variableBytes = 0;
}

void STimeline::ClearScript()
{
    // The sound side hears of the clear before any data goes away.
    if (movie::STimelineSound* sound = movie::TimelineSound())
        sound->TimelineCleared(this);
    // While the timeline is being destroyed the host side may already be gone.
    if (pendingStream && !m_destroying && abortStream)
        abortStream(pendingStream, abortContext);
    // Characters are freed before the script they point into.
    FreeScriptData();
    FreeVariables();
    delete frameIndex;
    frameIndex = nullptr;
    stopped = false;
    std::free(script);
    script = nullptr;
    scriptLength = capacity = 0;
    headerParsed = false;
    headerCount = 0;
    // -1 means the file header has not yet given a length.
    totalLength = -1;
    framesLoaded = -1;
    scanPos = 0;
    firstFrameStart = 0;
    readPos = 0;
    error = 0;
    pendingStream = nullptr;
    reader.Reset(nullptr, 0, 0);
    playbackFormat = 11;
}

// Precondition: totalLength has been set. Example: capacity 0, need 8, totalLength 100 grows to
// 4096, which is then cut to 100, and 116 bytes are allocated with the pad.
bool STimeline::EnsureCapacity(uint32_t need)
{
    if (need <= capacity)
        return true;
    // Grow geometrically but never past what the header announced: a header may
    // claim far more than the file will ever hold.
    uint64_t grow = static_cast<uint64_t>(capacity) * 2;
    if (grow < need)
        grow = need;
    if (grow < 4096)
        grow = 4096;
    if (grow > static_cast<uint64_t>(totalLength))
        grow = static_cast<uint64_t>(totalLength);
    // Zero bytes after the data: a walk that strays past its end meets End tags and zero fields.
    uint8_t* p = static_cast<uint8_t*>(std::realloc(script, static_cast<size_t>(grow) + kScriptPad));
    if (!p)
        return false;
    std::memset(p + capacity, 0, static_cast<size_t>(grow - capacity) + kScriptPad);
    script = p;
    capacity = static_cast<uint32_t>(grow);
    return true;
}

bool STimeline::ParseHeader()
{
    // The RECT's size follows from its first 5 bits; rate and count follow it.
    if (scriptLength < 9)
        return false;
    // The RECT's field width is the top 5 bits of byte 8. With nbits 15 it takes 5 + 60 = 65 bits,
    // that is 9 bytes, so need = 8 + 9 + 4 = 21.
    uint32_t nbits = script[8] >> 3;
    uint32_t need = 8 + (5 + 4 * nbits + 7) / 8 + 4;
    // A file claiming to be shorter than its own header is an error; having too few bytes so far
    // is not, and the parse is retried on the next append.
    if (totalLength < need) {
        error = kTimelineBadHeader;
        return false;
    }
    if (scriptLength < need)
        return false;
    SBitReader r(script, 8, scriptLength);
    r.ReadRect(movieRect);
    uint32_t rate = r.GetWord();
    // The header rate is 8.8 fixed point, so shifting it by 8 gives 16.16.
    frameRate = rate ? static_cast<int32_t>(rate << 8) : kDefaultFrameRate;
    // This works out to milliseconds per frame: a rate word of 0x1800 (24.0) gives frameRate
    // 1572864 and an interval of 65536000 / 1572864 = 41.
    frameInterval = static_cast<int32_t>(65536000 / frameRate);
    frameCount = r.GetWord();
    firstFrameStart = scanPos = readPos = r.Pos();
    currentFrame = -1;
    headerParsed = true;
    return true;
}

void STimeline::CountFrames()
{
    // Once every byte has arrived, the frames are not counted and framesLoaded is set to
    // kFramesAllLoaded.
    if (scriptLength >= totalLength) {
        framesLoaded = kFramesAllLoaded;
        return;
    }
    SBitReader r(script, scanPos, scriptLength);
    uint32_t start, end;
    int code;
    // Only whole tags are counted. Starting from -1, framesLoaded ends up as the number of the
    // last complete frame, counting from 0.
    while ((code = r.ReadTagHeader(scriptLength, &start, &end)) >= 0) {
        scanPos = end;
        r.SetPos(end);
        if (code == kTagShowFrame)
            framesLoaded++;
    }
}

void STimeline::AppendMovieData(const uint8_t* data, uint32_t length)
{
    if (error)
        return;
    // The header may arrive split over several calls, so it is gathered byte by byte in
    // headerBytes.
    while (headerCount < 8 && length > 0) {
        headerBytes[headerCount++] = *data++;
        length--;
        if (headerCount < 8)
            continue;
        if (headerBytes[0] != 'F' || headerBytes[1] != 'W' || headerBytes[2] != 'S') {
            error = kTimelineBadHeader;
            return;
        }
        version = headerBytes[3];
        // Little endian: bytes 4 to 7 of 0x20 0x03 0 0 give 800.
        totalLength = headerBytes[4] | (headerBytes[5] << 8) | (headerBytes[6] << 16) |
                      (static_cast<uint32_t>(headerBytes[7]) << 24);
        if (totalLength < 8) {
            error = kTimelineBadHeader;
            return;
        }
        if (!EnsureCapacity(8)) {
            error = kTimelineNoMemory;
            return;
        }
        std::memcpy(script, headerBytes, 8);
        scriptLength = readPos = 8;
    }
    if (headerCount < 8)
        return;
    // scriptLength never exceeds totalLength, so room cannot go negative.
    uint32_t room = static_cast<uint32_t>(totalLength - scriptLength);
    if (length > room)
        length = room;  // data beyond the announced length is cut off
    if (length > 0) {
        if (!EnsureCapacity(scriptLength + length)) {
            error = kTimelineNoMemory;
            return;
        }
        std::memcpy(script + scriptLength, data, length);
        scriptLength += length;
    }
    // CountFrames runs only once the frame header has been parsed, because it starts from scanPos,
    // which ParseHeader sets.
    if (!headerParsed && !ParseHeader())
        return;
    CountFrames();
}

void STimeline::DefineCharacter(int code)
{
    // The reader stands just after the tag header and is bounded to tagEnd by ProcessTag.
    SBitReader& r = reader;
    uint16_t id = r.GetWord();
    SCharDef* ch = CreateCharacter(id);
    if (!ch)
        return;  // the first definition of an id stays
    ch->tagCode = static_cast<uint8_t>(code);
    ch->tagStart = tagStart;
    ch->tagEnd = tagEnd;
    switch (code) {
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3:
        ch->kind = kCharShape;
        r.ReadRect(ch->bounds);
        break;
    case kTagDefineMorphShape:
        ch->kind = kCharMorph;
        r.ReadRect(ch->bounds);
        r.ReadRect(ch->endBounds);
        break;
    case kTagDefineButton:
        ch->kind = kCharButton;
        break;
    case kTagDefineButton2:
        ch->kind = kCharButton;
        ch->trackAsMenu = r.GetByte();
        break;
    case kTagDefineFont: {
        ch->kind = kCharFont;
        // The first offset tells the table's size; it must lie inside the tag.
        uint32_t first = r.Left() >= 2 ? static_cast<uint32_t>(r.Base()[r.Pos()] | (r.Base()[r.Pos() + 1] << 8)) : 0;
        if (first > r.Left())
            first = r.Left();
        ch->glyphCount = static_cast<uint16_t>(first / 2);
        break;
    }
    case kTagDefineFont2: {
        ch->kind = kCharFont;
        uint8_t flags = r.GetByte();
        uint8_t more = r.GetByte();
        ch->fontFlags = static_cast<uint16_t>(flags | (more << 8));
        uint32_t nameStart = r.Pos();
        // The name is length-prefixed. nameBlockLength covers the length byte, the name and the
        // glyph count word: a 5-byte name gives 1 + 5 + 2 = 8.
        r.Skip(r.GetByte());
        ch->glyphCount = r.GetWord();
        ch->nameBlockLength = r.Pos() - nameStart;
        // Flag 0x08 selects 4-byte offsets, and the glyph count is cut to the number of entries
        // the remaining bytes could hold.
        uint32_t entry = (flags & 0x08) ? 4 : 2;
        if (static_cast<uint64_t>(ch->glyphCount) * entry > r.Left())
            ch->glyphCount = static_cast<uint16_t>(r.Left() / entry);
        break;
    }
    case kTagDefineText:
    case kTagDefineText2:
        ch->kind = kCharText;
        r.ReadRect(ch->bounds);
        break;
    case kTagDefineEditText:
        ch->kind = kCharEditText;
        r.ReadRect(ch->bounds);
        // The flags word follows; without the use-outlines bit (8) the field draws with device fonts.
        if (listener && r.Left() >= 2 && !(r.Base()[r.Pos() + 1] & 0x01))
            listener->DeviceFontsNeeded(this);
        break;
    case kTagDefineSprite:
        ch->kind = kCharSprite;
        ch->frameCount = r.GetWord();
        ch->spriteLength = r.Left();
        break;
    case kTagDefineSound: {
        ch->kind = kCharSound;
        ch->soundFormat = r.GetByte();
        ch->sampleCount = r.GetDWord();
        // The compression is the top nibble. Only 2 has a seek word; any value other than 0 to 3
        // skips to the end, which overruns the reader.
        int compression = ch->soundFormat >> 4;
        if (compression == 2)
            ch->mp3Seek = r.GetWord();
        else if (compression != 0 && compression != 1 && compression != 3)
            r.Skip(0xFFFFFFFFu);  // unknown compression: dropped below
        ch->soundLength = r.Left();
        break;
    }
    default:
        // Only the bitmap tag codes listed in ProcessTag reach this case.
        ch->kind = kCharBitmap;
        ch->bitmapAlpha = code == kTagDefineBitsJpeg3 || code == kTagDefineBitsLossless2;
        break;
    }
    // The kind's variable part begins where its fixed fields ended.
    ch->data = r.Pos();
    if (r.Overrun())
        FreeCharacter(id);  // the fixed part runs past its tag
}

// The tag's first word is the id of the character the data joins; the data is kept as body offset
// to tagEnd. The first attachment wins, and data for a character of the wrong kind is ignored.
void STimeline::AttachData(int code)
{
    uint16_t id = reader.GetWord();
    SCharDef* ch = FindCharacter(id);
    if (!ch || reader.Overrun())
        return;
    uint32_t body = reader.Pos();
    if (code == kTagDefineFontInfo) {
        if (ch->kind == kCharFont && ch->fontInfo == kNoData) {
            ch->fontInfo = body;
            ch->fontInfoEnd = tagEnd;
        }
    } else if (ch->kind == kCharButton) {
        uint32_t& slot = code == kTagDefineButtonSound ? ch->buttonSound : ch->buttonCxform;
        if (slot == kNoData) {
            slot = body;
            (code == kTagDefineButtonSound ? ch->buttonSoundEnd : ch->buttonCxformEnd) = tagEnd;
        }
    }
}

int STimeline::ProcessTag()
{
    if (error)
        return error;
    if (!script)
        return kTagIncomplete;
    if (atEnd)
        return kTagAtEnd;
    tagsRun++;
    // Each call re-reads from readPos. An incomplete tag leaves readPos unchanged, so the same tag
    // is tried again after more data arrives.
    reader.Reset(script, readPos, scriptLength);
    int code = reader.ReadTagHeader(scriptLength, &tagStart, &tagEnd);
    if (code < 0)
        return kTagIncomplete;
    tagCode = code;
    // Bounding the reader to the tag keeps every handler from reading into the next tag.
    reader.SetEnd(tagEnd);
    switch (code) {
    case kTagEnd:
        atEnd = true;
        break;
    case kTagShowFrame:
        // Frames count up from -1, so the first ShowFrame makes frame 0.
        currentFrame++;
        // A label belongs only to the frame it precedes.
        frameLabel = kNoData;
        break;
    case kTagFreeCharacter:
        FreeCharacter(reader.GetWord());
        break;
    case kTagJpegTables:
        // The first tables tag is the movie's, read or not: later ones are ignored (a broken one
        // would otherwise be set up again at every tables tag that follows, on every pass).
        if (!jpegTablesSeen) {
            jpegTablesSeen = true;
            jpegTablesPos = reader.Pos();
            jpegTablesEnd = tagEnd;
            jpegTables = new (std::nothrow) CJpegDecoder;
            if (jpegTables && !jpegTables->Setup(script, jpegTablesPos, jpegTablesEnd)) {
                delete jpegTables;
                jpegTables = nullptr;
            }
        }
        break;
    case kTagSetBackgroundColor: {
        uint32_t red = reader.GetByte(), green = reader.GetByte(), blue = reader.GetByte();
        // The same layout as ReadRgba: red in the low byte and alpha forced to 255.
        background = red | (green << 8) | (blue << 16) | 0xFF000000u;
        hasBackground = true;
        if (listener)
            listener->BackgroundTag(this, background);
        break;
    }
    case kTagSoundStreamHead:
    case kTagSoundStreamHead2:
        playbackFormat = reader.GetByte();
        streamHead = {};
        streamHead.format = reader.GetByte();
        streamHead.samplesPerBlock = reader.GetWord();
        // The latency seek word is present only for compression 2.
        streamHead.latencySeek =
            (streamHead.format >> 4) == 2 ? static_cast<int16_t>(reader.GetWord()) : int16_t(0);
        break;
    case kTagFrameLabel:
        frameLabel = reader.Pos();
        break;
    case kTagStartSound:
    case kTagSoundStreamBlock:
        // Sounds start on the sound side; while a stream plays, its feeder reads the blocks ahead.
        if (movie::STimelineSound* sound = movie::TimelineSound()) {
            // While seeking, sound tags are passed over so that skipped frames make no sound.
            if (seeking)
                break;
            if (code == kTagStartSound)
                sound->StartSoundTag(this, reader.Pos(), tagEnd);
            else if (!sound->StreamPlaying(this))
                sound->StreamBlockTag(this, tagStart);
        }
        break;
    case kTagDefineButtonSound:
    case kTagDefineButtonCxform:
    case kTagDefineFontInfo:
        AttachData(code);
        break;
    case kTagDefineShape: case kTagDefineShape2: case kTagDefineShape3:
    case kTagDefineMorphShape: case kTagDefineButton: case kTagDefineButton2:
    case kTagDefineFont: case kTagDefineFont2: case kTagDefineText: case kTagDefineText2:
    case kTagDefineEditText: case kTagDefineSprite: case kTagDefineSound:
    case kTagDefineBits: case kTagDefineBitsLossless: case kTagDefineBitsJpeg2:
    case kTagDefineBitsJpeg3: case kTagDefineBitsLossless2:
        DefineCharacter(code);
        break;
    default:
        // Placement and actions belong to the display side.
        if (listener)
            TellListener(code, reader.Pos());
        break;
    }
    // readPos moves to tagEnd whatever the handler read, so a short or overrun read never throws
    // off the walk.
    readPos = tagEnd;
    return error;
}

// Only placement, removal and DoAction tags reach the listener; any other code is dropped. A
// placement that fails to parse is not passed on.
void STimeline::TellListener(int code, uint32_t body)
{
    switch (code) {
    case kTagPlaceObject:
    case kTagPlaceObject2: {
        movie::SPlaceTag tag;
        if (movie::ReadPlaceTag(script, body, tagEnd, code == kTagPlaceObject2, &tag))
            listener->PlaceTag(this, tag);
        break;
    }
    case kTagRemoveObject:
    case kTagRemoveObject2:
        listener->RemoveTag(this, movie::ReadRemoveTag(script, body, tagEnd, code == kTagRemoveObject));
        break;
    case kTagDoAction:
        listener->ActionTag(this, body, tagEnd);
        break;
    default:
        break;
    }
}

// Only moves forward: a frame at or before currentFrame returns at once, with nothing processed.
int STimeline::RunToFrame(int frame)
{
    int r = kTagDone;
    while (currentFrame < frame && r == kTagDone)
        r = ProcessTag();
    return r;
}

int STimeline::GotoLabel(const char* label)
{
    if (!script || !headerParsed)
        return -1;
    // The index is made on first use. It reads from firstFrameStart to scriptLength whatever
    // readPos is, and a failed allocation gives -1.
    if (!frameIndex && !(frameIndex = new (std::nothrow) SFrameIndex))
        return -1;
    return frameIndex->LabelFrame(script, firstFrameStart, scriptLength, label);
}

bool STimeline::FrameStart(int frame, uint32_t* start)
{
    if (!script || !headerParsed)
        return false;
    // A failed allocation gives false, the same as a frame that has not yet arrived.
    if (!frameIndex && !(frameIndex = new (std::nothrow) SFrameIndex))
        return false;
    return frameIndex->FrameStart(script, firstFrameStart, scriptLength, frame, start);
}
