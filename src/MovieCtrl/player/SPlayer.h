#pragma once
// The movie player: owns the level-0 timeline, the stage, the off-screen bits and the state of
// view and timing; drives frames on the host's timer and answers the control commands. The
// platform is reached only through the abstract host operations below, which a host (the Windows
// control, the test host) fills in.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "MovieCtrl/raster/CBitBuffer.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/player/SPlayerHost.h"
#include "MovieCtrl/geom/SRect.h"
#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/actions/Actions.h"
#include "MovieCtrl/text/Text.h"

namespace movie {

class SStage;
struct SPlacedObject;

// Frame rate used when a timeline has none (12 frames per second).
const int32_t kDefaultFrameIntervalMs = 83;
const int32_t kCaretBlinkMs = 400;
// "$version" as movies read it.
extern const char kPlayerPlatform[];
extern const char kPlayerVersion[];

// A level (level 0 is the main movie) and the frame state of its timeline.
struct SLevel {
  STimeline* timeline;
  uint16_t number;
  bool playing;
  bool loop;
  SPlacedObject* object;  // the level's root object on the stage, null until its first frame
  int fpsFrames;          // frames since the last rate trace (level 0)
  uint32_t fpsStart;
  SLevel* next;
};

class SPlayer : public SActionHost {
 public:
  SPlayer();
  virtual ~SPlayer();
  SPlayer(const SPlayer&) = delete;
  SPlayer& operator=(const SPlayer&) = delete;

  // ---- Host operations -----------------------------------------------------------------------
  // Starts the frame and caret timers; 1 when started, 0 when not (a host starts them only once
  // the movie has started).
  virtual int StartTimers(int32_t frameMs, int32_t caretMs) = 0;
  virtual void StopTimers() = 0;
  virtual void InvalidateWindow() = 0;
  // Client area in pixels (0, width, 0, height); all zero without a window.
  virtual void GetWindowClientRect(SRect* out) = 0;
  virtual void ResizeToMovie(int32_t width, int32_t height) = 0;
  virtual void HostGetURLPost(const char* url, const char* window, uint32_t length, const uint8_t* data,
                              SLoadRequest* request) = 0;
  // Loads what the URL names through StreamInNew / StreamInWrite / StreamInDestroy.
  virtual void HostGetURL(const char* url, const char* window, SLoadRequest* request) = 0;
  // Refuses further data of the stream (its timeline becomes null); returns the record.
  virtual SStreamRecord* HostAbortStream(SStreamRecord* stream) = 0;
  virtual void HostCommand(const char* command, const char* args) = 0;
  virtual void UpdateHostState(const SHostState& state) = 0;
  virtual int UpdateCursor() = 0;
  // Platform services the engine needs besides: a millisecond clock (any base; the player masks
  // it to 31 bits), bits of the client's size and format, and the copy of bits to the window.
  virtual uint32_t HostTime() = 0;
  virtual bool CreateHostBits(CBitBuffer* bits, const SRect& client) = 0;
  // Copies the pixels of the rectangle (xmin, xmax, ymin, ymax) from the bits to the same place.
  virtual void BltBits(const SRect& pixels) = 0;
  // Copies several rectangles of one drawing pass (a host may share the set-up between them).
  virtual void BltRects(const SRect* rects, int count) {
    for (int i = 0; i < count; i++) BltBits(rects[i]);
  }
  // Paints the whole client area white (no bits could be made).
  virtual void BltWhite() = 0;

  // ---- Streams (called by the host) ---------------------------------------------------------
  void StreamInNew(SStreamRecord* stream, const char* url, SLoadRequest* request);
  int StreamInWrite(SStreamRecord* stream, const uint8_t* data, uint32_t length);
  void StreamInDestroy(SStreamRecord* stream);

  // ---- Levels -------------------------------------------------------------------------------
  SLevel* FindLevel(int level);
  SLevel* LevelOf(const STimeline* timeline);
  STimeline* CreateLevel(int level, bool keepContents);
  void RemoveLevel(int level);
  STimeline* LoadMovieIntoSprite(STimeline* sprite);
  void FreeLevels();
  void ResetMovie();
  void SetVersionVariable(STimeline* timeline);

