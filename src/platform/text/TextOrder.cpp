#include "platform/text/TextOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace sky {

namespace {

// One root collator serves the main thread.
icu::Collator* collator() {
  static std::unique_ptr<icu::Collator> c = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return c.get();
}

}  // namespace

int compareText(const std::string& a, const std::string& b) {
  if (icu::Collator* c = collator()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compareUTF8(a, b, status);
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace sky
