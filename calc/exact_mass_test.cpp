// Monoisotopic and nominal masses and the m/z of ions, against values worked
// by hand from isotopes.csv (the most abundant isotope of each element, the
// CODATA 2018 electron).
#include "calc/exact_mass.h"

#include "calc/formula_weight.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"
#include "platform/core/testing/expect_error.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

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
  try {
    MatchIsotopes({{QStringLiteral("C"), 1, 12.011}, {QStringLiteral("Xx"), 2, 100}});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::NoIsotopes);
    EXPECT_EQ(e.message().toStdString(), "The isotope table holds no Xx, which the element table does: "
                                         "the exact masses and the pattern are unknown");
  }
}

struct IonCase {
  const char16_t* adduct;
  double massToCharge;  // of glucose, to 6 places
};

using Ions = ::testing::TestWithParam<IonCase>;

TEST_P(Ions, CountTheAdductAndTheElectrons) {
  const Adduct& adduct = FindAdduct(GetParam().adduct);
  const double mz = MassToCharge(MonoisotopicMass(WithAdduct(Isotopes(u"C6H12O6"), adduct)), adduct);
  EXPECT_NEAR(mz, GetParam().massToCharge, 5e-7);
}

INSTANTIATE_TEST_SUITE_P(Glucose, Ions,
                         ::testing::Values(IonCase{u"[M]+", 180.062840}, IonCase{u"[M+H]+", 181.070665},
                                           IonCase{u"[M+Na]+", 203.052609}, IonCase{u"[M+K]+", 219.026546},
                                           IonCase{u"[M+NH4]+", 198.097214}, IonCase{u"[M+2H]2+", 91.038971},
                                           IonCase{u"[M]-", 180.063937}, IonCase{u"[M-H]-", 179.056112},
                                           IonCase{u"[M+Cl]-", 215.032789}, IonCase{u"[M]2-", 90.032243}));

TEST(Ions, EveryKnownAdductIsFoundByItsName) {
  ASSERT_EQ(KnownAdducts().size(), 10u);
  for (const Adduct& adduct : KnownAdducts()) EXPECT_EQ(&FindAdduct(QStringView(adduct.name)), &adduct);
}

TEST(Ions, AnUnknownAdductNamesTheKnownOnes) {
  for (const char16_t* name : {u"[M+Li]+", u"[m+h]+", u"M+H", u""}) {
    try {
      FindAdduct(name);
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::NoIon);
      EXPECT_EQ(e.message(), QStringLiteral("Unknown adduct '%1'; the known ones are [M]+ [M+H]+ [M+Na]+ [M+K]+ "
                                            "[M+NH4]+ [M+2H]2+ [M]- [M-H]- [M+Cl]- [M]2-")
                                 .arg(QString::fromUtf16(name)))
          << e.what();
    }
  }
}

TEST(Ions, AnIonOfNothingHasNoMassToCharge) {
  const Adduct& adduct = FindAdduct(u"[M]+");
  EXPECT_ERROR(MassToCharge(MonoisotopicMass(WithAdduct({}, adduct)), adduct), ErrorCode::NoIon,
               "[M]+ of a formula of no mass has no atoms to carry the charge");
  // H less H leaves nothing to charge; H+ is the proton.
  const Adduct& deprotonated = FindAdduct(u"[M-H]-");
  EXPECT_ERROR(MassToCharge(MonoisotopicMass(WithAdduct(Isotopes(u"H"), deprotonated)), deprotonated),
               ErrorCode::NoIon, "[M-H]- of a formula of no mass has no atoms to carry the charge");
  EXPECT_NEAR(MassToCharge(MonoisotopicMass(Isotopes(u"H")), adduct), 1.007276452, 1e-9);  // the proton, less its binding
}

}  // namespace
}  // namespace pelorin
