#include "platform/core/leading_number.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pelorin {
namespace {

struct NumberCase {
  const char* name;
  const char16_t* text;
  double value;
};

class LeadingNumberCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberCases, Reads) {
  EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf16(GetParam().text)), GetParam().value);
}

const NumberCase kNumberCases[] = {
    {"Empty", u"", 0},
    {"NoNumber", u"abc", 0},
    {"Integer", u"12", 12},
    {"Fraction", u"1.008", 1.008},
    {"SmallFraction", u"0.005", 0.005},
    {"LonePoint", u".", 0},
    {"TwoPointsFirst", u"..5", 0},
    {"PointFive", u".5", 0.5},
    {"FiveThenPoint", u"5.", 5},
    {"SecondPointEnds", u"1.2.3", 1.2},
    {"BlanksAnywhere", u" 1 2\t.\n5x", 12.5},
    {"Minus", u"-2.5", -2.5},
    {"Plus", u"+4", 4},
    {"TwoSignsAreNoNumber", u"+-4", 0},
    {"Exponent", u"6.02214076E23", 6.02214076e23},
    {"NegativeExponent", u"1.5e-3", 0.0015},
    {"ExponentNeedsDigits", u"7E", 7},
    {"LongDigits", u"12345678901234567890123", 12345678901234567890123.0},
    {"ManyFractionDigits", u"0.1000000000000000000000000000001", 0.1},
    {"TinyIsZero", u"1e-400", 0},
    {"LargestDouble", u"1.7976931348623157e308", 1.7976931348623157e308},
    {"BlankAfterSign", u"- 3", -3},
    {"BlanksInExponent", u"2 e - 3", 0.002},
    {"PlusExponent", u"1e+2", 100},
    {"ExponentEndsAtLetter", u"4e1x5", 40},
    {"ZerosThenExponent", u"0.000e999999", 0},
};
INSTANTIATE_TEST_SUITE_P(Numbers, LeadingNumberCases, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeadingNumber, KeepsTheSignOfZero) {
  EXPECT_TRUE(std::signbit(LeadingNumber(u"-0.0")));
  EXPECT_TRUE(std::signbit(LeadingNumber(u"-1e-400")));
  EXPECT_FALSE(std::signbit(LeadingNumber(u"0")));
}

// Every digit of a long run can decide the rounding, so all of them are read.
TEST(LeadingNumber, ReadsEveryDigitOfALongRun) {
  const QString justOverOne = QStringLiteral("1.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
  EXPECT_EQ(LeadingNumber(justOverOne), 1.0);
  // 2^53 + 1 lies halfway between two doubles: the 1 far behind it rounds up.
  const QString halfway = QStringLiteral("9007199254740993");
  EXPECT_EQ(LeadingNumber(halfway), 9007199254740992.0);
  EXPECT_EQ(LeadingNumber(halfway + u'.' + QString(300, QLatin1Char('0')) + u'1'), 9007199254740994.0);
}

TEST(LeadingNumber, BeyondADoubleIsOverflow) {
  for (const QString& text : {QString(400, QLatin1Char('9')), QStringLiteral("2e308"),
                              QStringLiteral("-1e999999999999")}) {
    try {
      LeadingNumber(text);
      ADD_FAILURE() << "no overflow for " << text.toStdString();
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::Overflow);
    }
  }
}

}  // namespace
}  // namespace pelorin
