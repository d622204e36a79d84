// The formula as the weight rules counted it, worked out by hand.
#include "calc/counted_formula.h"

#include "calc/formula_details.h"
#include "elements/testing/ordinary_atoms.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct CountedCase {
  const char* name;
  const char16_t* formula;
  const char* counted;
};

using CountedFormulaCases = ::testing::TestWithParam<CountedCase>;

TEST_P(CountedFormulaCases, InHillOrder) {
  QString text = QString::fromUtf16(GetParam().formula);
  const FormulaDetails details = FormulaWeightDetails(text, fixtures::OrdinaryTable());
  EXPECT_EQ(CountedFormula(details).toStdString(), GetParam().counted);
}

const CountedCase kCountedCases[] = {
    {"Hydrate", u"CuSO4\uFF655H2O", "CuH10O9S"},
    {"CarbonThenHydrogen", u"CH3COOH", "C2H4O2"},
    {"NoCarbonAllAlphabetical", u"[Co(NH3)6]Cl3", "Cl3CoH18N6"},
    {"PointReadAsDecimal", u"CuSO4.5H2O", "CuH2O5.5S"},
    {"CarbonWithoutHydrogen", u"Na2CO3", "CNa2O3"},
    {"LetterCaseAsStored", u"nacl", "Cl"},
    {"ACountOfZeroStays", u"0H2O", "H0O0"},
    {"NothingRead", u"\u30FB", ""},
    {"Empty", u"", ""},
};
INSTANTIATE_TEST_SUITE_P(Typed, CountedFormulaCases, ::testing::ValuesIn(kCountedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
