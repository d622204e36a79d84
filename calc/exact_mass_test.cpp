// Monoisotopic and nominal masses and the m/z of ions, against values worked
// by hand from isotopes.csv (the most abundant isotope of each element, the
// CODATA 2018 electron).
#include "calc/exact_mass.h"

#include "calc/formula_weight.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"
#include "platform/core/testing/expect_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <span>

namespace pelorin {
namespace {

using namespace Qt::StringLiterals;

IsotopeFormula Isotopes(const char16_t* formula) {
  QString text = QString::fromUtf16(formula);
  return MatchIsotopes(FormulaWeightDetails(text, fixtures::OrdinaryTable()).composition);
}

struct MassCase {
  const char* name;
  const char16_t* formula;
  double monoisotopic;  // to 6 places
  double nominal;
};

using ExactMasses = ::testing::TestWithParam<MassCase>;

TEST_P(ExactMasses, SumTheMostAbundantIsotopes) {
  const MassCase& c = GetParam();
  const IsotopeFormula formula = Isotopes(c.formula);
  EXPECT_NEAR(MonoisotopicMass(formula), c.monoisotopic, 5e-7);
  EXPECT_DOUBLE_EQ(NominalMass(formula), c.nominal);
  // Summed straight from the composition, the same to the bit.
  QString text = QString::fromUtf16(c.formula);
  const double straight = MonoisotopicMass(FormulaWeightDetails(text, fixtures::OrdinaryTable()).composition);
  EXPECT_EQ(std::bit_cast<uint64_t>(straight), std::bit_cast<uint64_t>(MonoisotopicMass(formula)));
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, ExactMasses,
    ::testing::Values(MassCase{"Water", u"H2O", 18.010565, 18}, MassCase{"Glucose", u"C6H12O6", 180.063388, 180},
                      MassCase{"Salt", u"NaCl", 57.958622, 58},
                      MassCase{"Hydrate", u"CuSO4･5H2O", 248.934150, 249},
                      MassCase{"Brackets", u"Ca3(PO4)2", 309.794613, 310},
                      MassCase{"Insulin", u"C257H383N65O77S6", 5803.637650, 5801},
                      MassCase{"DecimalAmount", u"H1.5", 1.511738, 1.5}, MassCase{"Empty", u"", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExactMass, HeavyWaterWeighsItsDeuterium) {
  const IsotopeFormula formula = MatchIsotopes({{QStringLiteral("D"), 2, 2.014}, {QStringLiteral("O"), 1, 15.999}});
  EXPECT_NEAR(MonoisotopicMass(formula), 2 * 2.014101777844 + 15.994914619, 1e-9);
  EXPECT_EQ(NominalMass(formula), 20);
}

TEST(ExactMass, ASymbolTheIsotopeTableLacksMakesTheFiguresUnknown) {
  const std::vector<ElementAmount> composition{{QStringLiteral("C"), 1, 12.011}, {QStringLiteral("Xx"), 2, 100}};
  const char* const why =
      "The isotope table holds no Xx, which the element table does: the exact masses and the pattern are unknown";
  EXPECT_ERROR(MatchIsotopes(composition), ErrorCode::NoIsotopes, why);
  EXPECT_ERROR(MonoisotopicMass(composition), ErrorCode::NoIsotopes, why);
}

// The likeliest isotopologue by a second method: every way of sharing n
// atoms of each element among its isotopes, weighed by the multinomial.
double LikeliestByEnumeration(const IsotopeFormula& formula) {
  double mass = 0;
  for (const IsotopeAmount& part : formula) {
    const int n = int(part.amount);
    const std::span<const double> p = part.element->abundances;
    double best = -1, bestMass = 0;
    std::vector<int> k(p.size(), 0);
    // each sharing of n among the isotopes, in turn
    const auto visit = [&](auto&& self, std::size_t i, int left) -> void {
      if (i + 1 == p.size()) {
        k[i] = left;
        double logP = std::lgamma(n + 1.0), m = 0;
        for (std::size_t j = 0; j < p.size(); ++j) {
          logP += k[j] * std::log(p[j]) - std::lgamma(k[j] + 1.0);
          m += k[j] * part.element->isotopes[j].mass;
        }
        if (logP > best || best == -1) best = logP, bestMass = m;
        return;
      }
      for (int c = 0; c <= left; ++c) {
        k[i] = c;
        self(self, i + 1, left - c);
      }
    };
    visit(visit, 0, n);
    mass += bestMass;
  }
  return mass;
}

TEST(MostAbundantMass, IsThatOfTheLikeliestIsotopologue) {
  const std::vector<std::vector<ElementAmount>> formulas = {
      {{u"C"_s, 100}},           {{u"Cl"_s, 2}},           {{u"Br"_s, 2}},
      {{u"C"_s, 6}, {u"H"_s, 12}, {u"O"_s, 6}}, {{u"Cl"_s, 7}}, {{u"Br"_s, 5}, {u"Cl"_s, 3}},
      {{u"C"_s, 40}, {u"H"_s, 82}, {u"S"_s, 4}}, {{u"Sn"_s, 2}, {u"Cl"_s, 4}}};
  for (const std::vector<ElementAmount>& composition : formulas) {
    const IsotopeFormula formula = MatchIsotopes(composition);
    EXPECT_NEAR(MostAbundantMass(formula), LikeliestByEnumeration(formula), 1e-9) << composition.front().symbol.toStdString();
  }
  // one 13C in C100: 100 × 1.07 / 98.93 > 1, and 99/2 × that < 1
  EXPECT_NEAR(MostAbundantMass(Isotopes(u"C100")), 99 * 12 + 13.00335483534, 1e-9);
  EXPECT_THROW(MostAbundantMass(Isotopes(u"CH1.5")), Error);
}

struct IonCase {
  const char16_t* adduct;
  double massToCharge;  // of glucose, to 6 places
};

using Ions = ::testing::TestWithParam<IonCase>;

TEST_P(Ions, CountTheAdductAndTheElectrons) {
  const Adduct adduct = ParseAdduct(GetParam().adduct);
  EXPECT_NEAR(MonoisotopicMassToCharge(Isotopes(u"C6H12O6"), adduct), GetParam().massToCharge, 5e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Glucose, Ions,
    ::testing::Values(IonCase{u"[M]+", 180.062840}, IonCase{u"[M+H]+", 181.070665}, IonCase{u"[M+Na]+", 203.052609},
                      IonCase{u"[M+K]+", 219.026546}, IonCase{u"[M+NH4]+", 198.097214},
                      IonCase{u"[M+2H]2+", 91.038971}, IonCase{u"[M]-", 180.063937}, IonCase{u"[M-H]-", 179.056112},
                      IonCase{u"[M+Cl]-", 215.032789}, IonCase{u"[M]2-", 90.032243},
                      IonCase{u"[M+3H]3+", 61.028406}, IonCase{u"[2M+Na]+", 383.115997},
                      IonCase{u"[M-H2O+H]+", 163.060100}, IonCase{u"[M+HCOO]-", 225.061591},
                      IonCase{u"[M-2H]2-", 89.024418}, IonCase{u"[M+CH3CN+H]+", 222.097214},
                      IonCase{u"[M+Na-2H]-", 201.038056}));

struct NoIonCase {
  const char* name;
  const char16_t* formula;
  const char16_t* adduct;
  const char16_t* message;
};

using NoIons = ::testing::TestWithParam<NoIonCase>;

TEST_P(NoIons, SayWhatTheFormulaLacks) {
  const NoIonCase& c = GetParam();
  try {
    WithAdduct(Isotopes(c.formula), ParseAdduct(c.adduct));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::NoIon);
    EXPECT_EQ(e.message().toStdString(), QString::fromUtf16(c.message).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, NoIons,
    ::testing::Values(
        NoIonCase{"NoHydrogenToLose", u"NaCl", u"[M-H]-",
                  u"[M-H]- takes away 1 H, and the formula holds 0 H: it lacks the atoms of this ion"},
        NoIonCase{"NoWaterToLose", u"CH4", u"[M-H2O+H]+",
                  u"[M-H2O+H]+ takes away 1 O, and the formula holds 0 O: it lacks the atoms of this ion"},
        NoIonCase{"NothingToCharge", u"", u"[M+H]+", u"[M+H]+ of a formula of no atoms is no ion"},
        NoIonCase{"NoughtOfAnything", u"0H2O", u"[M]+", u"[M]+ of a formula of no atoms is no ion"},
        NoIonCase{"NothingLeft", u"H", u"[M-H]-", u"[M-H]- leaves no atoms to carry the charge"},
        NoIonCase{"TooFewElectrons", u"H", u"[M]2+", u"[M]2+ takes 2 electrons, and its atoms have 1"},
        // Twice M holds two H, which is what it takes.
        NoIonCase{"TwiceTooFew", u"H", u"[2M-3H]-",
                  u"[2M-3H]- takes away 3 H, and the formula holds 2 H: it lacks the atoms of this ion"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ions, TheProtonIsHydrogenLessItsElectron) {
  EXPECT_NEAR(MonoisotopicMassToCharge(Isotopes(u"H"), ParseAdduct(u"[M]+")), 1.007276452, 1e-9);
  EXPECT_NEAR(MonoisotopicMassToCharge(Isotopes(u"H"), ParseAdduct(u"[2M-H]+")), 1.007276452, 1e-9);
}

}  // namespace
}  // namespace pelorin
