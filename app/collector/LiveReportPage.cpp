// The live report's page: the template app/report/live.html, built into the program, filled in.
#include "app/collector/LiveReportPage.h"

#include "app/ReportPage.h"

namespace skytoss {

// Reads the charting library first, so when that fails nothing has been written at `path`.
bool writeLivePage(const std::string& path, const nlohmann::json& summary, const nlohmann::json& observed,
                   const nlohmann::json& simulated, const std::string& simulatedNote, const std::string& chartJsFile,
                   std::string& why) {
  std::string chartJs;
  if (!readChartLibrary(chartJsFile, chartJs, why)) return false;
  const nlohmann::json data{{"summary", summary}, {"observed", observed}, {"simulated", simulated}};
  // The note lands in the page as markup, so it is escaped; a null `simulated` ignores it.
  const std::string note = simulated.is_null() ? std::string("No simulation beside it.") : "Simulated: " + htmlText(simulatedNote) + ".";
  // The replace handler puts U+FFFD for bytes that are not UTF-8, where the default one would
  // throw.
  return writePage(path, livePageTemplate(),
                   {{"<!--live:chart-->", chartJs},
                    {"<!--live:note-->", note},
                    {"<!--live:data-->", jsonBlock(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))}},
                   why);
}

}  // namespace skytoss
