// Strings read from files are printed on a terminal only once they cannot drive it.
#include <gtest/gtest.h>

#include "app/Commands.h"

namespace skytoss::testing {
namespace {

TEST(TerminalText, ControlsAndBrokenBytesAreWrittenOutAndTextPassesAsItIs) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"play session", "play session"},
      {"\x1b]0;owned\x07\x1b[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
      {"line\nbreak\r", "line\\x0Abreak\\x0D"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 text stays
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                      // the one-character escape of C1
      {"\xC0\xAF", "\\xC0\\xAF"},                                // an overlong slash
      {"cut \xE2\x82", "cut \\xE2\\x82"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace skytoss::testing
