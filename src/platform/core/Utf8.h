// Utf8: reading the code points of UTF-8 text, the one decoder every text of the platform goes through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sky {

/// What an ill-formed part of a text reads as.
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

/// One code point read from UTF-8, and how many bytes it took.
struct Utf8Read {
  uint32_t codePoint = 0;
  size_t length = 0;
};

/// The character at the start of `text` (which is not empty). An ill-formed sequence (a stray
/// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a sequence cut short)
/// reads as kReplacementCharacter and takes the bytes that could still have begun a well-formed one,
/// at least one: each ill-formed part of a text is one replacement, and a good character after it is
/// never swallowed.
Utf8Read readUtf8(std::string_view text);

/// The code points of UTF-8 `text`, each ill-formed part read as one kReplacementCharacter.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace sky
