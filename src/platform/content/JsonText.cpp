/*
 * Both functions parse the whole text into a temporary nlohmann value first, so they report text
 * that does not parse in the same way, and nothing is kept between calls.
 */
#include "platform/content/JsonText.h"

#include <nlohmann/json.hpp>

#include "JsonParseInternal.h"

#include "platform/core/Errors.h"

namespace sky {

namespace {
nlohmann::json parseOrThrow(const std::string& text, const std::string& what) {
  return content::parseJson<nlohmann::json>(text, what);
}
}  // namespace

bool jsonHasMember(const std::string& text, const std::string& key, const std::string& what) {
  const nlohmann::json j = parseOrThrow(text, what);
  if (!j.is_object()) throw ContentError(what + ": the JSON text is not an object.");
  auto it = j.find(key);
  return it != j.end() && !it->is_null();
}

std::string layoutJson(const std::string& text, bool indented, const std::string& what) {
  // A negative indent makes dump write everything on one line.
  return parseOrThrow(text, what).dump(indented ? 4 : -1);
}

}  // namespace sky
