// CurrencyFormatter: short money text with a magnitude suffix, cutting digits off without rounding.
#pragma once
#include <string>

namespace skytoss {

/// Stateless money text: 1234 -> "1.23K", 1500000 -> "1.5M".
class CurrencyFormatter {
 public:
  /// The suffixes by number of thousands divided off; "T" is never reached with 32-bit input.
  static constexpr const char* suffixes[] = {"K", "M", "B", "T"};
  /// The short text of a whole number of coins; below 1000 (negatives included) the plain number.
  static std::string FormatMoney(int number);
};

}  // namespace skytoss
