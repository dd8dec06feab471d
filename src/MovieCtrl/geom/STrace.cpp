/*
 * Sends printf-style diagnostic lines to a function the host installs; the pointer is read and
 * written atomically, and lines are cut to 511 characters.
 */
#include "MovieCtrl/geom/STrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace movie {

namespace {
std::atomic<STraceSink> g_sink{nullptr};
}

void SetTraceSink(STraceSink sink) { g_sink.store(sink); }

void Trace(const char* format, ...) {
  STraceSink sink = g_sink.load();
  if (!sink) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  sink(line);
}

}  // namespace movie
