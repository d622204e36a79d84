// The formula as the weight rules counted it, worked out by hand.
#include "calc/counted_formula.h"

#include "calc/formula_details.h"
#include "calc/formula_weight.h"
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
    {"ACountOfZeroIsLeftOut", u"C0H4", "H4"},
    {"ALastCountOfZeroIsLeftOut", u"H2O0", "H2"},
    {"NothingCountedInAll", u"0H2O", ""},
    {"ALongCountInPlainDigits", u"H1234567890123456", "H1234567890123456"},
    {"ASmallFractionWithoutExponent", u"H0.0000001", "H0.0000001"},
    {"TheShortestDigitsOfTheSum", u"H0.1H0.2", "H0.30000000000000004"},
    {"ElevenElementsCarbonFirst", u"HCNONaPSClCaCoCu", "CHCaClCoCuNNaOPS"},
    {"TenElementsAllAlphabetical", u"HNONaPSClCaCoCu", "CaClCoCuHNNaOPS"},
    {"NothingRead", u"\u30FB", ""},
    {"Empty", u"", ""},
};
INSTANTIATE_TEST_SUITE_P(Typed, CountedFormulaCases, ::testing::ValuesIn(kCountedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The counted formula reads back to the same amounts, so to the weight of
// the formula it was counted from, but for the order of the sum.
TEST_P(CountedFormulaCases, ReadsBackToTheSameWeight) {
  QString text = QString::fromUtf16(GetParam().formula);
  const FormulaDetails details = FormulaWeightDetails(text, fixtures::OrdinaryTable());
  QString counted = CountedFormula(details);
  EXPECT_DOUBLE_EQ(FormulaWeight(counted, fixtures::OrdinaryTable()), details.weight) << counted.toStdString();
}

}  // namespace
}  // namespace pelorin
