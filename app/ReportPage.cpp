/*
 * Prepares text for HTML report pages and writes the finished file. Library code, JSON and plain
 * text each have their own escaping, because each can break the page in a different way. writePage
 * inserts texts exactly as given, so they must have been escaped before they reach it. The
 * functions that can fail return false and leave the reason in why.
 */
#include "app/ReportPage.h"

#include <fstream>
#include <sstream>

namespace skytoss {

bool readChartLibrary(const std::string& file, std::string& code, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  code = text.str();
  if (code.empty()) {
    why = "the charting library '" + file + "' is missing (scripts/setup installs it)";
    return false;
  }
  // Code inside a script element: only a closing tag needs breaking.
  for (size_t at = code.find("</script"); at != std::string::npos; at = code.find("</script", at + 2)) code.replace(at, 2, "<\\/");
  return true;
}

std::string htmlText(const std::string& text) {
  std::string o;
  o.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

std::string jsonBlock(std::string json) {
  for (size_t at = 0; (at = json.find('<', at)) != std::string::npos;) json.replace(at, 1, "\\u003c");
  return json;
}

bool writePage(const std::string& file, std::string page, const std::vector<PagePlace>& places, std::string& why) {
  std::vector<size_t> at;
  for (const PagePlace& p : places) {
    at.push_back(page.find(p.mark));
    if (at.back() == std::string::npos || (at.size() > 1 && at.back() < at[at.size() - 2])) {
      why = "the report page's template has lost one of its places";
      return false;
    }
  }
  // Filled from the last place back, so nothing inserted is read as a place and the others stay where they were.
  for (size_t i = places.size(); i-- > 0;) page.replace(at[i], places[i].mark.size(), places[i].text);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << page;
  // Closing flushes what is still buffered, so a write that fails only then also shows in the
  // check below.
  out.close();
  if (!out) {
    why = "cannot write '" + file + "'";
    return false;
  }
  return true;
}

}  // namespace skytoss
