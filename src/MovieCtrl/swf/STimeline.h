// Timeline of one movie stream: collects the file as it arrives, checks the
// header, counts complete frames, runs the tag stream frame by frame and keeps
// the character dictionary that the definition tags fill.
#pragma once
#include "MovieCtrl/swf/SBitReader.h"
#include "MovieCtrl/swf/SCharDef.h"
#include "MovieCtrl/swf/STagCode.h"

#include <cstdint>
#include <string>

class CJpegDecoder;
class SFrameIndex;
namespace movie {
class STagListener;
// One variable of a timeline: made, read and written by the action code (malloc'ed name and
// value); freed with the timeline's script.
struct SVariable {
    SVariable* next;
    char* name;
    char* value;  // null: no value
    SVariable* nextInBucket;  // the name index's chain
    uint32_t hash;            // of the name, case folded
};
}  // namespace movie

enum {
    kTimelineOk = 0,
    kTimelineBadHeader = -1,
    kTimelineNoMemory = -2,
};

// ProcessTag results besides the error code.
enum {
    kTagDone = 0,
    kTagIncomplete = 1,
    kTagAtEnd = 2,
};

constexpr int kFramesAllLoaded = 16000;

struct SSoundStreamHead {
    uint8_t format;
    uint16_t samplesPerBlock;
    int16_t latencySeek;  // signed, as the stream format defines it
};

// Sound playback record (SOUNDINFO): sync flags, in and out points, loops and
// at most 8 envelope points (extra points are consumed and dropped).
struct SSoundInfo {
    uint8_t flags;
    uint32_t inPoint;
    uint32_t outPoint;
    uint16_t loops;
    uint8_t envelopeCount;
    struct {
        uint32_t mark44;
        uint16_t level0;
        uint16_t level1;
    } envelope[8];
};
void ReadSoundInfo(SBitReader& r, SSoundInfo* out);

// Bytes of decoded pictures one movie's bitmaps may hold together: one picture of the largest size
// (8192 x 8192 pixels of 32 bits). The installer's movies hold under 1 MiB.
constexpr uint64_t kMaxBitmapBytes = 1ull << 28;

class STimeline {
public:
    STimeline();
    ~STimeline();
    STimeline(const STimeline&) = delete;
    STimeline& operator=(const STimeline&) = delete;

    void AppendMovieData(const uint8_t* data, uint32_t length);
    int ProcessTag();
    int RunToFrame(int frame);
    // Frame number of a FrameLabel (case-insensitive), -1 when none.
    int GotoLabel(const char* label);
    // Where the frame's tags begin in the script; false when it has not arrived.
    bool FrameStart(int frame, uint32_t* start);
    // Asks the host to abort a pending stream (never while destroying), frees
    // the dictionary and the script and resets the intake state.
    void ClearScript();
    void FreeScriptData();
    void FreeVariables();

    SCharDef* CreateCharacter(uint16_t id);
    SCharDef* FindCharacter(uint16_t id) const;
    void FreeCharacter(uint16_t id);

    // Host hook for aborting the pending stream; null for none.
    void (*abortStream)(void* stream, void* context) = nullptr;
    void* abortContext = nullptr;
    void* pendingStream = nullptr;
    // The URL the movie was loaded from ("" for none).
    std::string url;

    // Intake state.
    uint8_t* script = nullptr;
    uint32_t scriptLength = 0;
    uint32_t capacity = 0;
    int64_t totalLength = -1;
    uint8_t headerBytes[8] = {};
    int headerCount = 0;
    bool headerParsed = false;
    int error = 0;
    uint32_t version = 0;
    int32_t movieRect[4] = {0, 1440, 0, 1440};
    int32_t frameRate = 0;      // 16.16 frames per second
    int32_t frameInterval = 0;  // ms
    int frameCount = 0;
    int framesLoaded = -1;
    uint32_t firstFrameStart = 0;
    uint32_t scanPos = 0;

    // Tag reading.
    uint32_t readPos = 0;
    uint32_t tagStart = 0;
    uint32_t tagEnd = 0x20000000;
    int tagCode = -1;
    bool atEnd = false;
    bool seeking = false;
    int currentFrame = -1;
    uint32_t frameLabel = kNoData;  // offset of the current frame's label
    uint32_t background = 0;        // packed: red low byte, then green, blue, alpha
    bool hasBackground = false;
    SSoundStreamHead streamHead = {};
    uint8_t playbackFormat = 11;  // SoundStreamHead's first byte; 11 until one is read
    CJpegDecoder* jpegTables = nullptr;
    bool jpegTablesSeen = false;  // this pass has met its JPEGTables tag
    // Bytes of decoded pictures the bitmap characters hold, and the most they may hold: a picture
    // beyond is not decoded and draws as a missing bitmap.
    uint64_t bitmapBytes = 0;
    uint64_t bitmapBudget = kMaxBitmapBytes;
    uint32_t bitmapsRefused = 0;
    uint32_t jpegTablesPos = 0;  // the JPEGTables tag's body, read again after a broken image
    uint32_t jpegTablesEnd = 0;
    // The display side (the stage) receives the placement, action and background tags as
    // typed records.
    movie::STagListener* listener = nullptr;

    static constexpr int kBuckets = 128;
    SCharDef* dictionary[kBuckets] = {};
    // The timeline whose dictionary names this one's characters: the defining level's for a
    // sprite (set by the stage when it links the sprite), null for a level's own.
    STimeline* dictionaryTimeline = nullptr;
    const STimeline* Dictionary() const { return dictionaryTimeline ? dictionaryTimeline : this; }

    // The timeline's variables (kept by the action code), in the order they were made.
    movie::SVariable* variables = nullptr;
    movie::SVariable* variablesTail = nullptr;
    // Their name index (a power of two of chains) and what they hold: the bytes of names, values
    // and records.
    movie::SVariable** variableBuckets = nullptr;
    uint32_t variableBucketCount = 0;
    uint32_t variableCount = 0;
    int64_t variableBytes = 0;
    // Sprites: stopped by a script (levels keep their playing state in the player).
    bool stopped = false;

    // Tags run so far (seeks are paid for by the tags they run).
    uint32_t tagsRun = 0;

private:
    SFrameIndex* frameIndex = nullptr;  // made at the first question
    SBitReader reader;  // the tag being run; definitions keep their own offsets
    bool EnsureCapacity(uint32_t need);
    bool ParseHeader();
    void CountFrames();
    void DefineCharacter(int code);
    void AttachData(int code);
    void TellListener(int code, uint32_t body);
    bool m_destroying = false;
};
