// The web build's text order: the browser's own root collator, so the page carries no collation data.
#include <emscripten.h>

#include "platform/text/TextOrder.h"

#include <string>

namespace sky {

namespace {
EM_JS(int, browserCompare, (const char* a, const char* b), {
  if (!Module.skyCollator) Module.skyCollator = new Intl.Collator('und');
  var r = Module.skyCollator.compare(UTF8ToString(a), UTF8ToString(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
});
}  // namespace

int compareText(std::string_view a, std::string_view b) {
  const std::string x(a), y(b);
  return browserCompare(x.c_str(), y.c_str());
}

}  // namespace sky
