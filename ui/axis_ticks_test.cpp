#include "ui/axis_ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelorin {
namespace {

// Ranges as the isotope plot meets them, the ticks worked out by hand.
struct Case {
  const char* name;
  double low, high;
  int most;
  double step;
  int decimals;
  std::vector<double> values;
};

const Case kCases[] = {
    {"glucose_cluster_room_for_five", 179.4634, 182.6701, 5, 1, 0, {180, 181, 182}},
    {"ends_need_not_be_round", 248.33, 252.53, 4, 1, 0, {249, 250, 251, 252}},
    {"intensity_room_for_six", 0, 100, 6, 20, 0, {0, 20, 40, 60, 80, 100}},
    {"intensity_room_for_three", 0, 100, 3, 50, 0, {0, 50, 100}},
    {"zoomed_fine_cluster", 181.06, 181.08, 5, 0.005, 3, {181.060, 181.065, 181.070, 181.075, 181.080}},
    {"half_units", 180.8, 182.3, 4, 0.5, 1, {181.0, 181.5, 182.0}},
    {"protein", 66418.7, 66461.2, 4, 20, 0, {66420, 66440, 66460}},
    {"room_for_one", 248.4, 252.6, 1, 5, 0, {250}},
    {"no_multiple_inside", 248.4, 248.6, 1, 0.5, 1, {248.5}},
};

class NiceTicksTest : public testing::TestWithParam<Case> {};

TEST_P(NiceTicksTest, RoundValuesWhereTheyBelong) {
  const Case& c = GetParam();
  const AxisTicks ticks = NiceTicks(c.low, c.high, c.most);
  EXPECT_DOUBLE_EQ(ticks.step, c.step);
  EXPECT_EQ(ticks.decimals, c.decimals);
  ASSERT_EQ(ticks.values.size(), c.values.size());
  for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(ticks.values[i], c.values[i], 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(Ranges, NiceTicksTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(NiceTicks, NoneForAnEmptyRangeOrNoRoom) {
  EXPECT_TRUE(NiceTicks(5, 5, 3).values.empty());
  EXPECT_TRUE(NiceTicks(6, 5, 3).values.empty());
  EXPECT_TRUE(NiceTicks(0, 100, 0).values.empty());
}

}  // namespace
}  // namespace pelorin
