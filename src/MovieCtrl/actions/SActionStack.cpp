// The action machine's value stack.
#include "MovieCtrl/actions/SActionStack.h"

#include <cstdlib>

#include "MovieCtrl/actions/SActionNumber.h"
#include "MovieCtrl/actions/SEngineString.h"

namespace movie {

void SActionStack::PushOwned(char* s) {
  if (!s) s = CreateStr("");
  if (!s) return;
  if (count_ >= capacity_) {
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
}

void SActionStack::PushString(const char* s) { PushOwned(CreateStr(s ? s : "")); }

char* SActionStack::PopString() {
  if (count_ <= 0) return CreateStr("");
  return items_[--count_];
}

double SActionStack::PopNumber() {
  char* s = PopString();
  double v = 0;
  if (!StringToNumber(s, &v)) v = 0;
  FreeStr(s);
  return v;
}

void SActionStack::PushNumber(double x) { PushOwned(NumberToString(x)); }

void SActionStack::Clear() {
  while (count_ > 0) FreeStr(items_[--count_]);
  std::free(items_);
  items_ = nullptr;
  capacity_ = 0;
}

}  // namespace movie
