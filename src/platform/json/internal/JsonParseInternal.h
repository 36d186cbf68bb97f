// Every JSON text the game reads goes through these: one nesting limit, and every parser failure a
// ContentError that gives the line and column.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Errors.h"

namespace sky::content {

/// The deepest nesting of arrays and objects a content file may have (shipped files use under 10).
inline constexpr int kMaxJsonDepth = 128;
/// The longest name an error message echoes; longer ones are cut.
inline constexpr size_t kMaxEchoedName = 80;

/// `name`, cut to a readable length ("…" and the full length appended when cut).
std::string shortName(std::string_view name);
/// "line L, column C" of a byte offset into `text`.
std::string positionIn(std::string_view text, size_t offset);
/// Where `text` first nests deeper than kMaxJsonDepth ("line L, column C"); empty when it does not.
std::string tooDeep(std::string_view text);

/// Parses `text` with nlohmann's reader; a text that nests too deep or is not valid JSON (a number out
/// of range included) raises ContentError "`what`: not valid JSON (line L, column C: why)".
template <class J = nlohmann::json>
J parseJson(std::string_view text, const std::string& what) {
  if (std::string deep = tooDeep(text); !deep.empty())
    throw ContentError(what + ": not valid JSON (" + deep + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                       " levels).");
  try {
    return J::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The reader's own text names the position in lines and columns already.
    std::string why = e.what();
    if (auto at = why.find("] "); at != std::string::npos) why = why.substr(at + 2);
    throw ContentError(what + ": not valid JSON (" + why + ").");
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(what + ": not valid JSON (" + std::string(e.what()) + ").");
  }
}

}  // namespace sky::content
