// The action machine's value stack.
#include "MovieCtrl/actions/SActionStack.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/actions/SActionNumber.h"
#include "MovieCtrl/actions/SEngineString.h"

namespace movie {

// Takes ownership of s: a null s becomes a fresh "", and if even that allocation fails nothing is
// pushed. pushed_ counts every string's bytes, terminator included, before the bound check, so
// dropped pushes still count (pushing "ab" adds 3).
void SActionStack::PushOwned(char* s) {
  if (!s) s = CreateStr("");
  if (!s) return;
  int64_t size = static_cast<int64_t>(std::strlen(s)) + 1;
  pushed_ += static_cast<uint64_t>(size);
  // Ownership was already taken, so a refused string is freed here rather than leaked.
  if (count_ >= kMaxValues || bytes_ + size > kMaxBytes) {
    FreeStr(s);
    TraceRefused(&refused_, "a push beyond the stack's bounds was dropped");
    return;
  }
  if (count_ >= capacity_) {
    // Capacity starts at 128 and doubles: nine doublings reach 65536, which equals kMaxValues.
    int32_t grown = capacity_ ? capacity_ * 2 : 128;
    char** items = grown <= kMaxValues ? static_cast<char**>(std::realloc(items_, sizeof(char*) * grown)) : nullptr;
    if (!items) {
      FreeStr(s);
      return;
    }
    items_ = items;
    capacity_ = grown;
  }
  items_[count_++] = s;
  bytes_ += size;
}

void SActionStack::PushString(const char* s) { PushOwned(CreateStr(s ? s : "")); }

char* SActionStack::PopString() {
  // An empty stack yields a newly allocated "" that the caller frees like any popped string.
  if (count_ <= 0) return CreateStr("");
  char* s = items_[--count_];
  bytes_ -= static_cast<int64_t>(std::strlen(s)) + 1;
  return s;
}

double SActionStack::PopNumber() {
  char* s = PopString();
  double v = 0;
  // Text that does not convert pops as 0.
  if (!StringToNumber(s, &v)) v = 0;
  FreeStr(s);
  return v;
}

void SActionStack::PushNumber(double x) { PushOwned(NumberToString(x)); }

void SActionStack::Clear() {
  while (count_ > 0) FreeStr(items_[--count_]);
  bytes_ = 0;
  std::free(items_);
  items_ = nullptr;
  capacity_ = 0;
}

}  // namespace movie
