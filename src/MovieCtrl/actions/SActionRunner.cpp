// The action interpreter: runs the queued action lists as a stack machine over strings.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MovieCtrl/swf/SBitReader.h"
#include "MovieCtrl/actions/SActionHost.h"
#include "MovieCtrl/stage/Stage.h"
#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/actions/SActionNumber.h"
#include "MovieCtrl/actions/SActionPaths.h"
#include "MovieCtrl/actions/Actions.h"
#include "MovieCtrl/actions/SActionUrl.h"
#include "MovieCtrl/actions/SRandom.h"
#include "MovieCtrl/actions/SVariables.h"

namespace movie {

namespace {

// These are the tag codes Call reads from a timeline's script: a ShowFrame tag ends a frame, and a
// DoAction tag carries one action list.
const int kTagShowFrame = 1;
const int kTagDoAction = 12;

// A URL request gathered during a run and dispatched only after the run ends. All three strings
// are owned by it, post may be null, and url and window are always set.
struct SRequest {
  char* url;
  char* window;
  char* post;
  uint8_t flags;
};

// One call level: its queue (level 1 reads the stage's queue), the list in progress and its target.
struct SCallLevel {
  std::vector<SActionEntry> queue;
  size_t next = 0;
  bool running = false;
  // The list in progress: its timeline, its source script and its byte range.
  SActionEntry entry = {nullptr, nullptr, 0, 0};
  uint32_t pos = 0;
  // The number of actions still to pass over after a WaitForFrame; skipped actions still count
  // toward the run's bounds.
  int skip = 0;
  STimeline* target = nullptr;
  // When targetSet is false, the entry's timeline is the target. When it is true with a null
  // target, actions that need a target do nothing.
  bool targetSet = false;
};

// Done means the list ended or was stopped, called means a new call level was pushed, and abort
// means a run bound was passed.
enum SListResult { kListDone, kListCalled, kListAbort };

// The two bytes are read least significant first.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One call of RunActions. It holds the stack of call levels, the requests gathered so far, and
// counters for the three run bounds: actions run, string bytes, and tags run by seeks and Calls.
class SActionRun {
 public:
  explicit SActionRun(SActionHost* player)
      : p_(player), stack_(player->actionState.stack), pushedAtStart_(stack_.PushedBytes()) {}
  ~SActionRun() {
    // Requests that were never swapped out by RunActions are freed here.
    for (SRequest& r : requests_) FreeRequest(&r);
  }
  void Run();
  std::vector<SRequest>& TakeRequests() { return requests_; }
  uint32_t Counter() const { return counter_; }

 private:
  SListResult RunList(SCallLevel* level);
  // Runs one action; returns true when it pushed a call level.
  bool Execute(SCallLevel* level, int code, const uint8_t* ops, uint32_t length, uint32_t next);
  STimeline* Target(const SCallLevel* level) const {
    return level->targetSet ? level->target : level->entry.timeline;
  }
  // A timeline counts as live only while the stage can still find it.
  bool Linked(const STimeline* t) const { return t && p_->stage && p_->stage->FindTimeline(t); }
  // The object a path names from the target's object (level 0's without a target); the target's
  // own object for an empty path.
  SPlacedObject* PathObject(STimeline* target, const char* path);
  // An empty or null path gives the target itself, even when that is null. Any other path is
  // resolved from the target's object, or from level 0's object when there is no target.
  STimeline* PathTimeline(STimeline* target, const char* path);
  // The name is resolved from the entry's own timeline and not from the current target, so
  // SetTarget calls do not stack. An unknown name sets a null target, and an empty name returns to
  // the entry's timeline.
  void SetTarget(SCallLevel* level, const char* name);
  void GetUrl2(STimeline* target, int flags);
  bool Call(SCallLevel* level, STimeline* target);
  // A seek of the run, unless the run's seek work is spent; false when refused.
  bool Seek(STimeline* timeline, int32_t frame);
  bool SeekWorkLeft();
  void AddRequest(char* url, char* window, char* post, uint8_t flags);
  void FreeRequest(SRequest* r) {
    FreeStr(r->url);
    FreeStr(r->window);
    FreeStr(r->post);
    r->url = r->window = r->post = nullptr;
  }
  void PushBool(bool v) { stack_.PushString(v ? "1" : "0"); }
  int32_t PopInt() { return NumberToInt(TruncateNumber(stack_.PopNumber())); }

