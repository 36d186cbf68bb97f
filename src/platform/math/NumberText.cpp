#include "platform/math/NumberText.h"

#include <cmath>
#include <cstdio>

namespace sky {

std::string toText(int64_t v) { return std::to_string(v); }

std::string toText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[48];
  // %G picks fixed or exponent form exactly like a 7-digit general format: exponent from 1e7 up and below 1e-4.
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  return buf;
}

}  // namespace sky
