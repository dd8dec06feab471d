#pragma once
// Numbers of the action machine: every value is text, so numbers are parsed from their text and
// printed back after each operation with 15 significant digits.
#include <cstdint>

namespace movie {

// Optional sign, digits, an optional '.' and digits, an optional exponent: a lone point or "e5"
// parse (as 0), an empty text, a lone sign or trailing letters do not.
bool StringToNumber(const char* s, double* out);
// Optional sign and one or more digits, nothing else; saturates at the int32 range.
bool ParseInteger(const char* s, int32_t* out);
// 10^n, correctly rounded.
double PowerOfTen(int32_t n);
// An owned text of x (never null unless out of memory).
char* NumberToString(double x);
double TruncateNumber(double x);
double RoundNumber(double x);
bool StringToBool(const char* s);
// Toward zero to 32 bits; NaN and values out of range give INT32_MIN.
int32_t NumberToInt(double x);

}  // namespace movie