  SActionHost* p_;
  SActionStack& stack_;
  std::vector<SCallLevel> levels_;
  std::vector<SRequest> requests_;
  uint32_t counter_ = 0;
  uint32_t removals_ = 0;
  uint64_t pushedAtStart_;
  uint64_t operandBytes_ = 0;
  uint32_t seekTags_ = 0;
};

void SActionRun::AddRequest(char* url, char* window, char* post, uint8_t flags) {
  // AddRequest takes ownership of all three strings. Past the per-run cap, or when url or window
  // is missing, the strings are freed and nothing is queued.
  if (static_cast<int>(requests_.size()) >= kMaxRequestsPerRun || !url || !window) {
    FreeStr(url);
    FreeStr(window);
    FreeStr(post);
    return;
  }
  requests_.push_back(SRequest{url, window, post, flags});
}

SPlacedObject* SActionRun::PathObject(STimeline* target, const char* path) {
  STimeline* t = PathTimeline(target, path);
  return t ? ObjectOfTimeline(p_, t) : nullptr;
}

STimeline* SActionRun::PathTimeline(STimeline* target, const char* path) {
  if (path && *path) {
    SPlacedObject* start = target ? ObjectOfTimeline(p_, target) : LevelObject(p_, 0);
    if (!start) return nullptr;
    return FindTarget(p_, start, path);
  }
  return target;
}

void SActionRun::SetTarget(SCallLevel* level, const char* name) {
  if (name && *name) {
    level->targetSet = true;
    SPlacedObject* own = ObjectOfTimeline(p_, level->entry.timeline);
    level->target = own ? FindTarget(p_, own, name) : nullptr;
  } else {
    level->targetSet = false;
    level->target = nullptr;
  }
}

// The first call level reads the stage's action queue, and each deeper level reads the frame lists
// its Call gathered. A level is popped once its queue is empty, and the caller then goes on after
// its Call.
void SActionRun::Run() {
  levels_.reserve(8);
  levels_.emplace_back();
  // A snapshot of the removal count, so RunList can tell when an action has taken a timeline off
  // the stage.
  removals_ = p_->stage->timelineRemovals;
  while (!levels_.empty()) {
    SCallLevel* level = &levels_.back();
    if (!level->running) {
      SActionEntry e;
      bool have;
      if (levels_.size() == 1) {
        have = ActionQueuePop(&p_->stage->actions, &e);
      } else {
        have = level->next < level->queue.size();
        if (have) e = level->queue[level->next++];
      }
      if (!have) {
        // The caller keeps its target and goes on after its Call.
        levels_.pop_back();
        continue;
      }
      // Entries whose timeline or source has left the stage are dropped, and the loop takes the
      // next entry.
      if (!e.timeline || !Linked(e.timeline) || !Linked(e.source)) continue;
      level->entry = e;
      level->pos = e.start;
      level->skip = 0;
      level->target = nullptr;
      level->targetSet = false;
      level->running = true;
    }
    SListResult r = RunList(level);
    if (r == kListAbort) break;
    // An index is used rather than the level pointer because RunList may have grown levels_. After
    // a kListCalled result the caller stays running and goes on once the callee is popped.
    if (r == kListDone) levels_[levels_.size() - 1].running = false;
  }
}

// Each pass decodes one action. Codes below 0x80 are one byte long; codes of 0x80 and above are
// followed by a 16-bit operand length. For example 99 02 00 xx yy at pos has a length of 2,
// operands at pos+3 and the next action at pos+5.
SListResult SActionRun::RunList(SCallLevel* level) {
  for (;;) {
    // A timeline taken off the stage by the last action takes its lists and target with it.
    if (p_->stage->timelineRemovals != removals_) {
      removals_ = p_->stage->timelineRemovals;
      for (SCallLevel& l : levels_) {
        // Every level whose list comes from a removed timeline stops, and set targets that were
        // removed become null, so no later action touches them.
        if (l.running && (!Linked(l.entry.timeline) || !Linked(l.entry.source))) l.running = false;
        if (l.targetSet && l.target && !Linked(l.target)) l.target = nullptr;
      }
      if (!level->running) return kListDone;
    }
    const STimeline* source = level->entry.source;
    uint32_t end = level->entry.end;
    // A missing script or a range past the script's end is clamped to the script's length.
    if (!source->script || end > source->scriptLength) end = source->scriptLength;
    uint32_t pos = level->pos;
    if (pos >= end) return kListDone;
    const uint8_t* script = source->script;
    int code = script[pos];
    // A zero code ends the list.
    if (code == 0) return kListDone;
    uint32_t next = pos + 1, length = 0;
    const uint8_t* ops = script + next;
    if (code >= 0x80) {
      // Fewer than 3 bytes cannot hold both the code and the operand length.
      if (end - pos < 3) return kListDone;
      length = ReadU16(script + pos + 1);
      if (length > end - pos - 3) return kListDone;  // operands past the list's end
      ops = script + pos + 3;
      next = pos + 3 + length;
    }
    level->pos = next;
    bool called = false;
    if (level->skip > 0) {
      level->skip--;
    } else {
      called = Execute(level, code, ops, length, next);
      // Execute may have grown the level list: the level pointer is stale now.
    }
    // Every action, skipped or run, counts toward the action bound. The string bound adds operand
    // bytes to the bytes pushed this run, and passing either bound stops every later run too
    // through actionAbort.
    if (++counter_ > kMaxActionsPerRun) {
      Trace("Too many actions in one run: actions stopped\n");
      p_->actionAbort = true;
      return kListAbort;
    }
    operandBytes_ += length;
    if (stack_.PushedBytes() - pushedAtStart_ + operandBytes_ > kMaxStringWorkPerRun) {
      Trace("Too much string work in one run: actions stopped\n");
      p_->actionAbort = true;
      return kListAbort;
    }
    if (called) return kListCalled;
    // A Branch outside the list, or a removal, may have stopped this level.
    if (!level->running) return kListDone;
  }
}

// A jump to a position outside the list ends the list.
void Branch(SCallLevel* level, uint32_t next, int16_t offset) {
  int64_t to = static_cast<int64_t>(next) + offset;
  if (to < level->entry.start || to >= level->entry.end)
    level->running = false;
  else
    level->pos = static_cast<uint32_t>(to);
}

// A NUL-terminated string inside operands (cut at their end); the position after it.
char* OperandString(const uint8_t* ops, uint32_t length, uint32_t* at) {
  uint32_t start = *at, i = start;
  while (i < length && ops[i]) i++;
  char* s = CreateStrN(reinterpret_cast<const char*>(ops + start), static_cast<int32_t>(i - start));
  *at = i < length ? i + 1 : length;
  return s;
}

bool SActionRun::Execute(SCallLevel* level, int code, const uint8_t* ops, uint32_t length, uint32_t next) {
  STimeline* target = Target(level);
  SActionHost* p = p_;
  switch (code) {
    case 0x04:  // NextFrame
      if (target) Seek(target, target->currentFrame + 1);
      break;
    case 0x05:  // PrevFrame
      if (target) Seek(target, target->currentFrame - 1);
      break;
    case 0x06:  // Play
      if (target) p->ActionSetPlaying(target);
      break;
    case 0x07:  // Stop
      if (target) p->ActionStopPlaying(target);
      break;
    case 0x08:  // ToggleQuality
      p->ActionToggleQuality();
      break;
    case 0x09:  // StopSounds
      p->ActionStopSounds();
      break;
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: {
      // b is popped first, so a is the value pushed earlier. A divisor of zero or NaN pushes the
      // text "#ERROR#" instead of a number.
      double b = stack_.PopNumber(), a = stack_.PopNumber();
      if (code == 0x0A) stack_.PushNumber(a + b);
      else if (code == 0x0B) stack_.PushNumber(a - b);
      else if (code == 0x0C) stack_.PushNumber(a * b);
      else if (b == 0 || std::isnan(b)) stack_.PushString("#ERROR#");
      else stack_.PushNumber(a / b);
      break;
    }
    case 0x0E: {  // Equals
      double b = stack_.PopNumber(), a = stack_.PopNumber();
      // Equals is true when neither value is less nor greater, so NaN compared with anything is
      // true. Less is !(a >= b), which is also true when NaN is involved.
      PushBool(!(a < b || a > b));
      break;
    }
    case 0x0F: {  // Less
      double b = stack_.PopNumber(), a = stack_.PopNumber();
      PushBool(!(a >= b));
      break;
    }
    case 0x10: case 0x11: {  // And, Or
      // Both values are cut to integers first, so 0.5 counts as false.
      int32_t b = PopInt(), a = PopInt();
      PushBool(code == 0x10 ? (a != 0 && b != 0) : (a != 0 || b != 0));
      break;
    }
    case 0x12:  // Not
      PushBool(stack_.PopNumber() == 0);
      break;
    case 0x13: case 0x29: {  // StringEquals, StringLess
      char* b = stack_.PopString();
      char* a = stack_.PopString();
      // Null strings compare as empty, and the comparison is bytewise.
      int c = std::strcmp(a ? a : "", b ? b : "");
      PushBool(code == 0x13 ? c == 0 : c < 0);
      FreeStr(a);
      FreeStr(b);
      break;
    }
    case 0x14: case 0x31: {  // StringLength
      char* s = stack_.PopString();
      stack_.PushNumber(s ? static_cast<double>(std::strlen(s)) : 0);
      FreeStr(s);
      break;
    }
    case 0x15: case 0x35: {  // StringExtract
      // The index counts from 1 and is clamped into the string; a negative count, or one that runs
      // past the end, takes the rest. For example "hello" with index 2 and count 3 gives "ell".
      int64_t count = PopInt();
      int64_t index = static_cast<int64_t>(PopInt()) - 1;
      char* s = stack_.PopString();
      int64_t len = s ? static_cast<int64_t>(std::strlen(s)) : 0;
      if (index < 0) index = 0;
      if (index > len) index = len;
      if (count < 0 || index + count > len) count = len - index;
      stack_.PushOwned(CreateStrN(s ? s + index : "", static_cast<int32_t>(count)));
      FreeStr(s);
      break;
    }
    case 0x17:  // Pop
    case 0x26:  // Trace
      FreeStr(stack_.PopString());
      break;
    case 0x18:  // ToInteger
      stack_.PushNumber(PopInt());
      break;
    case 0x1C: {  // GetVariable
      char* name = stack_.PopString();
      char* value = GetVariable(p, target, name);
      // A variable that is missing pushes the empty string.
      stack_.PushOwned(value ? value : CreateStr(""));
      FreeStr(name);
      break;
    }
    case 0x1D: {  // SetVariable
      char* value = stack_.PopString();
      char* name = stack_.PopString();
      SetVariablePath(p, target, name, value, 1);
      FreeStr(name);
      FreeStr(value);
      break;
    }
    case 0x20: {  // SetTarget2
      char* s = stack_.PopString();
      SetTarget(level, s);
      FreeStr(s);
      break;
    }
    case 0x21: {  // StringAdd
      char* b = stack_.PopString();
      char* a = stack_.PopString();
      size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
      // Past the longest allowed string, a is kept first, cut if it is too long itself, and b
      // fills only what is left.
      if (la + lb > static_cast<size_t>(kMaxStringLength)) {
        TraceRefused(&p->actionState.refusedLength, "a string added beyond the longest string was cut");
        if (la > static_cast<size_t>(kMaxStringLength)) la = kMaxStringLength;
        lb = kMaxStringLength - la;
      }
      SGrowString s;
      s.AppendBytes(a, static_cast<int32_t>(la));
      s.AppendBytes(b, static_cast<int32_t>(lb));
      stack_.PushOwned(s.Release());
      FreeStr(a);
      FreeStr(b);
      break;
    }
    case 0x22: {  // GetProperty
      int32_t index = PopInt();
      char* path = stack_.PopString();
      STimeline* t = PathTimeline(target, path);
      stack_.PushOwned(t ? GetPropertyString(p, t, index) : CreateStr(""));
      FreeStr(path);
      break;
    }
    case 0x23: {  // SetProperty
      char* value = stack_.PopString();
      int32_t index = PopInt();
      char* path = stack_.PopString();
      STimeline* t = PathTimeline(target, path);
      if (t) SetPropertyString(p, t, index, value);
      FreeStr(path);
      FreeStr(value);
      break;
    }
    case 0x24: {  // CloneSprite
      int32_t depth = PopInt();
      char* name = stack_.PopString();
      char* path = stack_.PopString();
      // Depths outside 0..65535 are refused. Only a sprite that is not a level root is cloned.
      if (depth >= 0 && depth <= 0xFFFF) {
        SPlacedObject* source = PathObject(target, path);
        if (source && IsSpriteKind(source) && !IsLevelRoot(p, source))
          p->stage->CloneSprite(source, name, depth);
      }
      FreeStr(path);
      FreeStr(name);
      break;
    }
    case 0x25: {  // RemoveSprite
      char* path = stack_.PopString();
      SPlacedObject* o = PathObject(target, path);
      // Only objects at kCloneDepth or deeper are removed, and a level root never is.
      if (o && !IsLevelRoot(p, o) && o->depth >= kCloneDepth) p->stage->ReloadSprite(o, 0);
      FreeStr(path);
      break;
    }
    case 0x27: {  // StartDrag
      char* path = stack_.PopString();
      // The pop order is path, lock, constrain, and then only when constrain is 1 the four bounds
      // y2, x2, y1, x1.
      int32_t lockCenter = PopInt();
      int32_t constrain = PopInt();
      int32_t y2 = 0, x2 = 0, y1 = 0, x1 = 0;
      if (constrain == 1) {
        y2 = PopInt();
        x2 = PopInt();
        y1 = PopInt();
        x1 = PopInt();
      }
      SPlacedObject* o = PathObject(target, path);
      if (o) {
        auto tw = [](int32_t v) {
          return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t{v} * 20)));
        };
        // The bounds are given in pixels; they become twips clamped to int32 and are sorted, so
        // the corners can be given in either order.
        SRect box = {std::min(tw(x1), tw(x2)), std::max(tw(x1), tw(x2)), std::min(tw(y1), tw(y2)),
                     std::max(tw(y1), tw(y2))};
        p->ActionStartDrag(o, lockCenter == 1, constrain == 1 ? &box : nullptr);
      }
      FreeStr(path);
      break;
    }
    case 0x28:  // EndDrag
      if (p->ActionDragging()) p->ActionStopDrag();
      break;
    case 0x30:  // RandomNumber
      stack_.PushNumber(RandomNumber(PopInt(), p->ActionClock()));
      break;
    case 0x32: case 0x36: {  // CharToAscii
      char* s = stack_.PopString();
      // The first byte is read unsigned, and an empty string gives 0.
      stack_.PushNumber(s ? static_cast<unsigned char>(s[0]) : 0);
      FreeStr(s);
      break;
    }
    case 0x33: case 0x37: {  // AsciiToChar
      int32_t v = PopInt();
      char c[3] = {0, 0, 0};
      // Code 0x37 with a value of 256 or more gives two bytes, high then low: 0x4142 gives "AB".
      // Otherwise only the low byte is kept, so 0 pushes the empty string.
      if (code == 0x37 && v >= 256) {
        c[0] = static_cast<char>((v >> 8) & 255);
        c[1] = static_cast<char>(v & 255);
      } else {
        c[0] = static_cast<char>(v & 255);
      }
      stack_.PushString(c);
      break;
    }
    case 0x34:  // GetTime
      stack_.PushNumber(static_cast<double>(p->ActionTime()));
      break;
    case 0x81:  // GotoFrame
      // The operand frame is already 0-based and goes to Seek as it stands.
      if (target && length >= 2) Seek(target, ReadU16(ops));
      break;
    case 0x83: {  // GetURL
      uint32_t at = 0;
      char* url = OperandString(ops, length, &at);
      char* window = OperandString(ops, length, &at);
      if (url && std::strlen(url) > static_cast<size_t>(kMaxUrlBytes)) {
        TraceRefused(&p->actionState.refusedUrls, "a request with a URL over its bound");
        FreeStr(url);
        url = nullptr;
      }
      AddRequest(url, window, nullptr, 0);
      break;
    }
    case 0x8A:  // WaitForFrame
      if (target && length >= 3) {
        // Sprites count as fully loaded, so only a level timeline can make the next ops[2] actions
        // be skipped.
        int loaded = p->ActionIsLevel(target) ? target->framesLoaded : kFramesAllLoaded;
        if (loaded < ReadU16(ops)) level->skip = ops[2];
      }
      break;
    case 0x8B: {  // SetTarget
      uint32_t at = 0;
      char* name = OperandString(ops, length, &at);
      SetTarget(level, name);
      FreeStr(name);
      break;
    }
    case 0x8C: {  // GoToLabel
      uint32_t at = 0;
      char* name = OperandString(ops, length, &at);
      if (target && name) {
        int frame = target->GotoLabel(name);
        if (frame >= 0) Seek(target, frame);
      }
      FreeStr(name);
      break;
    }
    case 0x8D: {  // WaitForFrame2
      int skip = length >= 1 ? ops[0] : 0;
      char* frame = stack_.PopString();
      int32_t n;
      STimeline* t = ResolveFrameRef(p, frame, target, &n);
      if (t) {
        // n is 0-based, so "3" waits while fewer than 2 frames have loaded; only a level target
        // can wait.
        if (p->ActionIsLevel(t) && t->framesLoaded < n) level->skip = skip;
      }
      FreeStr(frame);
      break;
    }
    case 0x96:  // Push
      if (length >= 1) {
        // Type 0 pushes a string and type 1 a little-endian float; any other type, or operands
        // that are too short, push nothing.
        if (ops[0] == 0) {
          uint32_t at = 1;
          stack_.PushOwned(OperandString(ops, length, &at));
        } else if (ops[0] == 1 && length >= 5) {
          uint32_t bits = static_cast<uint32_t>(ops[1] | ops[2] << 8 | ops[3] << 16) | static_cast<uint32_t>(ops[4]) << 24;
          float f;
          std::memcpy(&f, &bits, sizeof f);
          stack_.PushNumber(f);
        }
      }
      break;
    case 0x99:  // Jump
      if (length >= 2) Branch(level, next, static_cast<int16_t>(ReadU16(ops)));
      break;
    case 0x9A:  // GetURL2
      GetUrl2(target, length >= 1 ? ops[0] : 0);
      break;
    case 0x9D: {  // If
      double c = stack_.PopNumber();
      // NaN counts as false, so no branch is taken.
      if (length >= 2 && c != 0 && !std::isnan(c)) Branch(level, next, static_cast<int16_t>(ReadU16(ops)));
      break;
    }
    case 0x9E:  // Call
      return Call(level, target);
    case 0x9F: {  // GotoFrame2
      int play = length >= 1 ? ops[0] : 0;
      char* frame = stack_.PopString();
      int32_t n;
      STimeline* t = ResolveFrameRef(p, frame, target, &n);
      // The playing state is set only when Seek accepted the seek.
      if (t && Seek(t, n) && play) p->ActionSetPlaying(t);
      FreeStr(frame);
      break;
    }
    default:
      break;  // unknown codes are skipped
  }
  return false;
}

