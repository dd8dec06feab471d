/*
 * Implements the player's host calls against memory. A fake clock drives frame ticks, paints go
 * through the stage's invalidation path, and URL requests are answered from the registered movies
 * through the player's stream calls. Each host call bumps a counter or records its arguments for
 * the tests. Streams kept open by keepStreamsOpen belong to the host until its destructor.
 */
#include "STestHost.h"

#include <algorithm>
#include <cstdlib>

namespace movie_test {

TestHost::TestHost(uint32_t width, uint32_t height) : clientWidth(width), clientHeight(height) { startTime = clock; }

TestHost::~TestHost() {
  if (goneFlag) *goneFlag = true;
  // Streams still open belong to the host; the player forgets them without asking us.
  for (movie::SStreamRecord* s : open_) {
    // Each kept stream's URL is released with free and its record deleted; StreamInDestroy is not
    // called for these streams.
    std::free(s->url);
    delete s;
  }
  open_.clear();
}

void TestHost::Tick(uint32_t ms) {
  clock += ms;
  AdvanceFrames(true);
  Paint();
}

void TestHost::Paint(bool force) {
  if (!invalid && !force) return;
  // The flag is cleared before drawing, so an InvalidateWindow raised while drawing stays pending
  // for the next Paint.
  invalid = false;
  movie::SRect all = {0, static_cast<int32_t>(clientWidth), 0, static_cast<int32_t>(clientHeight)};
  InvalidateStageRect(all);
}

bool TestHost::StepFrame() {
  int before = level0.currentFrame;
  bool wasAtEnd = level0.atEnd;
  int32_t interval = level0.frameInterval > 0 ? level0.frameInterval : movie::kDefaultFrameIntervalMs;
  // Before the timers start the period is 0, so a 1 ms tick is used to keep the clock moving.
  int32_t period = framePeriod > 0 ? framePeriod : 1;
  for (int i = 0; i < 1000; i++) {
    Tick(static_cast<uint32_t>(period));
    if (level0.currentFrame != before || level0.atEnd != wasAtEnd) return true;
    // The loop gives up after about four frame intervals. With a period of 84 and an interval of
    // 83 it breaks at i = 4, after five ticks.
    if (i * period > 4 * interval) break;
  }
  return false;
}

int TestHost::StartTimers(int32_t frameMs, int32_t caretMs) {
  if (!movieStarted) return 0;
  timerStarts++;
  timersRunning = true;
  framePeriod = frameMs;
  caretPeriod = caretMs;
  return 1;
}

void TestHost::StopTimers() {
  timerStops++;
  timersRunning = false;
}

void TestHost::GetWindowClientRect(movie::SRect* out) {
  out->xmin = 0;
  out->xmax = static_cast<int32_t>(clientWidth);
  out->ymin = 0;
  out->ymax = static_cast<int32_t>(clientHeight);
}

void TestHost::ResizeToMovie(int32_t width, int32_t height) {
  resizedWidth = width;
  resizedHeight = height;
}

void TestHost::HostGetURL(const char* url, const char*, movie::SLoadRequest* request) {
  requests.push_back(url);
  auto it = movies_.find(url);
  auto* stream = new movie::SStreamRecord();
  // A stream is opened even for a URL with no entry, so the player sees its request end with no
  // data.
  StreamInNew(stream, url, request);
  if (it != movies_.end()) {
    const std::vector<uint8_t>& data = it->second;
    // With chunk 4, a 10-byte movie is written as 4, 4 and 2 bytes. With chunk 0 the movie goes in
    // one write, and an empty movie writes nothing.
    size_t step = chunk ? chunk : std::max<size_t>(data.size(), 1);
    for (size_t pos = 0; pos < data.size(); pos += step) {
      uint32_t n = static_cast<uint32_t>(std::min(step, data.size() - pos));
      if (StreamInWrite(stream, data.data() + pos, n) < 0) break;
    }
  }
  if (keepStreamsOpen) {
    open_.push_back(stream);
    return;
  }
  StreamInDestroy(stream);
  delete stream;
}

movie::SStreamRecord* TestHost::HostAbortStream(movie::SStreamRecord* stream) {
  aborts++;
  stream->timeline = nullptr;
  return stream;
}

void TestHost::HostCommand(const char* command, const char* args) {
  commands.push_back(std::string(command) + "|" + args);
}

bool TestHost::CreateHostBits(movie::CBitBuffer* bits, const movie::SRect& client) {
  bitsCreations++;
  return bits->CreateBits(static_cast<uint32_t>(client.xmax - client.xmin),
                          static_cast<uint32_t>(client.ymax - client.ymin), movie::kPix32, nullptr, true);
}

void TestHost::BltBits(const movie::SRect&) { blits++; }

}  // namespace movie_test
