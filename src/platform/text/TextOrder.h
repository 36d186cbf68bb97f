// Culture-aware text order: names sorted as people read them, the same on every target.
#pragma once
#include <string_view>

namespace sky {

/// Compares two UTF-8 texts in the root (English) collation: -1, 0 or 1 ("Point 10" before "Point 2",
/// "a" before "B"). Byte order when the collation cannot be used.
int compareText(std::string_view a, std::string_view b);

}  // namespace sky
