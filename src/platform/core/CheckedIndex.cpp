/*
 * Builds the failure message for checkedAt out of line, so the header template needs neither
 * Errors.h nor string formatting.
 */
#include "platform/core/CheckedIndex.h"

#include "platform/core/Errors.h"

namespace sky {

void throwIndexOutOfRange(std::string_view owner, std::string_view field, long long index, size_t count) {
  throw IndexOutOfRangeError(std::string(owner) + ": '" + std::string(field) + "' has no entry " +
                             std::to_string(index) + "; it has " + std::to_string(count) + ".");
}

}  // namespace sky