  // ---- Frames -------------------------------------------------------------------------------
  void FinishMovieData(STimeline* timeline);
  int DrawFrame(STimeline* timeline, int frame, bool rebuild);
  void AdvanceFrame(STimeline* timeline);
  void SetPlaying(STimeline* timeline, bool rewindAtEnd);
  void StopPlaying(STimeline* timeline);
  void GotoFrame(STimeline* timeline, int frame);
  bool IsPlaying(const STimeline* timeline);
  void GotoFrameAndDraw(int frame);
  void AdvanceFrames(bool fromTimer);
  // Every timeline the stage runs, in list order (the levels when there is no stage).
  void StageTimelineList(std::vector<STimeline*>* out);
  void StartPlayerTimers();
  void StopPlayerTimers();
  // Runs the queued action lists (frame actions, button actions) and then their URL requests.
  void RunActionLists();
  // Milliseconds of the player's clock, masked to 31 bits.
  uint32_t Now() { return MaskTimeNow(); }

  // ---- Control commands ---------------------------------------------------------------------
  int ControlOpen(const char* name);
  void ControlOpenURL(const char* url);
  void DispatchGetURL(const char* url, const char* window, const uint8_t* postData, uint32_t postLength,
                      int flags);
  void ControlPlay();
  void ControlLoop();
  void ControlRewind();
  void ControlForward();
  void ControlBack();
  void ControlShowAll();
  void ControlZoomIn();
  void ControlZoomOut();
  void ControlHighQuality();
  void ControlLowQuality();
  int NotifyHost();
  void FillHostState(SHostState* state);

  // ---- View and paint -----------------------------------------------------------------------
  void RecomputeView(int mode);
  void ZoomView(SFixed factor, const SPoint* point);
  void UpdateView(int32_t width, int32_t height, int32_t cx, int32_t cy);
  void ShowAllView();
  void FreeBuffer();
  void InvalidateStageRect(const SRect& pixels);
  void DrawPlayer();
  void DrawNow();
  bool CollectDamage();
  int UpdateScreen(bool draw);
  void BlitDamage();
  int GetCursorKind();
  // The last frame drawn misses something: a pool or a budget of the drawing ran out.
  bool FrameIncomplete() const;
  // The view matrix after the 1/4 scale of an anti-aliased stage: movie twips to pixels.
  void PixelViewMatrix(SMatrix* out);

  // ---- Input --------------------------------------------------------------------------------
  // Points in window pixels. Input before the movie has started is ignored.
  void MouseAt(const SPoint& pt, bool down, bool redraw);
  void HandleMouseMove(int32_t x, int32_t y, bool down);
  void HandleMouseDown(int32_t x, int32_t y);
  void HandleMouseUp(int32_t x, int32_t y);
  void Pan(const SPoint& pt);
  // Drags an object with the mouse; constraint (parent twips) may be null.
  void StartDrag(SPlacedObject* object, bool lockCenter, const SRect* constraint);
  void StopDrag();
  void DragSprite(const SPoint& mouse);
  void UpdateDropTarget();
  void BlinkCaret();

