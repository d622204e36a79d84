// The uncertainty of a weight from the standard atomic weights, worked out by
// hand: u(H) = 0.00027/√12 = 7.7942e-5 and u(O) = 0.00074/√12 = 2.1362e-4
// from their intervals, u(Co) = 0.000003/√3 = 1.7321e-6 from its value with
// uncertainty; n atoms of one element n × u, elements in quadrature.
#include "calc/weight_uncertainty.h"

#include "calc/standard_atomic_weights.h"
#include "elements/testing/ordinary_atoms.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelorin {
namespace {

// The ordinary symbols with their shipped weights, and Tc, which has no
// standard atomic weight, at its mass number as the shipped table gives it.
const ElementTable& ShippedTable() {
  static fixtures::AtomsFile atoms([] {
    jet4::Table table = fixtures::OrdinaryAtoms();
    table.rows.push_back({int32_t{43}, QStringLiteral("Tc"), 97.0});
    return table;
  }());
  return atoms.table();
}

// A user's table of the weights of an older edition: H 1.0079.
const ElementTable& OlderTable() {
  static fixtures::AtomsFile atoms([] {
    jet4::Table table = fixtures::OrdinaryAtoms();
    for (auto& row : table.rows)
      if (std::get<QString>(row[1]) == QLatin1String("H")) row[2] = 1.0079;
    return table;
  }());
  return atoms.table();
}

struct Unknown {
  const char* symbol;
  double tableWeight;
  std::optional<double> shippedWeight;
  const char* reason;
};
struct UncertaintyCase {
  const char* name;
  const char16_t* formula;
  const ElementTable& (*table)();
  std::optional<double> standard;  // hand-worked, to five significant digits
  std::optional<Unknown> unknown;
};

using WeightUncertaintyCases = ::testing::TestWithParam<UncertaintyCase>;

TEST_P(WeightUncertaintyCases, FollowTheStandardAtomicWeights) {
  const UncertaintyCase& c = GetParam();
  QString text = QString::fromUtf16(c.formula);
  const WeightUncertainty got = FormulaWeightUncertainty(FormulaWeightDetails(text, c.table()));
  if (c.standard) {
    ASSERT_TRUE(got.standard) << got.Reason().toStdString();
    EXPECT_NEAR(*got.standard, *c.standard, *c.standard * 1e-4 + 1e-12);
    EXPECT_TRUE(got.Reason().isEmpty());
  } else {
    ASSERT_FALSE(got.standard) << *got.standard;
    EXPECT_EQ(got.symbol, QString::fromLatin1(c.unknown->symbol));
    EXPECT_DOUBLE_EQ(got.tableWeight, c.unknown->tableWeight);
    EXPECT_EQ(got.shippedWeight, c.unknown->shippedWeight);
    EXPECT_EQ(got.Reason(), QString::fromUtf8(c.unknown->reason));
  }
}

const UncertaintyCase kCases[] = {
    // sqrt((2 × 7.7942e-5)² + 2.1362e-4²)
    {"Water", u"H2O", ShippedTable, 2.6445e-4, {}},
    // Ca 40.078(4): 0.004/√3 = 2.3094e-3; Cl [35.446, 35.457]: 0.011/√12 =
    // 3.1754e-3, twice: sqrt(2.3094e-3² + 6.3509e-3²)
    {"Salt", u"CaCl2", ShippedTable, 6.7577e-3, {}},
    // Cu 0.003/√3 = 1.7321e-3; S [32.059, 32.076]: 0.017/√12 = 4.9075e-3;
    // O 9 × 2.1362e-4 = 1.9226e-3; H 10 × 7.7942e-5 = 7.7942e-4
    {"Hydrate", u"CuSO4･5H2O", ShippedTable, 5.6024e-3, {}},
    {"ValueWithUncertainty", u"Co", ShippedTable, 1.7321e-6, {}},
    {"Empty", u"", ShippedTable, 0.0, {}},
    // Tc counted 0 times: its weight does not enter the formula's.
    {"ElementCountedZeroTimes", u"H2OTc0", ShippedTable, 2.6445e-4, {}},
    {"NoStandardAtomicWeight", u"NaTcO4", ShippedTable, {},
     Unknown{"Tc", 97, std::nullopt, "Tc has no standard atomic weight"}},
    {"TableGivesAnotherWeight", u"H2O", OlderTable, {},
     Unknown{"H", 1.0079, 1.008,
             "the element table gives H the weight 1.0079, not 1.008, the one its standard atomic weight's "
             "uncertainty is stated for"}},
    // Only the elements whose weight differs are unknown.
    {"OtherElementsOfThatTable", u"NaCl", OlderTable, 3.1754e-3, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, WeightUncertaintyCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The uncertainty is about the standard atomic weights' own values: an
// interval's midpoint, a value as it stands. Worked by hand: O [15.99903,
// 15.99977] gives 15.9994, H [1.00784, 1.00811] 1.007975, Tl [204.382,
// 204.385] 204.3835, Co 58.933194.
TEST(WeightUncertainty, IsAboutTheStandardAtomicWeightsOwnValues) {
  struct Row {
    const char16_t* formula;
    double standardWeight;
  };
  jet4::Table rows = fixtures::OrdinaryAtoms();
  rows.rows.push_back({int32_t{81}, QStringLiteral("Tl"), 204.38});
  const fixtures::AtomsFile atoms(rows);
  for (const Row& row : {Row{u"O", 15.9994}, Row{u"H2O", 18.01535}, Row{u"Tl", 204.3835}, Row{u"Co", 58.933194}}) {
    QString text = QString::fromUtf16(row.formula);
    const FormulaDetails details = FormulaWeightDetails(text, atoms.table());
    const WeightUncertainty got = FormulaWeightUncertainty(details);
    ASSERT_TRUE(got.standard) << got.Reason().toStdString();
    EXPECT_NEAR(got.standardWeight, row.standardWeight, 1e-9) << text.toStdString();
  }
  // The shipped 204.38 lies outside thallium's interval; a range of 2 u
  // about it would miss every weight within, one about the midpoint holds
  // the whole interval.
  const StandardAtomicWeight& thallium = *FindStandardAtomicWeight(u"Tl");
  EXPECT_LT(thallium.shippedWeight + 2 * thallium.StandardUncertainty(), thallium.lower);
  EXPECT_LE(thallium.Value() - 2 * thallium.StandardUncertainty(), thallium.lower);
  EXPECT_GE(thallium.Value() + 2 * thallium.StandardUncertainty(), thallium.upper);
}

TEST(StandardAtomicWeights, CoverEveryElementWithOneAndNoneWithout) {
  EXPECT_EQ(StandardAtomicWeights().size(), 84u);
  for (const char16_t* none : {u"Tc", u"Pm", u"Po", u"Ac", u"Np", u"Og"})
    EXPECT_EQ(FindStandardAtomicWeight(QStringView(none)), nullptr) << QString::fromUtf16(none).toStdString();
  // Symbols match as the element table matches them.
  const StandardAtomicWeight* cobalt = FindStandardAtomicWeight(u"CO");
  ASSERT_NE(cobalt, nullptr);
  EXPECT_EQ(QStringView(cobalt->symbol), QLatin1String("Co"));
  EXPECT_DOUBLE_EQ(cobalt->shippedWeight, 58.933194);
  // Lead's interval, the widest: [206.14, 207.94], 1.80/√12.
  EXPECT_NEAR(FindStandardAtomicWeight(u"Pb")->StandardUncertainty(), 0.519615, 1e-6);
}

}  // namespace
}  // namespace pelorin
