// The one conversion of numbers to text used everywhere a number is shown or stored as text.
#pragma once
#include <cstdint>
#include <string>

namespace sky {

/// Integer as plain decimal.
std::string toText(int64_t v);
inline std::string toText(int v) { return toText(static_cast<int64_t>(v)); }
/// Float with at most 7 significant digits, no group separators, no point for whole values,
/// exponent notation from 1e7 up ("1.234568E+07") and below 1e-4.
std::string toText(float v);
inline std::string toText(double v) { return toText(static_cast<float>(v)); }

}  // namespace sky
