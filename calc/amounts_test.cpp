// Amounts and solutions against textbook problems worked in their sources,
// each with the molar mass the source used, so that the figures agree to
// the digits the source gives.
#include "calc/amounts.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <map>

namespace pelorin {
namespace {

std::map<QString, double> Figures(const MolarMass& molarMass, const AmountQuery& query) {
  std::map<QString, double> out;
  for (const BenchFigure& figure : Amounts(molarMass, query)) out[figure.name] = figure.value;
  return out;
}

struct Worked {
  const char* name;
  double molarMass;
  AmountQuery query;
  const char* figure;
  double expected;
  double tolerance;  // the source's rounding
};

class AmountsTest : public testing::TestWithParam<Worked> {};

TEST_P(AmountsTest, AgreesWithTheWorkedSource) {
  const auto figures = Figures({GetParam().molarMass}, GetParam().query);
  const QString name = QString::fromLatin1(GetParam().figure);
  ASSERT_TRUE(figures.count(name)) << GetParam().figure;
  EXPECT_NEAR(figures.at(name), GetParam().expected, GetParam().tolerance);
}

AmountQuery Query(std::optional<double> mass, std::optional<double> moles, std::optional<double> molarity,
                  std::optional<double> volume, std::optional<double> density) {
  return {mass, moles, molarity, volume, density, std::nullopt};
}

INSTANTIATE_TEST_SUITE_P(Textbook, AmountsTest, testing::Values(
    // OpenStax Chemistry 2e, Example 3.14: 0.133 mol sucrose in 355 mL is 0.375 M.
    Worked{"SucroseMolarity", 342.30, Query({}, 0.133, {}, 0.355, {}), "molarity", 0.375, 0.0005},
    // OpenStax Chemistry 2e, Example 3.15: a 10 mL sip of it holds 3.75 mmol.
    Worked{"SucroseInASip", 342.30, Query({}, {}, 0.375, 0.010, {}), "amount", 3.75e-3, 5e-6},
    // Chemistry, 4th ed., problem 4.63 (worked on gradesaver.com): 29 g ethanol
    // in 545 mL is 1.16 M, 15.4 g sucrose in 74 mL 0.608 M, 9 g NaCl in 86.4 mL 1.78 M.
    Worked{"EthanolMolarity", 46.068, Query(29, {}, {}, 0.545, {}), "molarity", 1.16, 0.005},
    Worked{"SucroseInSeventyFourMillilitres", 342.296, Query(15.4, {}, {}, 0.074, {}), "molarity", 0.608, 0.0005},
    Worked{"SalineMolarity", 58.44, Query(9, {}, {}, 0.0864, {}), "molarity", 1.78, 0.005},
    // The same problem's first step: 29 g ethanol is 0.63 mol.
    Worked{"EthanolAmount", 46.068, Query(29, {}, {}, {}, {}), "amount", 0.63, 0.005},
    // Worked by hand: 0.1 M NaCl in 25 mL needs 0.1 × 0.025 × 58.44 = 0.1461 g,
    // which is 0.1 × 58.44 / 1000 = 0.5844 % (5844 ppm) of a solution of 1.00 g/mL.
    Worked{"MassToWeigh", 58.44, Query({}, {}, 0.1, 0.025, {}), "mass", 0.1461, 1e-9},
    Worked{"MassFraction", 58.44, Query({}, {}, 0.1, 0.025, 1.00), "mass fraction", 0.5844, 1e-9},
    Worked{"PartsPerMillion", 58.44, Query({}, {}, 0.1, 0.025, 1.00), "ppm", 5844, 1e-6},
    // Worked by hand: 10 mL ethanol of 0.789 g/mL weighs 7.89 g, 7.89/46.068 = 0.171269 mol.
    Worked{"LiquidByVolume", 46.068, Query({}, {}, {}, 0.010, 0.789), "amount", 0.171269, 1e-6},
    // ... and 2.5 mmol of it fills 2.5e-3 × 46.068 / 0.789 = 0.145970 mL.
    Worked{"VolumeOfALiquid", 46.068, Query({}, 2.5e-3, {}, {}, 0.789), "volume", 1.45970e-4, 1e-9},
    // Worked by hand: 2.5 mmol is 2.5e-3 × 6.02214076e23 = 1.50554e21 entities.
    Worked{"Entities", 18.015, Query({}, 2.5e-3, {}, {}, {}), "entities", 1.50554e21, 1e16}),
    [](const auto& info) { return std::string(info.param.name); });

// Worked by hand: 2.5 mmol CuSO4･5H2O (249.68 g/mol) weighs 624.20 mg, of
// which the CuSO4 (159.60 g/mol) is 399.00 mg, 63.922 %.
TEST(Amounts, GivesTheAnhydrousPartOfAHydrate) {
  AmountQuery query;
  query.moles = 2.5e-3;
  query.anhydrous = MolarMass{159.60};
  const auto figures = Figures({249.68}, query);
  EXPECT_NEAR(figures.at(QStringLiteral("mass")), 0.62420, 1e-9);
  EXPECT_NEAR(figures.at(QStringLiteral("anhydrous mass")), 0.39900, 1e-9);
  EXPECT_NEAR(figures.at(QStringLiteral("anhydrous fraction")), 63.922, 5e-4);
  EXPECT_EQ(AnhydrousPart(u"CuSO4･5H2O"), QStringLiteral("CuSO4"));
  EXPECT_EQ(AnhydrousPart(u"CuSO4"), QString());
}

// n = m/M has the relative uncertainty of M: u(n) = n × u(M)/M; the mass
// for a given amount, m = n·M, u(m) = n × u(M); a molarity from an amount
// and a volume holds no molar mass, and no uncertainty from it.
TEST(Amounts, CarriesTheMolarMasssUncertainty) {
  const MolarMass glucose{180.156, 0.0063};
  const auto fromMass = Amounts(glucose, Query(0.250, {}, {}, 0.025, {}));
  ASSERT_EQ(fromMass[0].name, QStringLiteral("amount"));
  EXPECT_NEAR(fromMass[0].value, 1.387686e-3, 1e-9);
  EXPECT_NEAR(*fromMass[0].uncertainty, 0.250 / 180.156 * 0.0063 / 180.156, 1e-18);
  const auto fromMoles = Amounts(glucose, Query({}, 2.5e-3, {}, 0.025, {}));
  EXPECT_EQ(fromMoles[0].name, QStringLiteral("mass"));
  EXPECT_NEAR(*fromMoles[0].uncertainty, 2.5e-3 * 0.0063, 1e-18);
  EXPECT_EQ(fromMoles.back().name, QStringLiteral("molarity"));
  EXPECT_EQ(*fromMoles.back().uncertainty, 0);
  // Without an uncertainty of the molar mass, none is made up.
  EXPECT_FALSE(Amounts({180.156}, Query(0.250, {}, {}, {}, {}))[0].uncertainty.has_value());
}

struct AmountRefusal {
  const char* name;
  double molarMass;
  AmountQuery query;
  const char* message;
};

class AmountsRefusalTest : public testing::TestWithParam<AmountRefusal> {};

TEST_P(AmountsRefusalTest, NamesWhatIsWrong) {
  try {
    Amounts({GetParam().molarMass}, GetParam().query);
    FAIL() << "worked out " << GetParam().name;
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::BadQuantity);
    EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, AmountsRefusalTest, testing::Values(
    AmountRefusal{"VolumeAlone", 58.44, Query({}, {}, {}, 0.025, {}),
                  "A volume gives an amount only with a density or a molarity"},
    AmountRefusal{"MolarityAlone", 58.44, Query({}, {}, 0.1, {}, {}), "A molarity gives an amount only with a volume"},
    AmountRefusal{"Nothing", 58.44, Query({}, {}, {}, {}, {}),
                  "Give a mass, an amount, a molarity with a volume, or a volume with a density"},
    AmountRefusal{"MassAndMoles", 58.44, Query(1, 0.01, {}, {}, {}),
                  "Give one of the mass, the amount and the molarity; they are 2 ways to one amount"},
    AmountRefusal{"NoMolarMass", 0, Query(1, {}, {}, {}, {}), "A molar mass of 0 g/mol weighs no amount"},
    AmountRefusal{"DenserThanItsSolution", 58.44, Query(100, {}, {}, 0.010, 1.0),
                  "The solute would weigh 1000 % of its solution; check the density"}),
    [](const auto& info) { return std::string(info.param.name); });

// OpenStax Chemistry: Atoms First, Examples 6.14 and 6.15 and the check
// before them: 11 mL of 0.45 M HBr make 41 mL of 0.12 M; 5.00 L of 0.100 M
// KOH need 0.314 L of 1.59 M; 25.0 mL of 2.04 M CH3OH in 500.0 mL is 0.102 M.
TEST(Dilute, AnyThreeGiveTheFourth) {
  EXPECT_NEAR(*Dilute({0.45, 0.011, 0.12, {}}).v2, 0.041, 0.0005);
  EXPECT_NEAR(*Dilute({1.59, {}, 0.100, 5.00}).v1, 0.314, 0.0005);
  EXPECT_NEAR(*Dilute({2.04, 0.0250, {}, 0.5000}).c2, 0.102, 0.0005);
  EXPECT_NEAR(*Dilute({{}, 0.0250, 0.102, 0.5000}).c1, 2.04, 1e-12);
}

TEST(Dilute, RefusesWhatIsNoDilution) {
  const auto refusal = [](const Dilution& known) {
    try {
      Dilute(known);
      return QStringLiteral("diluted");
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::BadQuantity);
      return error.message();
    }
  };
  EXPECT_EQ(refusal({0.45, 0.011, {}, {}}), QStringLiteral("A dilution needs three of C1, V1, C2 and V2, and 2 are given"));
  EXPECT_EQ(refusal({0.45, 0.011, 0.12, 0.041}),
            QStringLiteral("A dilution needs three of C1, V1, C2 and V2, and 4 are given"));
  EXPECT_EQ(refusal({0.12, 0.011, 0.45, {}}),
            QStringLiteral("C2 above C1 (V2 below V1) would concentrate the solution, not dilute it"));
  EXPECT_EQ(refusal({0.45, 0, 0.12, {}}), QStringLiteral("Every concentration and volume of a dilution must be above 0"));
}

}  // namespace
}  // namespace pelorin
