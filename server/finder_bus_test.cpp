// The finder's methods as a bus client meets them, on the shipped table,
// against the real server the bus starts.
#include "platform/automation/client/client.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/core/error.h"
#include "server/testing/chemical_fixture.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

using automation::CreateObject;
using automation::Object;
using namespace fixtures;

automation::testing::PrivateBus* gBus = nullptr;
const QString kFinder = QStringLiteral("Pelorin.ChemicalSubstance.Finder");

class FinderBusTest : public testing::Test {
 protected:
  void SetUp() override { StoreDatabasePath(kShipped); }
  void TearDown() override { ASSERT_TRUE(gBus->WaitUntilUnowned(kIdentifier)); }
};

TEST_F(FinderBusTest, FindsFormulasAndFitsAnAnalysis) {
  Object substance = CreateObject(kIdentifier);
  const std::vector<QVariantList> candidates = substance.Call(
      kFinder, QStringLiteral("FindFormulas"),
      {195.0877, QString(), 5.0, QString(), QStringLiteral("195.0877:100 196.0906:9.7"), 1, 2});
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].value(0).toString(), QStringLiteral("C8H10N4O2"));
  EXPECT_NEAR(candidates[0].value(1).toDouble(), 195.087652, 1e-6);
  EXPECT_NEAR(candidates[0].value(2).toDouble(), -0.246, 0.001);
  EXPECT_EQ(candidates[0].value(3).toDouble(), 6);
  EXPECT_EQ(candidates[1].value(0).toString(), QStringLiteral("C8H18OS2"));
  EXPECT_GT(candidates[0].value(4).toDouble(), candidates[1].value(4).toDouble());

  const std::vector<QVariantList> fits =
      substance.Call(kFinder, QStringLiteral("FitAnalysis"),
                     {QStringLiteral("C 69.49 H 6.21 N 8.09"), QStringLiteral("C20H20N2O3"), QString(), QString()});
  ASSERT_EQ(fits.size(), 81u);
  EXPECT_EQ(fits[0].value(0).toString(), QStringLiteral("C20H20N2O3･0.5H2O"));
  EXPECT_NEAR(fits[0].value(1).toDouble(), 0.08, 0.005);
  EXPECT_EQ(fits[0].value(3).toString(),
            QStringLiteral("Anal. Calcd for C20H20N2O3･0.5H2O: C, 69.55; H, 6.13; N, 8.11. Found: C, 69.49; H, 6.21; N, 8.09."));
}

TEST_F(FinderBusTest, RefusesWhatItCannotSearch) {
  Object substance = CreateObject(kIdentifier);
  struct Case {
    const char* name;
    QString method;
    QVariantList arguments;
    ErrorCode code;
    QString message;
  };
  const Case cases[] = {
      {"NoWindow", QStringLiteral("FindFormulas"), {195.0, QString(), 0.0, QString(), QString(), 1, 10},
       ErrorCode::BadQuery, QStringLiteral("A window of 0 ppm holds no mass: give one above 0")},
      {"BadPeak", QStringLiteral("FindFormulas"), {195.0, QString(), 5.0, QString(), QStringLiteral("195.1"), 1, 10},
       ErrorCode::BadQuery, QStringLiteral("'195.1' is no peak: write mz:intensity, both above 0")},
      {"UnknownIon", QStringLiteral("FindFormulas"), {195.0, QStringLiteral("[M+Q]+"), 5.0, QString(), QString(), 1, 10},
       ErrorCode::NoIon,
       QStringLiteral("The adduct '[M+Q]+' has 'Q', which is no element symbol of the isotope table; an adduct is "
                      "written [nM ± formula ± …]z±, as [M+H]+, [2M+Na]+ or [M-H2O+H]+")},
      {"Stopped", QStringLiteral("FindFormulas"),
       {9000.0, QString(), 500.0, QStringLiteral("C0-999 H0-999 N0-99 O0-99"), QString(), 0, 1}, ErrorCode::BadQuery,
       QStringLiteral("The search stopped at 100000 candidates; narrow the ranges or the window to see all")},
      {"PastAHundred", QStringLiteral("FitAnalysis"),
       {QStringLiteral("C 80 H 30"), QStringLiteral("C6H6"), QString(), QString()}, ErrorCode::BadQuery,
       QStringLiteral("The percentages add up to 110.00, past 100")},
      {"UnknownElement", QStringLiteral("FitAnalysis"),
       {QStringLiteral("C 80 Qq 3"), QStringLiteral("C6H6"), QString(), QString()}, ErrorCode::BadQuery,
       QStringLiteral("The element table holds no element 'Qq'")},
  };
  for (const Case& c : cases) {
    try {
      substance.Call(kFinder, c.method, c.arguments);
      ADD_FAILURE() << c.name << " answered";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      EXPECT_EQ(error.message().toStdString(), c.message.toStdString()) << c.name;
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
