// What the program's HTML reports share: a page template whose places take the charting library, the
// figures as a data block and the page's words, each filled once, and the page written.
#pragma once
#include <string>
#include <vector>

namespace skytoss {

/// The charting library's code from `file`, safe inside a script element. False and a reason when the
/// file is missing or empty.
bool readChartLibrary(const std::string& file, std::string& code, std::string& why);

/// JSON text safe inside a script element: every '<' escaped, so no text in it can end the element.
std::string jsonBlock(std::string json);

/// `text` safe as HTML text or an attribute's value.
std::string htmlText(const std::string& text);

/// A place in a page template, as it stands there (`<!--economy:body-->`), and what goes in it.
struct PagePlace {
  std::string mark;
  std::string text;
};

/// Fills `page`'s places, given in the order they stand in it, and writes the page to `file`. False and a
/// reason when the template has lost a place or the file cannot be written.
bool writePage(const std::string& file, std::string page, const std::vector<PagePlace>& places, std::string& why);

}  // namespace skytoss
