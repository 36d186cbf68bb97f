/*
 * Builds the error for an unusable Ref: null life means unset, otherwise destroyed, named by label
 * when it has one.
 */
#include "platform/core/Ref.h"

namespace sky {

void throwMissingObject(const LifeState* life, const char* what) {
  if (!life) throw MissingObjectError(std::string("A reference to a ") + what + " is not set.");
  throw MissingObjectError("The " + (life->label.empty() ? std::string(what) : life->label) +
                           " has been destroyed but is still being accessed.");
}

}  // namespace sky
