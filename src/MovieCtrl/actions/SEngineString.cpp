// Engine strings, the growing string and URL encoding.
#include "MovieCtrl/actions/SEngineString.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/STrace.h"

namespace movie {

namespace {
inline int FoldUpper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
// A number's text fits the first step: the stack holds many of them, each its own allocation.
const int32_t kGrowStep = 32;
}  // namespace

// Traces only when the new count is a power of two (1, 2, 4, 8, and so on), so a flood of refusals
// logs a handful of lines. For example, 4 & 3 is 0, but 6 & 5 is not.
void TraceRefused(uint32_t* count, const char* what) {
  uint32_t n = ++*count;
  if ((n & (n - 1)) == 0) Trace("Movie refused (%u times): %s\n", static_cast<unsigned>(n), what);
}

char* CreateStr(const char* s) {
  if (!s) return nullptr;
  return CreateStrN(s, static_cast<int32_t>(std::strlen(s)));
}

// Copies exactly n bytes without stopping at a zero, so s must hold n readable bytes. A negative n
// gives "".
char* CreateStrN(const char* s, int32_t n) {
  if (!s) return nullptr;
  if (n < 0) n = 0;
  char* c = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  if (!c) return nullptr;
  std::memcpy(c, s, static_cast<size_t>(n));
  c[n] = 0;
  return c;
}

void FreeStr(char* s) { std::free(s); }

// Returns the point in s just past the prefix, or null. Only ASCII letters fold, and s's
// terminator mismatches any remaining prefix character, so scanning stops there. For example,
// "fscommand:quit" with "FSCommand:" yields "quit".
const char* StrPrefixNoCase(const char* s, const char* prefix) {
  if (!s || !prefix) return nullptr;
  for (; *prefix; s++, prefix++)
    if (FoldUpper(static_cast<unsigned char>(*s)) != FoldUpper(static_cast<unsigned char>(*prefix))) return nullptr;
  return s;
}

bool StrEqualNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  const char* rest = StrPrefixNoCase(a, b);
  return rest && !*rest;
}

// Reads leading digits only, so "12ab" gives 12, while "" and "-5" give 0. Values saturate at
// INT32_MAX.
int32_t ParseDecimal(const char* s) {
  int64_t v = 0;
  if (!s) return 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    v = v * 10 + (*s - '0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(v);
}

// Only the low four bits count: 10 gives 'A', and 0x3F gives 'F'.
int HexDigit(int v) {
  v &= 15;
  return v < 10 ? '0' + v : 'A' + v - 10;
}

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool SGrowString::Reserve(int32_t n) {
  // This rejects a request whose length + n + 1 would pass INT32_MAX before computing it.
  if (n < 0 || length > INT32_MAX - 1 - n) return false;
  int32_t need = length + n + 1;
  if (need <= capacity) return true;
  // Doubling keeps a text built a character at a time linear in its length.
  int64_t grown = capacity ? int64_t{capacity} * 2 : kGrowStep;
  if (grown < need) grown = need;
  if (grown > INT32_MAX) grown = INT32_MAX;
  char* bigger = static_cast<char*>(std::realloc(text, static_cast<size_t>(grown)));
  if (!bigger) return false;
  text = bigger;
  capacity = static_cast<int32_t>(grown);
  return true;
}

void SGrowString::AppendChar(char c) {
  if (!Reserve(1)) return;  // out of memory: the character is dropped
  text[length++] = c;
  text[length] = 0;
}

void SGrowString::AppendBytes(const char* s, int32_t n) {
  if (!s || n <= 0 || !Reserve(n)) return;
  std::memcpy(text + length, s, static_cast<size_t>(n));
  length += n;
  text[length] = 0;
}

void SGrowString::AppendString(const char* s) {
  if (!s) return;
  size_t n = std::strlen(s);
  AppendBytes(s, n > INT32_MAX - 1 ? INT32_MAX - 1 : static_cast<int32_t>(n));
}

void SGrowString::AppendInt(int64_t n) {
  // Negative values append nothing; IntToString handles the sign.
  if (n < 0) return;
  char digits[24];
  int count = 0;
  // Digits are produced lowest first and appended in reverse. 24 bytes cover the 19 digits of the
  // largest int64.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) AppendChar(digits[--count]);
}

void SGrowString::IntToString(int64_t n) {
  if (n < 0) {
    AppendChar('-');
    // -n of INT64_MIN never reaches here: callers pass 32-bit values.
    n = -n;
  }
  AppendInt(n);
}

void SGrowString::UrlEncodeAppend(const char* s) {
  if (!s) return;
  for (; *s; s++) {
    unsigned char c = static_cast<unsigned char>(*s);
    // Only ASCII letters and digits pass through and space becomes '+'. Every other byte becomes
    // uppercase hex, so '/' gives "%2F".
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      AppendChar(static_cast<char>(c));
    } else if (c == ' ') {
      AppendChar('+');
    } else {
      AppendChar('%');
      AppendChar(static_cast<char>(HexDigit(c >> 4)));
      AppendChar(static_cast<char>(HexDigit(c)));
    }
  }
}

char* SGrowString::Release() {
  // The caller owns the result, and an unused string still hands back a fresh "". The object is
  // left empty and can be reused.
  char* t = text ? text : CreateStr("");
  text = nullptr;
  length = capacity = 0;
  return t;
}

// Decodes one unit and returns where the next begins. A bad escape consumes bytes without output:
// "%zz" skips "%z" and the next call appends 'z', and "%4" at the end consumes both bytes.
const char* UrlDecode(const char* s, SGrowString* out) {
  if (!*s) {
    MOVIE_ASSERT(!"UrlDecode at the end of the text");
    return s;
  }
  if (*s == '+') {
    out->AppendChar(' ');
    return s + 1;
  }
  if (*s != '%') {
    out->AppendChar(*s);
    return s + 1;
  }
  // A '%' near the end uses only the bytes that are there.
  if (!s[1]) return s + 1;
  int hi = HexValue(static_cast<unsigned char>(s[1]));
  if (hi < 0) return s + 2;
  if (!s[2]) return s + 2;
  int lo = HexValue(static_cast<unsigned char>(s[2]));
  // "%41" appends 4 * 16 + 1 = 65. A bad low digit, as in "%4g", appends nothing but still skips
  // three bytes.
  if (lo >= 0) out->AppendChar(static_cast<char>(hi * 16 + lo));
  return s + 3;
}

}  // namespace movie
