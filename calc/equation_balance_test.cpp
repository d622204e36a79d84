// Equations balanced with the compositions the real formula parser reads
// from a real element table, as the front ends will hand them over.
#include "calc/equation_balance.h"

#include "calc/formula_details.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

const ElementTable& Table() {
  static fixtures::AtomsFile atoms([] {
    jet4::Table table = fixtures::OrdinaryAtoms();
    int32_t id = 100;
    for (const auto& [symbol, weight] : std::initializer_list<std::pair<const char*, double>>{
             {"K", 39.0983}, {"Cr", 51.9961}, {"Mn", 54.938043}, {"Fe", 55.845}, {"Zn", 65.38}})
      table.rows.push_back({id++, QString::fromLatin1(symbol), weight});
    return table;
  }());
  return atoms.table();
}

std::vector<SpeciesComposition> Compositions(const ChemicalEquation& equation) {
  std::vector<SpeciesComposition> out;
  for (const auto* side : {&equation.reactants, &equation.products}) {
    for (const EquationSpecies& species : *side) {
      SpeciesComposition composition;
      QString formula = species.formula;
      if (!species.electron)
        for (const ElementAmount& element : FormulaWeightDetails(formula, Table()).composition)
          composition.emplace_back(element.symbol, element.amount);
      out.push_back(composition);
    }
  }
  return out;
}

QString Balanced(const char* text) {
  const ChemicalEquation equation = ReadEquation(QString::fromUtf8(text));
  return BalancedEquationText(equation, BalanceEquation(equation, Compositions(equation)));
}

struct Case {
  const char* name;
  const char* equation;
  const char* balanced;
};

class BalanceTest : public testing::TestWithParam<Case> {};

TEST_P(BalanceTest, GivesTheSmallestWholeCoefficients) {
  EXPECT_EQ(Balanced(GetParam().equation), QString::fromUtf8(GetParam().balanced));
}

// The redox equations are those every analytical course balances: the
// permanganate titration of iron(II), dichromate's half-reaction, copper in
// dilute nitric acid, chlorine from permanganate and hydrochloric acid.
INSTANTIATE_TEST_SUITE_P(Equations, BalanceTest, testing::Values(
    Case{"Propane", "C3H8 + O2 = CO2 + H2O", "C3H8 + 5 O2 = 3 CO2 + 4 H2O"},
    Case{"Arrow", "Fe + O2 → Fe2O3", "4 Fe + 3 O2 → 2 Fe2O3"},
    Case{"AsciiArrowAndGuessedCoefficients", "2H2 + 2 O2 -> H2O", "2 H2 + O2 → 2 H2O"},
    Case{"NoBlanks", "H2+O2=H2O", "2 H2 + O2 = 2 H2O"},
    Case{"HydrateAndGroups", "CuSO4･5H2O = CuSO4 + H2O", "CuSO4･5H2O = CuSO4 + 5 H2O"},
    Case{"States", "Zn(s) + HCl(aq) = ZnCl2(aq) + H2(g)", "Zn(s) + 2 HCl(aq) = ZnCl2(aq) + H2(g)"},
    Case{"Permanganate", "MnO4^- + Fe^2+ + H^+ = Mn^2+ + Fe^3+ + H2O",
         "MnO4^- + 5 Fe^2+ + 8 H^+ = Mn^2+ + 5 Fe^3+ + 4 H2O"},
    Case{"Superscripts", "Cr2O7²⁻ + H⁺ + e⁻ = Cr³⁺ + H2O", "Cr2O7²⁻ + 14 H⁺ + 6 e⁻ = 2 Cr³⁺ + 7 H2O"},
    Case{"BareCharges", "Ag+ + Cl- = AgCl", "Ag+ + Cl- = AgCl"},
    Case{"NitricAcid", "Cu + HNO3 = Cu(NO3)2 + NO + H2O", "3 Cu + 8 HNO3 = 3 Cu(NO3)2 + 2 NO + 4 H2O"},
    Case{"ChlorineFromPermanganate", "KMnO4 + HCl = KCl + MnCl2 + H2O + Cl2",
         "2 KMnO4 + 16 HCl = 2 KCl + 2 MnCl2 + 8 H2O + 5 Cl2"},
    Case{"DecimalAmounts", "C2H5OH + O2 = CO2 + H1.5O0.75", "C2H5OH + 3 O2 = 2 CO2 + 4 H1.5O0.75"}),
    [](const auto& info) { return std::string(info.param.name); });

