// The platform's UTF-8 decoder on well-formed text and on every kind of ill-formed sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Utf8.h"

using namespace sky;

namespace {

// Keeps the expected code points in the table short enough to read beside their bytes.
constexpr uint32_t R = kReplacementCharacter;

struct Case {
  const char* what;
  // A std::string so that a row can hold a zero byte; such a row must pass its length, because
  // construction from a plain literal stops at the first zero.
  std::string bytes;
  std::vector<uint32_t> codePoints;
};

// Bytes that could still begin a valid character are replaced together, and a byte that cannot
// continue one starts a new part. E2 82 before z gives one replacement. In ED A0 80 the A0 may not
// follow ED, so ED stands alone and the two strays after it bring the total to three.
TEST(Utf8, DecodesWellFormedAndReplacesEachIllFormedPartOnce) {
  // A hex escape takes in every hex digit that follows it, so a letter from a to f right after one
  // would change the byte. The rows put z there instead.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"ASCII", "Az 0~", {'A', 'z', ' ', '0', '~'}},
      {"NUL is a character", std::string("a\0b", 3), {'a', 0, 'b'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"smallest two-byte", "\xC2\x80", {0x80}},
      {"largest two-byte", "\xDF\xBF", {0x7FF}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"smallest three-byte", "\xE0\xA0\x80", {0x800}},
      {"just below the surrogates", "\xED\x9F\xBF", {0xD7FF}},
      {"just above the surrogates", "\xEE\x80\x80", {0xE000}},
      {"largest three-byte", "\xEF\xBF\xBF", {0xFFFF}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"smallest four-byte", "\xF0\x90\x80\x80", {0x10000}},
      {"largest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", {'a', 0xE9, 0x20AC, 0x1F600, 'z'}},
      // Ill-formed: one replacement per part, and the next good character survives.
      {"stray continuation", "a\x80z", {'a', R, 'z'}},
      {"two stray continuations", "\x80\xBF", {R, R}},
      {"overlong slash, two bytes", "\xC0\xAF", {R, R}},
      {"overlong NUL", "\xC0\x80", {R, R}},
      {"overlong C1 lead", "\xC1\xBF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"overlong three-byte at the edge", "\xE0\x9F\xBF", {R, R, R}},
      {"overlong four-byte", "\xF0\x80\x80\xAF", {R, R, R, R}},
      {"overlong four-byte at the edge", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"first surrogate", "\xED\xA0\x80", {R, R, R}},
      {"last surrogate", "\xED\xBF\xBF", {R, R, R}},
      {"surrogate pair spelled out", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"F5 lead", "\xF5\x80\x80\x80", {R, R, R, R}},
      {"FF byte", "a\xFFz", {'a', R, 'z'}},
      {"FE byte", "\xFE", {R}},
      {"two-byte cut short at the end", "a\xC3", {'a', R}},
      {"three-byte cut short at the end", "a\xE2\x82", {'a', R}},
      {"four-byte cut short at the end", "a\xF0\x9F\x98", {'a', R}},
      {"cut short by ASCII", "\xE2\x82z", {R, 'z'}},
      {"cut short by a new lead", "\xF0\x9F\xC3\xA9", {R, 0xE9}},
      {"lead after lead", "\xC3\xC3\xA9", {R, 0xE9}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.codePoints) << c.what;
}

// The length is how far a caller must advance to reach the next character; the trailing "!" shows
// that what follows is not counted.
TEST(Utf8, ReadSaysHowManyBytesACharacterTook) {
  EXPECT_EQ(readUtf8("\xF0\x9F\x98\x80!").length, 4u);
  EXPECT_EQ(readUtf8("\xF0\x9F\x98\x80!").codePoint, 0x1F600u);
  const Utf8Read cut = readUtf8("\xE2\x82z");
  EXPECT_EQ(cut.codePoint, R);
  EXPECT_EQ(cut.length, 2u);  // the z is left for the next read
  // Only the ED is consumed, which agrees with the three replacements this sequence gets in the
  // table above.
  EXPECT_EQ(readUtf8("\xED\xA0\x80").length, 1u);
}

}  // namespace
