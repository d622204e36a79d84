#include "platform/core/number_text.h"

#include "platform/core/general_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace pelorin {
namespace {

struct Case {
  const char* name;
  double value;
  int digits;
  const char* expected;
};

class GeneralNumberTextTest : public testing::TestWithParam<Case> {};

TEST_P(GeneralNumberTextTest, FormatsInTheGeneralForm) {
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

// The general form as printf writes it in the C locale, the plain way:
// rounded in exponent form first, which fixes the exponent, then written
// fixed or with an exponent, trailing zeros dropped.
std::string PrintfForm(double value, int digits) {
  if (value == 0) return "0";
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  const char* e = std::strchr(buf, 'e');
  const int exponent = std::atoi(e + 1);
  const auto trim = [](std::string text) {
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  };
  if (exponent >= digits || exponent < -4) {
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return trim(std::string(static_cast<const char*>(buf), e)) + exp;
  }
  std::snprintf(buf, sizeof buf, "%.*f", digits - 1 - exponent, value);
  return trim(buf);
}

// Weights, amounts and percentages of every size, short and long digits,
// and the halves where rounding decides: the same text as printf's, and
// the window's text and the batch's bytes one and the same.
TEST(GeneralNumberText, IsPrintfsFormForAnyNumber) {
  std::mt19937_64 random(25);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> places(0, 17);
  const GeneralNumberForm form{QLocale::c()};
  for (int i = 0; i < 200000; ++i) {
    double value = mantissa(random) * std::pow(10.0, exponent(random));
    if (i % 3 == 0) {  // short decimals, as most weights are: 249.677, 18.015
      const double scale = std::pow(10.0, places(random));
      value = std::round(value * scale) / scale;
    }
    if (i % 7 == 0) value = std::nextafter(std::round(value) + 0.5, value);  // next to a half
    if (i % 11 == 0) value = static_cast<float>(value);  // a single, as the client shows it
    if (i % 5 == 0) {
      // A decimal one digit past the precision that ends in 5, the tie of
      // a rounding to 15 digits (or to 7), read as the double nearest to it.
      char text[64];
      std::snprintf(text, sizeof text, "%.*e", i % 10 == 0 ? 14 : 6, value);
      char* const e = std::strchr(text, 'e');
      value = std::strtod((std::string(text, e) + "5" + e).c_str(), nullptr);
    }
    for (const int digits : {15, 7}) {
      const std::string expected = PrintfForm(value, digits);
      ASSERT_EQ(GeneralNumberText(value, digits, QLocale::c()).toStdString(), expected)
          << digits << " digits of " << value;
      ASSERT_EQ(form.Write(value, digits).view(), expected) << digits << " digits of " << value;
    }
  }
}

TEST(GeneralNumberForm, WritesTheLocaleSeparatorAsUtf8) {
  const GeneralNumberForm german{QLocale(QLocale::German)};
  EXPECT_EQ(german.Write(18.015, 15).view(), "18,015");
  EXPECT_EQ(german.Write(6.02214076e23, 15).view(), "6,02214076E+23");
  EXPECT_EQ(german.Write(0, 15).view(), "0");
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  const GeneralNumberForm form{arabic};
  EXPECT_EQ(QString::fromStdString(std::string(form.Write(249.677, 15).view())),
            GeneralNumberText(249.677, 15, arabic));
  EXPECT_EQ(QString::fromStdString(std::string(form.Write(INFINITY, 15).view())),
            GeneralNumberText(INFINITY, 15, arabic));
}

}  // namespace
}  // namespace pelorin