// The flags hold a sprite-target bit and a variables bit, and the bits left over select the
// method. With the sprite bit set, a level name stays a level load, "/" becomes _level0 or the
// level's path, and any other window becomes the computed path of the named sprite. A missing
// sprite drops the request.
void SActionRun::GetUrl2(STimeline* target, int flags) {
  char* window = stack_.PopString();
  char* url = stack_.PopString();
  if (static_cast<int>(requests_.size()) >= kMaxRequestsPerRun || !url || std::strlen(url) > static_cast<size_t>(kMaxUrlBytes)) {
    if (url && std::strlen(url) > static_cast<size_t>(kMaxUrlBytes))
      TraceRefused(&p_->actionState.refusedUrls, "a request with a URL over its bound");
    FreeStr(window);
    FreeStr(url);
    return;
  }
  uint8_t f = static_cast<uint8_t>(flags);
  int method = flags & ~(kRequestSpriteTarget | kRequestVariables) & 0xFF;
  if (f & kRequestSpriteTarget) {
    STimeline* sprite = window && *window ? PathTimeline(target, window) : target;
    SPlacedObject* spriteObject = sprite ? ObjectOfTimeline(p_, sprite) : nullptr;
    const char* slash = window ? std::strchr(window, '/') : nullptr;
    // "_level1" and "_level1/" are level loads, while "_level1/a" is not.
    if (window && LevelFromTarget(window) >= 0 && (!slash || !slash[1])) {
      f &= ~kRequestSpriteTarget;  // a level load
    } else if (window && std::strcmp(window, "/") == 0) {
      f &= ~kRequestSpriteTarget;
      FreeStr(window);
      window = !spriteObject || LevelOfObject(p_, spriteObject) == 0 ? CreateStr("_level0")
                                                                      : ComputeTargetPath(p_, spriteObject);
    } else if (!spriteObject) {
      FreeStr(window);
      FreeStr(url);
      return;
    } else {
      FreeStr(window);
      window = ComputeTargetPath(p_, spriteObject);
      const char* s = window ? std::strchr(window, '/') : nullptr;
      if (window && std::strcmp(window, "/") == 0) {
        FreeStr(window);
        window = CreateStr("_level0");
        f &= ~kRequestSpriteTarget;
      } else if (window && LevelFromTarget(window) >= 0 && (!s || !s[1])) {
        f &= ~kRequestSpriteTarget;
      }
    }
  }
  char* post = nullptr;
  if (method == kRequestGet) {
    if (target && HasVariables(target)) {
      SGrowString u;
      u.AppendString(url);
      if (HasUrlScheme(url)) u.AppendChar('/');
      u.AppendChar('?');
      bool whole = u.length <= kMaxUrlBytes && EncodeVariables(target, &u, kMaxUrlBytes);
      operandBytes_ += static_cast<uint64_t>(u.length);  // the encoding is string work of the run
      FreeStr(url);
      url = whole ? u.Release() : nullptr;
    }
  } else if (method == kRequestPost) {
    SGrowString data;
    // POST with no target sends empty data, and variables over kMaxPostBytes drop the request.
    bool whole = !target || EncodeVariables(target, &data, kMaxPostBytes);
    operandBytes_ += static_cast<uint64_t>(data.length);
    if (whole) {
      post = data.Release();
    } else {
      FreeStr(url);
      url = nullptr;
    }
  }
  if (!url) TraceRefused(&p_->actionState.refusedUrls, "a request whose variables go over its bound");
  AddRequest(url, window, post, f);
}

