#include "platform/core/Utf8.h"

namespace sky {

Utf8Read readUtf8(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  // How many continuation bytes follow the lead, and the range the first of them must be in: the
  // narrower ranges rule out overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
  size_t more = 0;
  unsigned char low = 0x80, high = 0xBF;
  uint32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1};  // a continuation byte, C0/C1 (always overlong), F5..FF
  }
  for (size_t k = 1; k <= more; ++k) {
    if (k >= text.size()) return {kReplacementCharacter, k};
    const unsigned char c = byte(k);
    if (c < low || c > high) return {kReplacementCharacter, k};
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  return {cp, more + 1};
}

std::vector<uint32_t> decodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Read r = readUtf8(text);
    out.push_back(r.codePoint);
    text.remove_prefix(r.length);
  }
  return out;
}

}  // namespace sky
