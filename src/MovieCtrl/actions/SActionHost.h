#pragma once
// What the action machine needs of the player above it: levels, frame control, quality, sound,
// time, the mouse and the host's URL and command operations. The player implements it; the
// action code sees nothing else of the player.
#include <cstdint>

#include "MovieCtrl/actions/SActionState.h"
#include "MovieCtrl/geom/SRect.h"

class STimeline;

namespace movie {

class SStage;
struct SPlacedObject;
struct SLoadRequest;

class SActionHost {
 public:
  virtual ~SActionHost() = default;

  // ---- Levels --------------------------------------------------------------------------------
  virtual STimeline* ActionLevelTimeline(int32_t level) = 0;
  virtual SPlacedObject* ActionLevelObject(int32_t level) = 0;
  // A level's timeline (not a sprite's)?
  virtual bool ActionIsLevel(const STimeline* timeline) = 0;
  virtual STimeline* ActionCreateLevel(int32_t level, bool keepContents) = 0;
  virtual void ActionRemoveLevel(int32_t level) = 0;
  virtual STimeline* ActionLoadIntoSprite(STimeline* sprite) = 0;

  // ---- Frames --------------------------------------------------------------------------------
  virtual void ActionGotoFrame(STimeline* timeline, int32_t frame) = 0;
  virtual void ActionSetPlaying(STimeline* timeline) = 0;
  virtual void ActionStopPlaying(STimeline* timeline) = 0;

  // ---- Player state --------------------------------------------------------------------------
  virtual void ActionToggleQuality() = 0;
  // 0 low, 1 high, 2 best.
  virtual int ActionQuality() = 0;
  virtual void ActionSetQuality(bool high, bool best) = 0;
  virtual int32_t ActionSoundBufferTime() = 0;
  virtual void ActionSetSoundBufferTime(int32_t seconds) = 0;
  virtual void ActionStopSounds() = 0;
  // Milliseconds since the player was made; the raw clock (a seed).
  virtual uint32_t ActionTime() = 0;
  virtual uint32_t ActionClock() = 0;
  // Dragging a sprite with the mouse (constraint in the parent's twips, or null); the object
  // under the dragged one when the drag ended (null for none).
  virtual void ActionStartDrag(SPlacedObject* object, bool lockCenter, const SRect* constraint) = 0;
  virtual bool ActionDragging() = 0;
  virtual SPlacedObject* ActionDraggedObject() = 0;
  virtual void ActionStopDrag() = 0;
  // The target path under the object when its last drag moved or ended, or null.
  virtual const char* ActionDropTarget(const SPlacedObject* object) = 0;

  // ---- Host ----------------------------------------------------------------------------------
  virtual void ActionHostCommand(const char* command, const char* args) = 0;
  virtual void ActionGetURL(const char* url, const char* window, SLoadRequest* request) = 0;
  virtual void ActionGetURLPost(const char* url, const char* window, uint32_t length, const uint8_t* data,
                                SLoadRequest* request) = 0;

  // ---- Text fields bound to variables -------------------------------------------------------
  // The fields bound to the timeline's variable take its value (the focused one only with refresh).
  virtual void ActionRefreshBoundText(STimeline* timeline, const char* name, int refresh) = 0;
  // The first field bound to the variable: operation 0 reads its scroll (from 1), 1 sets it,
  // 2 reads its maximum scroll (from 1). False when no field is bound to it.
  virtual bool ActionFieldScroll(STimeline* timeline, const char* name, int operation, int32_t value, int32_t* out) = 0;

  // ---- State the action machine keeps in the player -----------------------------------------
  SStage* stage = nullptr;  // owned by the player
  SActionState actionState;
  bool movieStarted = false;
  bool actionAbort = false;  // set for good after a runaway run
  int32_t lock = 0;          // non-zero while actions run
};

}  // namespace movie