// The frame text is resolved like GotoFrame2. Only the DoAction tags of that frame are gathered,
// and none of the frame's other tags are run. Each tag read counts as seek work, and the depth is
// capped at kMaxCallLevels.
bool SActionRun::Call(SCallLevel* level, STimeline* target) {
  char* frameText = stack_.PopString();
  int32_t frame;
  STimeline* t = static_cast<int>(levels_.size()) >= kMaxCallLevels ? nullptr
                                                                     : ResolveFrameRef(p_, frameText, target, &frame);
  FreeStr(frameText);
  uint32_t from;
  if (!t || !t->script || !t->headerParsed || !SeekWorkLeft() || !t->FrameStart(frame, &from)) return false;
  // The DoAction tags of the frame, from the timeline's own script.
  SCallLevel called;
  SBitReader r(t->script, from, t->scriptLength);
  uint32_t start, end;
  int code;
  while ((code = r.ReadTagHeader(t->scriptLength, &start, &end)) > 0 && code != kTagShowFrame) {
    // The called lists run from t's own script, both as timeline and source, and each covers that
    // tag's body.
    if (code == kTagDoAction) called.queue.push_back(SActionEntry{t, t, r.Pos(), end});
    seekTags_++;
    r.SetPos(end);
  }
  (void)level;  // the caller's position already stands after its Call
  // The push moves levels_, so RunList returns kListCalled at once without touching its level
  // pointer again.
  levels_.push_back(std::move(called));
  return true;
}

