// The report's streaming figures: the quantile sketch, exact while it holds few values and within its
// bucket width past them, and skill groups taken from the player's number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/EconomyStats.h"

namespace skytoss::testing {
namespace {

double exactQuantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t i = static_cast<size_t>(pos);
  const double f = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

TEST(QuantileSketch, IsExactForFewValuesAndWithinOnePercentForMany) {
  QuantileSketch empty;
  EXPECT_TRUE(std::isnan(empty.quantile(0.5)));

  QuantileSketch few;
  std::vector<double> values;
  for (int i = 0; i < 1000; ++i) {
    const double v = std::fmod(i * 37.0, 1000.0) + 0.5;
    few.add(v);
    values.push_back(v);
  }
  ASSERT_TRUE(few.exact());
  for (double q : {0.0, 0.1, 0.5, 0.9, 1.0}) EXPECT_EQ(few.quantile(q), exactQuantile(values, q)) << q;

  // Many values, heavy-tailed like coins, with zeros and some negatives: past the exact size.
  QuantileSketch many;
  values.clear();
  uint64_t s = 7;
  for (int i = 0; i < 200000; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(s >> 11) / static_cast<double>(1ull << 53);
    const double v = i % 50 == 0 ? 0.0 : i % 97 == 0 ? -u * 10 : std::exp(u * 12);
    many.add(v);
    values.push_back(v);
  }
  ASSERT_FALSE(many.exact());
  EXPECT_EQ(many.count(), 200000);
  std::sort(values.begin(), values.end());
  for (double q : {0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99}) {
    SCOPED_TRACE(q);
    // The value at the sketch's rank, and the sketch's answer within 1% of it.
    const double truth = values[static_cast<size_t>(std::llround(q * (values.size() - 1)))];
    EXPECT_NEAR(many.quantile(q), truth, std::fabs(truth) * 0.01 + 1e-12);
  }
  EXPECT_EQ(many.quantile(0), values.front());
  EXPECT_EQ(many.quantile(1), values.back());
  // Non-numbers are not values.
  many.add(std::nan(""));
  EXPECT_EQ(many.count(), 200000);
}

TEST(CatalogueFigures, SkillGroupsFollowThePlayerNumberAsTheSkillsDo) {
  CatalogueRun c;
  c.name = "shipped";
  c.categories = {"Strength"};
  c.prices = {{10, 20}};
  c.values = {{1.0f, 2.0f}};
  const RunShape shape{10, 2, {0.2, 1.0}};
  CatalogueFigures f(c, shape, defaultTargets());
  ASSERT_EQ(f.groups(), 3);
  // Ten players in thirds, low to high: 1-4, 5-7, 8-10.
  std::vector<int> groups;
  for (int p = 1; p <= 10; ++p) groups.push_back(f.groupOf(p));
  EXPECT_EQ(groups, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(f.groupLabel(0), "skill " + std::string("0.20–0.47"));
  EXPECT_EQ(f.groupLabel(2), "skill " + std::string("0.82–1.00"));
  EXPECT_DOUBLE_EQ(skillOf(1, 10, shape.skill), 0.2);
  EXPECT_DOUBLE_EQ(skillOf(10, 10, shape.skill), 1.0);
  EXPECT_DOUBLE_EQ(skillOf(1, 1, shape.skill), 0.6);
}

}  // namespace
}  // namespace skytoss::testing
