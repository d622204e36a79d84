#include "platform/core/number_text.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct Case {
  const char* name;
  double value;
  int digits;
  const char* expected;
};

class GeneralNumberTextTest : public testing::TestWithParam<Case> {};

TEST_P(GeneralNumberTextTest, FormatsAsThePlatform) {
  const Case& c = GetParam();
  EXPECT_EQ(GeneralNumberText(c.value, c.digits, QLocale::c()).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralNumberTextTest,
    testing::Values(
        Case{"zero", 0.0, 15, "0"},
        Case{"negativeZero", -0.0, 15, "0"},
        Case{"integer", 18.0, 15, "18"},
        Case{"noTrailingZeros", 18.5, 7, "18.5"},
        Case{"doubleKeeps15", 249.685, 15, "249.685"},
        Case{"doubleRoundsAt15", 1.0 / 3.0, 15, "0.333333333333333"},
        Case{"singleRoundsAt7", 249.6849975585937, 7, "249.685"},
        Case{"singleOf18Point015", 18.01499938964844, 7, "18.015"},
        Case{"largestFixedDouble", 999999999999999.0, 15, "999999999999999"},
        Case{"exponentFromPrecision", 1e15, 15, "1E+15"},
        Case{"roundingReachesExponent", 9999999.5, 7, "1E+07"},
        Case{"singleJustFixed", 1234567.0, 7, "1234567"},
        Case{"smallFixed", 0.0001, 15, "0.0001"},
        Case{"smallExponent", 0.00001234, 15, "1.234E-05"},
        Case{"negative", -2.5, 7, "-2.5"},
        Case{"avogadro", 6.02214076e23, 15, "6.02214076E+23"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(GeneralNumberText, UsesTheLocaleDecimalSeparator) {
  EXPECT_EQ(GeneralNumberText(18.015, 15, QLocale(QLocale::German)), QStringLiteral("18,015"));
  EXPECT_EQ(GeneralNumberText(1234567.5, 15, QLocale(QLocale::German)), QStringLiteral("1234567,5"));
}

}  // namespace
}  // namespace pelorin
