// The bench's methods as a client meets them over the bus, on the shipped
// element table.
#include "platform/automation/client/client.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/core/error.h"
#include "server/testing/chemical_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace pelorin {
namespace {

using automation::CreateObject;
using automation::Object;
using automation::testing::PrivateBus;
using namespace fixtures;

PrivateBus* gBus = nullptr;
const QString kBench = QStringLiteral("Pelorin.ChemicalSubstance.Bench");

class BenchBusTest : public testing::Test {
 protected:
  void SetUp() override { StoreDatabasePath(kShipped); }
  void TearDown() override { ASSERT_TRUE(gBus->WaitUntilUnowned(kIdentifier)); }
};

QVariantList Quantities(const char* mass, const char* moles, const char* molarity, const char* volume,
                        const char* density) {
  return {QString::fromUtf8(mass), QString::fromUtf8(moles), QString::fromUtf8(molarity), QString::fromUtf8(volume),
          QString::fromUtf8(density)};
}

TEST_F(BenchBusTest, AnswersTheFiguresInBaseUnits) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("NaCl"));
  const auto rows = substance.Call(kBench, QStringLiteral("Amounts"), Quantities("", "", "0.1 M", "25 mL", "1.00 g/mL"));
  std::map<QString, std::pair<double, QString>> figures;
  for (const QVariantList& row : rows) figures[row.value(0).toString()] = {row.value(1).toDouble(), row.value(2).toString()};
  // 0.1 × 0.025 mol, × 58.43976928 g/mol, over 25 g of solution.
  EXPECT_NEAR(figures[QStringLiteral("amount")].first, 2.5e-3, 1e-15);
  EXPECT_EQ(figures[QStringLiteral("amount")].second, QStringLiteral("mol"));
  EXPECT_NEAR(figures[QStringLiteral("mass")].first, 0.146099423, 1e-9);
  EXPECT_EQ(figures[QStringLiteral("mass")].second, QStringLiteral("g"));
  EXPECT_NEAR(figures[QStringLiteral("mass fraction")].first, 0.584397693, 1e-9);
  EXPECT_EQ(figures[QStringLiteral("mass fraction")].second, QStringLiteral("%"));

  const auto uncertain = substance.Call(kBench, QStringLiteral("AmountUncertainties"), Quantities("", "", "0.1 M", "25 mL", ""));
  ASSERT_EQ(uncertain.size(), 3u);
  EXPECT_EQ(uncertain[1].value(0).toString(), QStringLiteral("mass"));
  // n × u(M), with WeightUncertainty's u(NaCl).
  EXPECT_NEAR(uncertain[1].value(2).toDouble(),
              2.5e-3 * substance.CallValue(QStringLiteral("Pelorin.ChemicalSubstance.Details"),
                                           QStringLiteral("WeightUncertainty")).toDouble(),
              1e-15);
}

// OpenStax Chemistry: Atoms First, Example 6.14: 11 mL of 0.45 M HBr make
// 41 mL of 0.12 M (41.25 mL by hand).
TEST_F(BenchBusTest, Dilutes) {
  Object substance = CreateObject(kIdentifier);
  const auto rows = substance.Call(kBench, QStringLiteral("Dilute"),
                                   {QStringLiteral("0.45 M"), QStringLiteral("11 mL"), QStringLiteral("0.12 M"), QString()});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3].value(0).toString(), QStringLiteral("V2"));
  EXPECT_NEAR(rows[3].value(1).toDouble(), 0.04125, 1e-15);
  EXPECT_EQ(rows[3].value(2).toString(), QStringLiteral("L"));
  EXPECT_NEAR(rows[4].value(1).toDouble(), 0.03025, 1e-15);
  EXPECT_EQ(rows[0].value(2).toString(), QStringLiteral("M"));
}

TEST_F(BenchBusTest, BalancesEquations) {
  Object substance = CreateObject(kIdentifier);
  EXPECT_EQ(substance.CallValue(kBench, QStringLiteral("Balance"), {QStringLiteral("C3H8 + O2 = CO2 + H2O")}).toString(),
            QStringLiteral("C3H8 + 5 O2 = 3 CO2 + 4 H2O"));
  const auto rows = substance.Call(kBench, QStringLiteral("BalanceCoefficients"),
                                   {QStringLiteral("MnO4^- + Fe^2+ + H^+ = Mn^2+ + Fe^3+ + H2O")});
  ASSERT_EQ(rows.size(), 6u);
  const int expected[] = {1, 5, 8, 1, 5, 4};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].value(1).toInt(), expected[i]) << i;
  EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("Fe^2+"));
}

TEST_F(BenchBusTest, RefusesBadInputNamingWhatIsWrong) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("Tc"));
  struct Case {
    QString method;
    QVariantList arguments;
    ErrorCode code;
    QString says;
  } const cases[] = {
      {QStringLiteral("Amounts"), Quantities("", "", "", "25 mL", ""), ErrorCode::BadQuantity,
       QStringLiteral("A volume gives an amount only with a density or a molarity")},
      {QStringLiteral("Amounts"), Quantities("3 oz", "", "", "", ""), ErrorCode::BadQuantity,
       QStringLiteral("\"oz\" is no unit of mass, amount, volume, molarity or density")},
      {QStringLiteral("Amounts"), Quantities("", "-1 mol", "", "", ""), ErrorCode::BadQuantity,
       QStringLiteral("Amounts: moles must be above 0, and is \"-1 mol\"")},
      {QStringLiteral("AmountUncertainties"), Quantities("1 g", "", "", "", ""), ErrorCode::UnknownUncertainty,
       QStringLiteral("The uncertainty of the molar mass is unknown: Tc has no standard atomic weight")},
      {QStringLiteral("Balance"), {QStringLiteral("NaCl = Na + Cl2 + O2")}, ErrorCode::BadEquation,
       QStringLiteral("O appears only among the products, so the equation cannot be balanced")},
      {QStringLiteral("BalanceCoefficients"), {QStringLiteral("H2O = H2O2")}, ErrorCode::BadEquation,
       QStringLiteral("No coefficients balance the atoms")},
      {QStringLiteral("Dilute"), {QStringLiteral("0.12 M"), QStringLiteral("11 mL"), QStringLiteral("0.45 M"), QString()},
       ErrorCode::BadQuantity, QStringLiteral("C2 above C1 (V2 below V1) would concentrate the solution, not dilute it")},
  };
  for (const Case& c : cases) {
    try {
      substance.Call(kBench, c.method, c.arguments);
      ADD_FAILURE() << c.method.toStdString() << " answered";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), c.code) << error.what();
      EXPECT_EQ(error.message(), c.says);
    }
  }
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  using namespace pelorin::fixtures;
  return pelorin::automation::testing::RunTests(
      argc, argv,
      {.privateBus = &pelorin::gBus, .identifier = kIdentifier, .executable = kChemical, .idleSeconds = "1"});
}
