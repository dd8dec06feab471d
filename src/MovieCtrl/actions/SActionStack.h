#pragma once
// The value stack of the action machine: owned strings. Popping an empty stack gives "" (0 as a
// number), never an error.
#include <cstdint>

namespace movie {

class SActionStack {
 public:
  SActionStack() = default;
  ~SActionStack() { Clear(); }
  SActionStack(const SActionStack&) = delete;
  SActionStack& operator=(const SActionStack&) = delete;

  void PushString(const char* s);
  // Takes ownership of s (null pushes "").
  void PushOwned(char* s);
  char* PopString();
  double PopNumber();
  void PushNumber(double x);
  void Clear();
  int32_t Count() const { return count_; }

  // Beyond this many values a push is dropped: a hostile list cannot take all memory.
  static const int32_t kMaxValues = 1 << 20;

 private:
  char** items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace movie
