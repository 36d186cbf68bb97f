// FloatChars: the shortest decimal of a float and the double a decimal text spells, also where the
// standard library's floating-point character conversions are missing (the web compiler's is one).
#pragma once
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace sky {

namespace floatchars {

/// The shortest-decimal value found by printing with more digits until the text reads back as `f`, as
/// std::to_chars gives it: of the exponent form and the plain form it takes the shorter (plain on a
/// tie), and a whole number in plain form is written out exactly.
inline double shortestDecimalByPrinting(float f) {
  char buf[64];
  int digits = 1;
  for (; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  const double exponentForm = std::strtod(buf, nullptr);
  const double a = std::fabs(static_cast<double>(f));
  if (a >= 1.0 && std::floor(a) == a) {
    const int wholeDigits = std::snprintf(nullptr, 0, "%.0f", a);
    const int exponent = wholeDigits - 1;
    const int exponentLength = digits + (digits > 1 ? 1 : 0) + 2 + (exponent >= 100 ? 3 : 2);
    if (wholeDigits <= exponentLength) return a == static_cast<double>(f) ? a : -a;
  }
  return exponentForm;
}

/// std::from_chars for a double, through strtod (the text is copied, so it need not end in a NUL).
inline std::from_chars_result decimalToDoubleByStrtod(const char* first, const char* last, double& out) {
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  std::from_chars_result r{first + (end - text.c_str()), std::errc()};
  if (errno == ERANGE) r.ec = std::errc::result_out_of_range;
  else out = d;
  return r;
}

}  // namespace floatchars

/// The value of the shortest decimal that reads back as `f`, as a double (so 0.1f gives 0.1).
inline double shortestDecimalOf(float f) {
#if defined(__cpp_lib_to_chars)
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
#else
  return floatchars::shortestDecimalByPrinting(f);
#endif
}

/// Reads the decimal number `first`..`last` (JSON's form) into `out`, as std::from_chars does for a double.
inline std::from_chars_result decimalToDouble(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, out);
#else
  return floatchars::decimalToDoubleByStrtod(first, last, out);
#endif
}

}  // namespace sky
