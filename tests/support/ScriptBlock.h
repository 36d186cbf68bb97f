// A page's script element of a given id: the text the page's own script reads its figures from.
#pragma once
#include <string>

/// The text of `<script type="application/json" id="ID">` in `page` ("" when there is none).
inline std::string jsonScriptBlock(const std::string& page, const std::string& id) {
  const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
  const size_t at = page.find(open);
  if (at == std::string::npos) return "";
  const size_t from = at + open.size();
  return page.substr(from, page.find("</script>", from) - from);
}
