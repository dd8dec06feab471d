#pragma once
// A native host for the player: the client area is an in-memory 32-bit surface, time is a fake
// clock the caller moves, movies come from memory by URL, and every host operation is recorded.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "MovieCtrl/player/Player.h"

namespace movie_test {

class TestHost : public movie::SPlayer {
 public:
  TestHost(uint32_t width, uint32_t height);
  ~TestHost() override;

  // Movies by URL; a URL without an entry loads nothing. chunk > 0 feeds the movie in blocks.
  void AddMovie(const std::string& url, const std::vector<uint8_t>& bytes) { movies_[url] = bytes; }
  int Open(const std::string& url) { return ControlOpen(url.c_str()); }
  // Moves the clock and delivers a frame-timer tick, then paints what the player invalidated.
  void Tick(uint32_t ms);
  // Paints the whole client area as a paint message does (when asked, or always with force).
  void Paint(bool force = false);
  // Runs frame ticks at the movie's interval until the level-0 frame has advanced once (at most
  // 1000 ticks); returns whether it did.
  bool StepFrame();

  // ---- Host operations ----
  int StartTimers(int32_t frameMs, int32_t caretMs) override;
  void StopTimers() override;
  void InvalidateWindow() override { invalidations++; invalid = true; }
  void GetWindowClientRect(movie::SRect* out) override;
  void ResizeToMovie(int32_t width, int32_t height) override;
  void HostGetURLPost(const char*, const char*, uint32_t, const uint8_t*, movie::SLoadRequest*) override {
    posts++;
  }
  void HostGetURL(const char* url, const char* window, movie::SLoadRequest* request) override;
  movie::SStreamRecord* HostAbortStream(movie::SStreamRecord* stream) override;
  void HostCommand(const char* command, const char* args) override;
  void UpdateHostState(const movie::SHostState& state) override {
    lastState = state;
    stateUpdates++;
  }
  int UpdateCursor() override { return 0; }
  uint32_t HostTime() override {
    uint32_t t = clock;
    clock += timeStep;
    return t;
  }
  bool CreateHostBits(movie::CBitBuffer* bits, const movie::SRect& client) override;
  void BltBits(const movie::SRect& pixels) override;
  void BltWhite() override { whiteFills++; }

  // ---- Recorded state ----
  uint32_t clientWidth, clientHeight;
  uint32_t clock = 1000;
  uint32_t timeStep = 0;        // added to the clock at every reading (a slow machine)
  uint32_t chunk = 0;           // 0: each movie in one block
  bool keepStreamsOpen = false;  // leave streams pending (never destroyed by the host)
  bool timersRunning = false;
  int32_t framePeriod = 0, caretPeriod = 0;
  int timerStarts = 0, timerStops = 0, invalidations = 0, aborts = 0, posts = 0, stateUpdates = 0;
  int blits = 0, whiteFills = 0, bitsCreations = 0;
  bool invalid = false;
  int32_t resizedWidth = -1, resizedHeight = -1;
  std::vector<std::string> commands;  // "command|args"
  std::vector<std::string> requests;  // URLs asked for
  movie::SHostState lastState = {};
  // Set by the destructor: any host operation after it is a fault.
  bool* goneFlag = nullptr;

 private:
  std::map<std::string, std::vector<uint8_t>> movies_;
  std::vector<movie::SStreamRecord*> open_;
};

}  // namespace movie_test
