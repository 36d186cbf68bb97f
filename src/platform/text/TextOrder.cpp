/*
 * Orders UTF-8 text by ICU's root collation, falling back to byte order when the collator or a
 * comparison fails.
 */
#include "platform/text/TextOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace sky {

namespace {

// One collator serves the main thread.
icu::Collator* collator() {
  // Made once: a failed creation stays null and is not tried again.
  static std::unique_ptr<icu::Collator> c = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return c.get();
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
  if (icu::Collator* c = collator()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        c->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  // Bytes decide here, so "B" (66) sorts before "a" (97), the reverse of the collation.
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace sky
