// FloatChars: the shortest decimal of a float and the double a decimal text spells, where the standard
// library's floating-point character conversions are missing (the web compiler's is one such).
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace sky {

/// The value of the shortest decimal that reads back as `f`, as a double (so 0.1f gives 0.1).
inline double shortestDecimalOf(float f) {
#if defined(__cpp_lib_to_chars)
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
#else
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return std::strtod(buf, nullptr);
#endif
}

/// Reads the decimal number `first`..`last` (JSON's form) into `out`, as std::from_chars does for a double.
inline std::from_chars_result decimalToDouble(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, out);
#else
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(text.c_str(), &end);
  std::from_chars_result r{first + (end - text.c_str()), std::errc()};
  if (end == text.c_str()) r = {first, std::errc::invalid_argument};
  else if (errno == ERANGE) r.ec = std::errc::result_out_of_range;
  else out = d;
  return r;
#endif
}

}  // namespace sky
