/*
 * Text helpers for content errors; parseJson calls tooDeep before parsing, and a non-empty
 * position from it stops the load.
 */
#include "JsonParseInternal.h"

namespace sky::content {

std::string shortName(std::string_view name) {
  if (name.size() <= kMaxEchoedName) return std::string(name);
  // name[cut] is the first byte dropped: a three-byte character at 79..81 moves the cut from 80 to
  // 79.
  size_t cut = kMaxEchoedName;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return std::string(name.substr(0, cut)) + "…(" + std::to_string(name.size()) + " bytes)";
}

std::string positionIn(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  // Stops at the text's end if offset lies beyond it.
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string tooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" doesn't end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Reports the 129th bracket open at once; 128 pass.
      if (++depth > kMaxJsonDepth) return positionIn(text, i);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

}  // namespace sky::content
