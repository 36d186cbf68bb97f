// compareText: the root collation's order, as names are sorted for people.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/TextOrder.h"

namespace {

TEST(TextOrderTest, FollowsTheRootCollation) {
  struct Case {
    std::string a, b;
    int order;
  } cases[] = {
      {"Point 10", "Point 2", -1},  // character by character, not by number
      {"a", "B", -1},               // letters before case
      {"B", "a", 1},
      {"e", "\xC3\xA9", -1},        // e before e-acute, which comes before f
      {"\xC3\xA9", "f", -1},
      {"Waypoint", "Waypoint", 0},
      {"", "a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(sky::compareText(c.a, c.b), c.order) << c.a << " / " << c.b;
}

}  // namespace
