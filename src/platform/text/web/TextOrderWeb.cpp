// The web build's text order: the browser's own root collator, so the page carries no collation data.
#include <emscripten.h>

#include "platform/text/TextOrder.h"

namespace sky {

namespace {
EM_JS(int, browserCompare, (const char* a, const char* b), {
  if (!Module.skyCollator) Module.skyCollator = new Intl.Collator('und');
  var r = Module.skyCollator.compare(UTF8ToString(a), UTF8ToString(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
});
}  // namespace

int compareText(const std::string& a, const std::string& b) { return browserCompare(a.c_str(), b.c_str()); }

}  // namespace sky
