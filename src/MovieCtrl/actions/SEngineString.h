#pragma once
// The action machine's strings: 8-bit, NUL-terminated, allocated with malloc and freed by their
// owner. A missing value is null; the empty string is a value. Also the growing string that texts
// are built in, and the URL encoding of variables.
#include <cstdint>

namespace movie {

// The longest string the machine makes: a longer result is cut there (a doubling loop would
// otherwise take all memory).
const int32_t kMaxStringLength = 1 << 20;

// Traces a refusal of a budget the first time and at every power of two of its count, so a loop
// that keeps asking does not flood the trace.
void TraceRefused(uint32_t* count, const char* what);

char* CreateStr(const char* s);
char* CreateStrN(const char* s, int32_t n);
void FreeStr(char* s);
// Compares with a-z folded to A-Z; the rest of s after the whole prefix, or null.
const char* StrPrefixNoCase(const char* s, const char* prefix);
bool StrEqualNoCase(const char* a, const char* b);
// The leading decimal digits' value (0 without any), saturated at INT32_MAX.
int32_t ParseDecimal(const char* s);
int HexDigit(int v);
int HexValue(int c);

struct SGrowString {
  char* text = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;

  SGrowString() = default;
  ~SGrowString() { FreeStr(text); }
  SGrowString(const SGrowString&) = delete;
  SGrowString& operator=(const SGrowString&) = delete;

  void AppendChar(char c);
  void AppendString(const char* s);
  void AppendBytes(const char* s, int32_t n);
  // Non-negative numbers only: callers write the sign themselves.
  void AppendInt(int64_t n);
  void IntToString(int64_t n);
  void UrlEncodeAppend(const char* s);
  // Hands the text out (an empty string when nothing was appended) and empties this one.
  char* Release();
  const char* Text() const { return text ? text : ""; }

 private:
  // Room for n more characters and the terminator; false when memory ran out.
  bool Reserve(int32_t n);
};

// Decodes one unit at s into out and returns the position after it. Never steps past the
// terminator: a '%' without two more bytes uses only what is there.
const char* UrlDecode(const char* s, SGrowString* out);

}  // namespace movie
