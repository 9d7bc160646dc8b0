#pragma once

// Decimal text of doubles and back, exact and correctly rounded (ties to
// even), as the C library does, without its printf and strtod: the runtime
// would otherwise carry about 35 KB of them for a few sizes and numbers.

namespace fmt {

// Longest text FloatText writes, terminator included (a 309-digit integer
// part, the point and kMaxFloatPrecision decimals, or %e with as many).
constexpr int kMaxFloatPrecision = 100;
constexpr int kFloatTextSize = 420;

// The digits of |value| for conversion f F e E g G a A with the given
// precision (< 0: the default; above kMaxFloatPrecision: that), '#' keeping
// the point and (for g) the zeros; no sign and no padding. Infinity and NaN
// are "inf" and "nan" (upper case for the upper-case conversions). Returns
// the length.
int FloatText(char* out, double value, char conversion, int precision, bool alt);

// Reads a number as strtod does in the C locale: leading white space, a
// sign, decimal digits with a point and an exponent, a hexadecimal form
// (0x1.8p3), "inf", "infinity" or "nan". *end (when given) is set past the
// number, or to text when there is none (and 0 is returned). Out of range
// gives infinity or zero of the sign.
double ParseDouble(const char* text, const char** end = nullptr);

} // namespace fmt
