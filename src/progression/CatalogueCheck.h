// CatalogueCheck: what makes an upgrade catalogue unplayable, found before any scene uses it.
#pragma once
#include <string>
#include <vector>

namespace skytoss {

struct UpgradeConfigScriptableObject;

/// Every fault of a catalogue the game cannot run with: no categories, a first category that is not
/// "Strength", no "Offline Earnings", an unnamed or repeated category, a category without levels, a
/// negative price or value. Each message names the category and level. Empty when it is sound.
std::vector<std::string> catalogueProblems(const UpgradeConfigScriptableObject& catalogue);

/// Reads the catalogue file at `path` through the type registry (so a field or type error is named as
/// the content loader names it) and checks it; the problems, or empty when it is sound.
std::vector<std::string> checkCatalogueFile(const std::string& path);

}  // namespace skytoss
