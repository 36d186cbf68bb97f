/*
 * Checks an upgrade catalogue and gathers its faults as readable messages instead of stopping at
 * the first. checkCatalogueFile loads a file and hands the result to catalogueProblems, which
 * works on a catalogue already in memory. Load errors come back in the same list form, so a caller
 * only tests for empty.
 */
#include "progression/CatalogueCheck.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/content/AssetStore.h"
#include "platform/core/Errors.h"
#include "platform/math/NumberText.h"
#include "progression/UpgradeConfigScriptableObject.h"

namespace skytoss {

std::vector<std::string> catalogueProblems(const UpgradeConfigScriptableObject& catalogue) {
  std::vector<std::string> problems;
  const auto& categories = catalogue.upgradeConfigData;
  // Returning here also protects the front() call below, which needs at least one category.
  if (categories.empty()) {
    problems.push_back("the catalogue has no categories");
    return problems;
  }
  if (categories.front().name != "Strength")
    problems.push_back("the first category is '" + categories.front().name +
                       "': it sets the flight's height and must be 'Strength'");
  std::set<std::string> seen;
  bool offline = false;
  for (size_t i = 0; i < categories.size(); ++i) {
    const UpgradeData& c = categories[i];
    // Unnamed categories are labelled by position counted from 1, while level records below are
    // numbered from 0.
    const std::string label = c.name.empty() ? "category " + std::to_string(i + 1) : "category '" + c.name + "'";
    // Unnamed categories never enter the set, so two of them are not also reported as duplicates.
    if (c.name.empty()) problems.push_back(label + " has no name");
    else if (!seen.insert(c.name).second) problems.push_back(label + " appears twice");
    if (c.name == "Offline Earnings") offline = true;
    if (c.levels.empty()) problems.push_back(label + " has no levels");
    for (size_t k = 0; k < c.levels.size(); ++k) {
      const UpgradeLevelData& l = c.levels[k];
      const std::string at = label + ", level record " + std::to_string(k);
      if (l.price < 0) problems.push_back(at + ": the price " + std::to_string(l.price) + " is negative");
      if (!std::isfinite(l.value) || l.value < 0)
        problems.push_back(at + ": the value " + sky::toText(l.value) + " is negative");
      // Level 1 is where a player starts, so only a level from 2 up is sold; the ladder's last record
      // is its top, and every level sold below it must change the value.
      if (k >= 2 && l.value == c.levels[k - 1].value)
        problems.push_back(at + ": the value " + sky::toText(l.value) + " is the level below's, so the level sells nothing");
    }
  }
  if (!offline) problems.push_back("there is no category named 'Offline Earnings'");
  return problems;
}

std::vector<std::string> checkCatalogueFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error code overload a failed lookup does not throw; a directory or an unreadable path
  // also ends up as this message.
  if (!fs::is_regular_file(path, ec)) return {"no such file"};
  // Made absolute because a bare file name has an empty parent path, and the store below is opened
  // on the parent folder.
  const fs::path file = fs::absolute(path, ec);
  try {
    sky::AssetStore store(file.parent_path().string());
    auto catalogue = store.load<UpgradeConfigScriptableObject>(file.filename().string());
    return catalogueProblems(*catalogue);
  } catch (const sky::Error& e) {
    // Only sky::Error becomes a message; other exceptions pass on to the caller.
    return {e.what()};
  }
}

}  // namespace skytoss