bool SActionRun::SeekWorkLeft() {
  // Once the tags run by seeks and Calls reach the bound, every later seek and Call in the run is
  // refused.
  if (seekTags_ < kMaxSeekTagsPerRun) return true;
  TraceRefused(&p_->actionState.refusedSeeks, "a seek or Call beyond the run's seek work");
  return false;
}

bool SActionRun::Seek(STimeline* timeline, int32_t frame) {
  if (!SeekWorkLeft()) return false;
  // A seek costs as many tags as the timeline's tagsRun counter grows across it.
  uint32_t before = timeline->tagsRun;
  p_->ActionGotoFrame(timeline, frame);
  // The seek leaves the timeline where it was: it is not taken off the stage by its own seek.
  seekTags_ += timeline->tagsRun - before;
  return true;
}

}  // namespace

void RunActions(SActionHost* player) {
  SStage* stage = player->stage;
  if (!player->movieStarted || !stage) return;
  // After an abort every later call only empties the stage's queue, so no queued action runs
  // again.
  if (player->actionAbort) {
    SActionEntry e;
    while (ActionQueuePop(&stage->actions, &e)) {
    }
    return;
  }
  // The lock keeps a nested call from running actions while a run is in progress.
  if (player->lock) return;
  player->lock++;
  CountVariableBytes(player);
  std::vector<SRequest> requests;
  {
    SActionRun run(player);
    run.Run();
    // The requests are moved out, so the destructor of run does not free them.
    requests.swap(run.TakeRequests());
    player->actionState.lastRunActions = run.Counter();
  }
  player->lock--;
  player->actionState.runs++;
  // Requests are dispatched only after the lock is released and the run has ended, in the order
  // they were gathered, and each string is freed afterward.
  for (SRequest& r : requests) {
    if (r.url && r.window) DispatchRequest(player, r.url, r.window, r.post, r.flags);
    FreeStr(r.url);
    FreeStr(r.window);
    FreeStr(r.post);
  }
}

}  // namespace movie
