// Player construction and destruction, the level list and the "$version" text.
#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/sound/SMovieSound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/player/SPlayerStage.h"
#include "MovieCtrl/player/SPlayerTime.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/stage/Stage.h"

namespace movie {

const char kPlayerPlatform[] = "WIN";
const char kPlayerVersion[] = "4.1001";

namespace {
// Used for new levels and for cleared ones: playing and looping on, no root object, and the rate
// counters restarted.
void ResetLevelState(SLevel* level) {
  level->playing = true;
  level->loop = true;
  level->object = nullptr;
  level->fpsFrames = 0;
  level->fpsStart = 0;
}
}  // namespace

// Level 0's entry heads the level list. The stage is built over the bits, and its text fields are
// attached only when StageCreate returned a stage.
SPlayer::SPlayer() {
  RectSetEmpty(&zoomRect);
  RectSetEmpty(&blitRect);
  level0Entry.timeline = &level0;
  level0Entry.number = 0;
  level0Entry.next = nullptr;
  ResetLevelState(&level0Entry);
  LinkTimeline(&level0);
  stage = StageCreate(this, &bits);
  textFields.Attach(this, &fontMovie);
  if (stage) stage->fields = &textFields;
  StageLinkTimeline(stage, &level0);
  SetVersionVariable(&level0);
  MovieSound().PlayerCreated();
  MovieSound().SetStreamPreload(&level0, soundBufferTime);
}

SPlayer::~SPlayer() {
  Trace("Deleting: SPlayer\n");
  // From here on the host part is gone: no host operation may be called.
  destroying = true;
  // ResetMovie sees destroying set and skips RecomputeView.
  ResetMovie();
  FreeLevels();
  std::free(movieUrl);
  movieUrl = nullptr;
  MovieSound().PlayerDestroyed();
  // The stream preload root is released only while it still points at this player's level 0.
  if (MovieSound().PreloadRoot() == &level0) MovieSound().SetStreamPreload(nullptr, 5);
  StageUnlinkTimeline(stage, &level0);
  StageDestroy(stage);
  stage = nullptr;
  bits.FreeBits();
}

uint32_t SPlayer::MaskTimeNow() { return MaskTime(HostTime()); }

// Installed on each timeline by LinkTimeline, with the player as its context.
void SPlayer::AbortStreamHook(void* stream, void* context) {
  SPlayer* player = static_cast<SPlayer*>(context);
  // A player being destroyed has lost its host: the stream simply ends with it.
  if (!player || player->destroying || !stream) return;
  player->HostAbortStream(static_cast<SStreamRecord*>(stream));
}

void SPlayer::LinkTimeline(STimeline* timeline) {
  timeline->abortStream = &SPlayer::AbortStreamHook;
  timeline->abortContext = this;
}

// The value reads as platform, a space, then version; versionSets counts each store.
void SPlayer::SetVersionVariable(STimeline* timeline) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %s", kPlayerPlatform, kPlayerVersion);
  SetTimelineVariable(this, timeline, "$version", text, 0);
  versionSets++;
}

// Searches from level 0's entry; a number with no level gives null.
SLevel* SPlayer::FindLevel(int level) {
  for (SLevel* l = &level0Entry; l; l = l->next)
    if (l->number == level) return l;
  return nullptr;
}

SLevel* SPlayer::LevelOf(const STimeline* timeline) {
  for (SLevel* l = &level0Entry; l; l = l->next)
    if (l->timeline == timeline) return l;
  return nullptr;
}

STimeline* SPlayer::CreateLevel(int level, bool keepContents) {
  // Level numbers must fit the 16-bit number field.
  if (level < 0 || level > 0xFFFF) return nullptr;
  // Loading over a scripted level 0 without keeping its contents resets the whole movie first,
  // freeing every level.
  if (level == 0 && level0.script && !keepContents) ResetMovie();
  SLevel* found = FindLevel(level);
  if (found) {
    // An empty level 0 is reused as it stands, with only its "$version" restored.
    if (level == 0 && !level0.script) {
      SetVersionVariable(&level0);
      return &level0;
    }
    if (!keepContents) {
      // Off the stage first: placed objects refer to the dictionary that ClearScript frees.
      StageRemoveLevel(stage, found->timeline, found->number);
      found->timeline->ClearScript();
      ResetLevelState(found);
    }
  } else {
    // Both allocations are nothrow; if either fails, nothing is linked and null is returned.
    SLevel* entry = new (std::nothrow) SLevel;
    STimeline* timeline = entry ? new (std::nothrow) STimeline : nullptr;
    if (!timeline) {
      delete entry;
      return nullptr;
    }
    entry->timeline = timeline;
    entry->number = static_cast<uint16_t>(level);
    ResetLevelState(entry);
    // New levels go straight after level 0's entry, so the list runs newest first after level 0.
    entry->next = level0Entry.next;
    level0Entry.next = entry;
    LinkTimeline(timeline);
    StageLinkTimeline(stage, timeline);
    found = entry;
  }
  SetVersionVariable(found->timeline);
  return found->timeline;
}

void SPlayer::RemoveLevel(int level) {
  if (level == 0) {
    ResetMovie();
    return;
  }
  // Walks the links themselves so the entry can be unlinked in place; a level number that is not
  // present changes nothing.
  for (SLevel** link = &level0Entry.next; *link; link = &(*link)->next) {
    SLevel* l = *link;
    if (l->number != level) continue;
    *link = l->next;
    StageRemoveLevel(stage, l->timeline, l->number);
    // The level leaves the stage before its timeline is deleted.
    delete l->timeline;
    delete l;
    return;
  }
}

STimeline* SPlayer::LoadMovieIntoSprite(STimeline* sprite) {
  STimeline* timeline = StageLoadIntoSprite(stage, sprite);
  if (timeline) LinkTimeline(timeline);
  return timeline;
}

void SPlayer::FreeLevels() {
  // Every level but 0 is unlinked, taken off the stage and deleted; level 0 belongs to the player,
  // so it is only emptied.
  while (SLevel* l = level0Entry.next) {
    level0Entry.next = l->next;
    StageRemoveLevel(stage, l->timeline, l->number);
    delete l->timeline;
    delete l;
  }
  StageRemoveLevel(stage, &level0, 0);
  level0.ClearScript();
  ResetLevelState(&level0Entry);
}

void SPlayer::ResetMovie() {
  // The timers stop before any level is freed.
  StopPlayerTimers();
  FreeLevels();
  RectSetEmpty(&zoomRect);
  movieStarted = false;
  panning = false;
  draggedObject = nullptr;
  // Drag and focus state is cleared along with the levels, so none of it carries into a new movie.
  dropTargets.clear();
  textFields.focused = nullptr;
  textFields.caretVisible = false;
  textFields.ClearSavedFocus();
  // While destroying, no host operation may run, so the view is not recomputed.
  if (!destroying) RecomputeView(2);
}

}  // namespace movie