  // ---- State --------------------------------------------------------------------------------
  STimeline level0;
  // stage (owned), movieStarted, actionAbort and lock are kept in SActionHost.
  // The device fonts, inflated when a text field first needs them.
  SFontMovie fontMovie;
  CBitBuffer bits;
  bool bitsCreated = false;
  bool highQuality = true;
  bool autoQuality = false;
  int32_t ticksSinceQualitySwitch = 1000;
  bool bestQuality = false;
  bool menuShown = true;
  int32_t soundBufferTime = 5;
  int32_t slowTicks = 0, fastTicks = 0, measuredTicks = 0;
  bool firstOpen = true;
  char* movieUrl = nullptr;
  int32_t scaleMode = 0;  // 0 fit (show all), 3 the movie's own size
  SRect zoomRect;
  SPoint panStart = {0, 0};
  bool panning = false;
  bool destroying = false;
  bool textActive = false;  // set by the input code while a text field is under the mouse
  bool pressing = false;    // MouseAt runs for a press of the button (not a move with it held)
  uint32_t nextFrameTime = 0;
  bool timersOn = false;
  int32_t lastMouseState = -1;
  SPoint lastMousePoint = {0, 0};  // pixels
  uint32_t startTime = 0;  // base of GetTime: the host sets it once it can read its clock
  SRect blitRect;
  SPlacedObject* draggedObject = nullptr;
  SPoint dragPoint = {0, 0};  // pixels
  bool dragLockCenter = false;
  SRect dragConstraint = {kRectEmpty, kRectEmpty, kRectEmpty, kRectEmpty};
  // The target path under each object that was dragged, as its last drag left it.
  std::map<const SPlacedObject*, std::string> dropTargets;
  // The text fields of the stage, the focused one (textFields.focused) and its caret.
  STextFields textFields;
  SLevel level0Entry;
  // Counters a host or test may read.
  uint32_t versionSets = 0;
  uint32_t skippedFrameTraces = 0;

 protected:
  // ---- What the action machine asks of the player (SPlayerActions.cpp) ----------------------
  STimeline* ActionLevelTimeline(int32_t level) override;
  SPlacedObject* ActionLevelObject(int32_t level) override;
  bool ActionIsLevel(const STimeline* timeline) override;
  STimeline* ActionCreateLevel(int32_t level, bool keepContents) override;
  void ActionRemoveLevel(int32_t level) override;
  STimeline* ActionLoadIntoSprite(STimeline* sprite) override;
  void ActionGotoFrame(STimeline* timeline, int32_t frame) override;
  void ActionSetPlaying(STimeline* timeline) override;
  void ActionStopPlaying(STimeline* timeline) override;
  void ActionToggleQuality() override;
  int ActionQuality() override;
  void ActionSetQuality(bool high, bool best) override;
  int32_t ActionSoundBufferTime() override { return soundBufferTime; }
  void ActionSetSoundBufferTime(int32_t seconds) override;
  void ActionStopSounds() override;
  uint32_t ActionTime() override;
  uint32_t ActionClock() override { return HostTime(); }
  void ActionStartDrag(SPlacedObject* object, bool lockCenter, const SRect* constraint) override {
    StartDrag(object, lockCenter, constraint);
  }
  bool ActionDragging() override { return draggedObject != nullptr; }
  SPlacedObject* ActionDraggedObject() override { return draggedObject; }
  void ActionStopDrag() override { StopDrag(); }
  const char* ActionDropTarget(const SPlacedObject* object) override;
  void ActionHostCommand(const char* command, const char* args) override { HostCommand(command, args); }
  void ActionRefreshBoundText(STimeline* timeline, const char* name, int refresh) override {
    textFields.RefreshBound(timeline, name, refresh);
  }
  bool ActionFieldScroll(STimeline* timeline, const char* name, int operation, int32_t value, int32_t* out) override {
    return textFields.ScrollProperty(timeline, name, operation, value, out);
  }
  void ActionGetURL(const char* url, const char* window, SLoadRequest* request) override {
    HostGetURL(url, window, request);
  }
  void ActionGetURLPost(const char* url, const char* window, uint32_t length, const uint8_t* data,
                        SLoadRequest* request) override {
    HostGetURLPost(url, window, length, data, request);
  }

 private:
  uint32_t MaskTimeNow();
  static void AbortStreamHook(void* stream, void* context);
  static void ObjectRemovedHook(SStage* stage, SPlacedObject* object, void* context);
  void WatchRemovals();
  void DropTextFocus();
  // The focused field while the mouse selects in it, else null.
  SEditText* SelectingField();
  SPoint StagePoint(const SPoint& pixels) const;
  void DragMatrix(SMatrix* out);
  void LinkTimeline(STimeline* timeline);
  int32_t FrameInterval(const STimeline* timeline) const;
};

}  // namespace movie
