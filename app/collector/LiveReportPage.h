// The live report's page: one self-contained HTML file with the charting library inlined.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace skytoss {

/// The page's template: style, layout and the drawing script, with places for the library, the note on
/// the simulated side and the data.
const char* livePageTemplate();

/// Writes the page to `path`: the totals, then each figure observed beside simulated (`simulated` null:
/// observed only). Returns false and a reason when it cannot.
bool writeLivePage(const std::string& path, const nlohmann::json& summary, const nlohmann::json& observed,
                   const nlohmann::json& simulated, const std::string& simulatedNote, const std::string& chartJsFile,
                   std::string& why);

}  // namespace skytoss
