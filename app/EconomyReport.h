// The economy report: one self-contained HTML page of a run's figures.
#pragma once
#include <string>
#include <vector>

#include "app/EconomyStats.h"

namespace skytoss {

/// The page's template: style, layout and the drawing script, with places for the body, data and library.
const char* economyPageTemplate();

/// Writes the report page to `file`: the plots (with the charting library inlined from `chartJsFile`)
/// and tables of every catalogue side by side. Returns false and a reason when it cannot.
bool writeReport(const std::string& file, const std::vector<CatalogueFigures>& catalogues, const std::string& settings,
                 const std::string& chartJsFile, const EconomyTargets& targets, std::string& why);

}  // namespace skytoss
