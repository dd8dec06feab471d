// Issuing URL requests: host commands, windows, loads into levels and sprites, variables loads.
#include "MovieCtrl/actions/SActionUrl.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/actions/SActionHost.h"
#include "MovieCtrl/stage/Stage.h"
#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/actions/SActionPaths.h"
#include "MovieCtrl/actions/Actions.h"
#include "MovieCtrl/actions/SVariables.h"

namespace movie {

namespace {
const char kCommandPrefix[] = "FSCommand:";

// With a non-empty body, sends a form-encoded header block and then the body and a newline. For
// example, a post of "a=1" gives "Content-length: 3". The length handed on counts the terminating
// zero. Without a body, a plain GET is sent.
void PostVariables(SActionHost* player, const char* url, const char* window, const char* post, SLoadRequest* request) {
  if (post && *post) {
    SGrowString text;
    text.AppendString("Content-type: application/x-www-form-urlencoded\nContent-length: ");
    text.AppendInt(static_cast<int64_t>(std::strlen(post)));
    text.AppendString("\n\n");
    text.AppendString(post);
    text.AppendChar('\n');
    player->ActionGetURLPost(url, window, static_cast<uint32_t>(text.length) + 1,
                           reinterpret_cast<const uint8_t*>(text.Text()), request);
  } else {
    player->ActionGetURL(url, window, request);
  }
}

void LoadIntoTarget(SActionHost* player, const char* url, int32_t level, const char* post, const char* spritePath,
                    int flags) {
  bool variables = (flags & kRequestVariables) != 0;
  if (spritePath) {
    // The sprite path is resolved from level 0's object. An unresolved path, or a timeline without
    // a placed object, drops the load silently.
    STimeline* sprite = FindTarget(player, LevelObject(player, 0), spritePath);
    if (!sprite) return;
    SPlacedObject* object = ObjectOfTimeline(player, sprite);
    if (!object) return;
    if (!variables) {
      if (IsLevelRoot(player, object)) {
        // A path that reaches a level's root loads that level.
        level = object->depth;
        spritePath = nullptr;
      }
    }
  }
  // An empty URL for a movie load into a level means removing that level, not loading.
  if (!*url && !variables && !spritePath) {
    player->ActionRemoveLevel(level);
    return;
  }
  SLoadRequest* request;
  if (spritePath) {
    request = NewLoadRequest(player, -1, spritePath, variables);
  } else if (variables) {
    request = NewLoadRequest(player, level, nullptr, true);
  } else {
    // Levels outside 0..65535 are refused. A nonzero level is removed before the new movie
    // replaces it, but level 0 is not removed.
    if (level < 0 || level > 0xFFFF) return;  // no such level: refused
    if (level != 0) player->ActionRemoveLevel(level);
    request = NewLoadRequest(player, level, nullptr, false);
  }
  if (!request) return;
  // Loads into levels and sprites are always issued with no window, so the host streams back into
  // the request.
  PostVariables(player, url, nullptr, post, request);
}
}  // namespace

bool HasUrlScheme(const char* url) {
  const char* p = url ? std::strstr(url, "://") : nullptr;
  if (!p) return false;
  return !std::strchr(p + 3, '/');
}

void DispatchRequest(SActionHost* player, const char* url, const char* window, const char* post, int flags) {
  if (!url) return;
  // The prefix match ignores case. The rest of the URL after the prefix is the command, and the
  // window text is its argument.
  if (const char* command = StrPrefixNoCase(url, kCommandPrefix)) {
    player->ActionHostCommand(command, window ? window : "");
    return;
  }
  if (!window) window = "";
  int32_t level = LevelFromTarget(window);
  // A window that names no level and is not flagged as a sprite path is an ordinary browser
  // request, and an empty window becomes "_self".
  if (level < 0 && !(flags & kRequestSpriteTarget)) {
    PostVariables(player, url, *window ? window : "_self", post, nullptr);
    return;
  }
  LoadIntoTarget(player, url, level, post, (flags & kRequestSpriteTarget) ? window : nullptr, flags);
}

// The new request goes at the head of the player's list, with its own copy of spritePath. Its
// variables text starts empty and fills as the stream arrives.
SLoadRequest* NewLoadRequest(SActionHost* player, int32_t level, const char* spritePath, bool variables) {
  SLoadRequest* r = new (std::nothrow) SLoadRequest;
  if (!r) return nullptr;
  r->level = level;
  r->spritePath = CreateStr(spritePath);
  r->loadVariables = variables;
  r->next = player->actionState.requests;
  player->actionState.requests = r;
  return r;
}

// Walking pointers to links unlinks the head and a middle entry alike. A request not in the list
// is left untouched and is not freed.
void FreeLoadRequest(SActionHost* player, SLoadRequest* request) {
  for (SLoadRequest** link = &player->actionState.requests; *link; link = &(*link)->next) {
    if (*link != request) continue;
    *link = request->next;
    FreeStr(request->spritePath);
    delete request;
    return;
  }
}

bool LoadRequestOutstanding(SActionHost* player, const SLoadRequest* request) {
  for (SLoadRequest* r = player->actionState.requests; r; r = r->next)
    if (r == request) return true;
  return false;
}

namespace {
bool Outstanding(SActionHost* player, SLoadRequest* request) { return LoadRequestOutstanding(player, request); }

STimeline* RequestTimeline(SActionHost* player, SLoadRequest* request) {
  if (request->spritePath) return FindTarget(player, LevelObject(player, 0), request->spritePath);
  return player->ActionLevelTimeline(request->level);
}
}  // namespace

STimeline* StartLoadRequest(SActionHost* player, SLoadRequest* request) {
  // A pointer that is no longer in the list is never dereferenced.
  if (!request || !Outstanding(player, request)) return nullptr;
  // A variables load streams into no timeline, so nothing is returned; its text is parsed at
  // finish.
  if (request->loadVariables) return nullptr;
  if (request->spritePath) {
    STimeline* sprite = RequestTimeline(player, request);
    return sprite ? player->ActionLoadIntoSprite(sprite) : nullptr;
  }
  return player->ActionCreateLevel(request->level, false);
}

void FinishLoadRequest(SActionHost* player, SLoadRequest* request) {
  if (!request || !Outstanding(player, request)) return;
  if (request->loadVariables) {
    STimeline* t = RequestTimeline(player, request);
    // A level that is not there yet is made for its variables, named by number or by a path
    // that is just its name ("_level2", "_movie2").
    const char* path = request->spritePath;
    int32_t named = path && !std::strchr(path, '/') ? LevelFromTarget(path) : -1;
    if (!t && !path) t = player->ActionCreateLevel(request->level, true);
    if (!t && named >= 0 && named <= 0xFFFF) t = player->ActionCreateLevel(named, true);
    // Parsed from an exact copy: nothing may read past its end.
    char* text = CreateStr(request->variables.Text());
    if (t && text) ParseVariables(player, t, text);
    FreeStr(text);
  }
  // Once it is outstanding, the request is unlinked and freed in every case, even when no timeline
  // was found for its variables.
  FreeLoadRequest(player, request);
}

SActionState::SActionState() {}

// Frees requests the host never finished streaming.
SActionState::~SActionState() {
  while (SLoadRequest* r = requests) {
    requests = r->next;
    FreeStr(r->spritePath);
    delete r;
  }
}

}  // namespace movie
