// JsonText: checks and layout of JSON held as text, for code that exchanges JSON with outside parties.
#pragma once
#include <string>

namespace sky {

/// Whether `text` is a JSON object with a non-null member `key`. ContentError naming `what` when the text
/// is not valid JSON or not an object.
bool jsonHasMember(const std::string& text, const std::string& key, const std::string& what);

/// The same JSON laid out again: compact, or indented by four spaces. ContentError naming `what` when the
/// text is not valid JSON.
std::string layoutJson(const std::string& text, bool indented, const std::string& what);

}  // namespace sky
