#pragma once
// The engine's trace sink: diagnostic lines go to a function the host installs (none by default).
namespace movie {

typedef void (*STraceSink)(const char* line);
void SetTraceSink(STraceSink sink);
void Trace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace movie