class UnbalanceableTest : public testing::TestWithParam<Case> {};

TEST_P(UnbalanceableTest, SaysWhy) {
  try {
    FAIL() << Balanced(GetParam().equation).toStdString();
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::BadEquation);
    EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().balanced));
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, UnbalanceableTest, testing::Values(
    Case{"ElementOnOneSide", "NaCl = Na + Cl2 + O2", "O appears only among the products, so the equation cannot be balanced"},
    Case{"NoBalance", "H2O = H2O2", "No coefficients balance the atoms"},
    Case{"ChargeCannotBalance", "Fe^2+ = Fe^3+", "No coefficients balance both the atoms and the charge"},
    Case{"TwoReactions", "H2 + O2 = H2O + H2O2", "The equation balances in 2 independent ways; it holds more than one reaction"},
    Case{"WrongSide", "H2O2 = H2O + H2", "H2 would have to be on the other side"},
    Case{"TakesNoPart", "Na + Cl2 + e^- = NaCl", "e^- takes no part: the equation balances only without it"},
    Case{"NinthDecimalCounts", "C47.340000004 = C",
         "The equation balances only with coefficients past 1,000,000,000: its decimal amounts hold too many digits"},
    Case{"CoefficientsPastAnyReaction", "C9.44444444 + O244.44444444 = CO",
         "The equation balances only with coefficients past 1,000,000,000: its decimal amounts hold too many digits"},
    Case{"NoArrow", "H2 + O2", "The equation has no \"=\" or \"→\" between its sides"},
    Case{"TwoArrows", "A = B = C", "The equation has 2 arrows; it needs one"},
    Case{"EmptySide", "H2 + O2 =", "The equation has no products"},
    Case{"EmptySpecies", "H2 + + O2 = H2O", "The reactants \"H2 + + O2\" hold an empty species"},
    Case{"CountOrCharge", "Fe3+ = Fe", "\"Fe3+\" could be a count or a charge: write the charge behind \"^\" (Fe^3+)"},
    Case{"BadCharge", "Fe^x = Fe", "\"Fe^x\" has a charge \"^x\" that is not a number and a sign"},
    Case{"NothingWeighed", "Xx + H2 = H2", "Xx holds no atom of the element table and no charge"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadEquation, ReadsChargesStatesAndCoefficients) {
  const ChemicalEquation equation = ReadEquation(u"2 SO4^2- + Fe³⁺ + e^- → Fe(s)");
  ASSERT_EQ(equation.reactants.size(), 3u);
  EXPECT_EQ(equation.reactants[0].text, QStringLiteral("SO4^2-"));
  EXPECT_EQ(equation.reactants[0].formula, QStringLiteral("SO4"));
  EXPECT_EQ(equation.reactants[0].charge, -2);
  EXPECT_EQ(equation.reactants[1].formula, QStringLiteral("Fe"));
  EXPECT_EQ(equation.reactants[1].charge, 3);
  EXPECT_TRUE(equation.reactants[2].electron);
  EXPECT_EQ(equation.products[0].text, QStringLiteral("Fe(s)"));
  EXPECT_EQ(equation.products[0].formula, QStringLiteral("Fe"));
  EXPECT_EQ(equation.arrow, QStringLiteral("→"));
}

}  // namespace
}  // namespace pelorin
