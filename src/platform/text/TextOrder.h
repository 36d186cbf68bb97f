// TextOrder: the culture-aware order of texts (the root, English, collation).
#pragma once
#include <string>

namespace sky {

/// -1, 0 or 1 as UTF-8 text `a` sorts before, with or after `b` in the root collation; a plain byte
/// comparison where the collation is not available.
int compareText(const std::string& a, const std::string& b);

}  // namespace sky
