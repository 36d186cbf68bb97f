// The web build's float conversions (printing and strtod) agree with the standard library's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/math/FloatChars.h"

namespace sky {
namespace {

#if defined(__cpp_lib_to_chars)
// Writes f with to_chars, which with no format picks the shortest text that reads back as the same
// float, then reads that text as a double. The double therefore holds the short decimal, not the
// float's own binary value: 0.1f gives 0.1, not 0.100000001.
double shortestByLibrary(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

TEST(FloatChars, PrintingFindsTheSameShortestDecimalAsTheLibrary) {
  std::vector<float> cases{0.0f, -0.0f, 0.1f, 1.0f / 3.0f, 2.5f, 1e7f, 1.2345678e7f, 16777217.0f, 3.4028235e38f,
                           1.17549435e-38f, 1.4e-45f, -123.456f, 0.3f, 100.0f, 1e-5f};
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns spread the cases over all exponents, subnormals included. NaN and the
    // infinities are dropped below, since NaN would not even equal itself.
    uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, sizeof f);
    if (std::isfinite(f)) cases.push_back(f);
  }
  for (float f : cases) {
    SCOPED_TRACE(std::to_string(f));
    const double printed = floatchars::shortestDecimalByPrinting(f);
    EXPECT_EQ(static_cast<float>(printed), f);
    // Stricter than the round trip above: a longer decimal could also narrow to f, but would be a
    // different double.
    EXPECT_EQ(printed, shortestByLibrary(f));
  }
}

TEST(FloatChars, StrtodReadsJsonNumbersAsFromChars) {
  struct Case {
    const char* text;
    std::errc ec;
  };
  const Case cases[] = {{"0.5", std::errc()},      {"-12.25e3", std::errc()}, {"1e-7", std::errc()},
                        {"123456789012345678901234", std::errc()},          {"1e400", std::errc::result_out_of_range},
                        {"2.2250738585072014e-308", std::errc()},           {"abc", std::errc::invalid_argument}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The number is followed by more text, as inside a JSON document.
    const std::string doc = std::string(c.text) + ",1]";
    const char* first = doc.data();
    const char* last = doc.data() + std::strlen(c.text);
    // None of the texts parses to -1, so a value still at -1 shows that nothing was written.
    double ours = -1, theirs = -1;
    const auto a = floatchars::decimalToDoubleByStrtod(first, last, ours);
    const auto b = std::from_chars(first, last, theirs);
    EXPECT_EQ(a.ec, c.ec);
    EXPECT_EQ(a.ec, b.ec);
    // The end pointer must match on errors too, since a parser goes on from there.
    EXPECT_EQ(a.ptr, b.ptr);
    if (c.ec == std::errc()) EXPECT_EQ(ours, theirs);
    else EXPECT_EQ(ours, -1);  // untouched on an error, as from_chars leaves it
  }
}
#endif

}  // namespace
}  // namespace sky
