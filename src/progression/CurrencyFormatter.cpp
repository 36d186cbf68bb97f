#include "progression/CurrencyFormatter.h"

#include "platform/math/NumberText.h"

namespace skytoss {

using namespace sky;

std::string CurrencyFormatter::FormatMoney(int number) {
  std::string t = toText(number);
  if (number < 1000) return t;
  int v = number;
  int prev = 0;
  int passes = 0;
  do {
    prev = v;
    v = prev / 1000;
    ++passes;
  } while (prev > 999999);
  const int r = prev - v * 1000;
  std::string f = toText(r);
  while (f.size() < 3) f.insert(f.begin(), '0');
  // Zeros come off the whole remainder before it is cut to two digits, so "1.10K" keeps its zero.
  while (!f.empty() && f.back() == '0') f.pop_back();
  std::string fraction;
  if (!f.empty()) {
    if (f.size() == 3) f.resize(2);
    fraction = "." + f;
  }
  return toText(v) + fraction + suffixes[passes - 1];
}

}  // namespace skytoss
