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
  int64_t Bytes() const { return bytes_; }
  // The bytes of every string pushed so far: the string work of the runs.
  uint64_t PushedBytes() const { return pushed_; }
  uint32_t Refused() const { return refused_; }

  // Beyond this many values, or strings of this many bytes held, a push is dropped (and traced):
  // a list that pushes without popping cannot take all memory.
  static constexpr int32_t kMaxValues = 1 << 16;
  static constexpr int64_t kMaxBytes = int64_t{1} << 24;

 private:
  char** items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int64_t bytes_ = 0;
  uint64_t pushed_ = 0;
  uint32_t refused_ = 0;
};

}  // namespace movie
