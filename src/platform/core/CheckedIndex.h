// Checked indexing: an index outside a list raises IndexOutOfRangeError naming the owner and the field.
#pragma once
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace sky {

/// Raises IndexOutOfRangeError "<owner>: '<field>' has no entry <index>; it has <count>."
[[noreturn]] void throwIndexOutOfRange(std::string_view owner, std::string_view field, long long index,
                                       size_t count);

/// Entry `index` of `list`, or IndexOutOfRangeError naming `owner` (a component, or a name) and `field`.
template <class List, class Owner>
decltype(auto) checkedAt(List& list, long long index, const Owner& owner, std::string_view field) {
  const size_t count = std::size(list);
  if (index < 0 || static_cast<unsigned long long>(index) >= count) {
    if constexpr (requires { owner.describe(); }) throwIndexOutOfRange(owner.describe(), field, index, count);
    else throwIndexOutOfRange(std::string_view(owner), field, index, count);
  }
  return list[static_cast<size_t>(index)];
}

}  // namespace sky
