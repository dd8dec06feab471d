// Number parsing and printing for the action machine.
#include "MovieCtrl/actions/SActionNumber.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/actions/SEngineString.h"

namespace movie {

namespace {
const int kDigits = 15;
// Exponents beyond these give 0 or infinity for any mantissa a movie can write.
const int32_t kExponentLimit = 100000;
}  // namespace

bool ParseInteger(const char* s, int32_t* out) {
  if (!s) return false;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (*s < '0' || *s > '9') return false;
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    v = v * 10 + (*s - '0');
    if (v > static_cast<int64_t>(INT32_MAX) + 1) v = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (*s) return false;
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  *out = static_cast<int32_t>(v);
  return true;
}

double PowerOfTen(int32_t n) {
  // Parsing the text of the power gives the correctly rounded value (repeated products drift).
  char text[24];
  std::snprintf(text, sizeof text, "1e%d", static_cast<int>(n));
  return std::strtod(text, nullptr);
}

bool StringToNumber(const char* s, double* out) {
  if (!s) return false;
  const char* p = s;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p++ == '-';
    if (!*p) return false;
  }
  // The number is rebuilt as plain digits and a decimal exponent, then converted once, so that
  // every text converts to its nearest double.
  SGrowString digits;
  int64_t exponent = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (digits.length || *p != '0') digits.AppendChar(*p);
  if (*p == '.') {
    for (p++; *p >= '0' && *p <= '9'; p++) {
      if (digits.length || *p != '0') digits.AppendChar(*p);
      exponent--;
    }
  }
  if (*p == 'e' || *p == 'E') {
    int32_t e;
    if (!ParseInteger(p + 1, &e)) return false;
    exponent += e;
  } else if (*p) {
    return false;
  }
  double value = 0;
  if (digits.length) {
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    if (exponent < -kExponentLimit) exponent = -kExponentLimit;
    digits.AppendChar('e');
    digits.IntToString(exponent);
    value = std::strtod(digits.Text(), nullptr);
  }
  *out = negative ? -value : value;
  return true;
}

char* NumberToString(double x) {
  if (std::isnan(x)) return CreateStr("NaN");
  if (std::isinf(x)) return CreateStr(x < 0 ? "-Infinity" : "Infinity");
  if (x == 0) return CreateStr("0");
  SGrowString out;
  if (x < 0) {
    out.AppendChar('-');
    x = -x;
  }
  // 15 significant digits, correctly rounded, and the decimal exponent of the first one.
  char sci[40];
  std::snprintf(sci, sizeof sci, "%.*e", kDigits - 1, x);
  char d[kDigits];
  int n = 0;
  const char* p = sci;
  for (; *p && *p != 'e'; p++)
    if (*p >= '0' && *p <= '9' && n < kDigits) d[n++] = *p;
  int32_t k = *p == 'e' ? static_cast<int32_t>(std::strtol(p + 1, nullptr, 10)) : 0;
  while (n < kDigits) d[n++] = '0';

  bool withExponent = false;
  if (k < 0 && k > -6) {
    out.AppendString("0.");
    for (int i = 0; i < -k - 1; i++) out.AppendChar('0');
    for (int i = 0; i < kDigits; i++) out.AppendChar(d[i]);
  } else if (k >= 0 && k < kDigits) {
    for (int i = 0; i <= k; i++) out.AppendChar(d[i]);
    out.AppendChar('.');
    for (int i = k + 1; i < kDigits; i++) out.AppendChar(d[i]);
  } else {
    out.AppendChar(d[0]);
    out.AppendChar('.');
    for (int i = 1; i < kDigits; i++) out.AppendChar(d[i]);
    withExponent = true;
  }
  // Trailing zeros, then a trailing point.
  while (out.length && out.text[out.length - 1] == '0') out.text[--out.length] = 0;
  if (out.length && out.text[out.length - 1] == '.') out.text[--out.length] = 0;
  if (withExponent) {
    out.AppendChar('e');
    out.IntToString(k);
  }
  return out.Release();
}

double TruncateNumber(double x) { return std::trunc(x); }

double RoundNumber(double x) { return std::round(x); }

bool StringToBool(const char* s) {
  double v;
  if (StringToNumber(s, &v)) return v != 0 && !std::isnan(v);
  return StrEqualNoCase(s, "true") || StrEqualNoCase(s, "yes");
}

int32_t NumberToInt(double x) {
  // The same answer as the x86 conversion instruction, on every build.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

}  // namespace movie
