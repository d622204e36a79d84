// Formulas and solvates from an elemental analysis, against percentages
// worked by hand from the fixture's weights (C 12.011, H 1.008, N 14.007,
// O 15.999, Cl 35.45, P 30.973761998, S 32.06).
#include "calc/elemental_analysis.h"

#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelorin {
namespace {

const ElementTable& Table() { return fixtures::OrdinaryTable(); }

AtomicWeightOf Weights() { return WeightsOf(Table()); }

std::vector<AnalysisFormula> DefaultSolvents() { return ReadSolvents(u"", Table()); }

struct SolvateCase {
  const char* name;
  const char16_t* found;
  const char16_t* formula;
  const char* best;             // the first fit
  std::vector<double> calcd;    // its percentages, to 2 places, by hand
};

using Solvates = ::testing::TestWithParam<SolvateCase>;

TEST_P(Solvates, RankTheSolvateThatFitsFirst) {
  const SolvateCase& c = GetParam();
  const std::vector<FoundPercent> found = ParseFoundPercentages(c.found, Weights());
  const std::vector<AnalysisFit> fits =
      FitAnalysis(found, ReadAnalysisFormula(QString::fromUtf16(c.formula), Table(), u"formula"_qs), DefaultSolvents());
  ASSERT_EQ(fits.size(), 1u + 10 * 8);  // the formula alone, and ten solvents in eight steps
  const AnalysisFit& best = fits.front();
  EXPECT_EQ(best.formula.toStdString(), c.best);
  ASSERT_EQ(best.calculated.size(), c.calcd.size());
  for (std::size_t i = 0; i < c.calcd.size(); ++i) {
    EXPECT_NEAR(best.calculated[i], c.calcd[i], 0.005) << i;
    EXPECT_NEAR(best.differences[i], found[i].percent - best.calculated[i], 1e-12);
  }
  EXPECT_TRUE(best.accepted);
  for (std::size_t i = 1; i < fits.size(); ++i)
    EXPECT_LE(std::abs(fits[i - 1].largest), std::abs(fits[i].largest)) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Solvates,
    ::testing::Values(
        SolvateCase{"HalfHydrate", u"C 69.49 H 6.21 N 8.09", u"C20H20N2O3", "C20H20N2O3･0.5H2O", {69.55, 6.13, 8.11}},
        SolvateCase{"QuarterDichloromethane", u"C 77.21 H 5.55 P 10.87 Cl 6.30", u"C18H15P",
                    "C18H15P･0.25CH2Cl2", {77.31, 5.51, 10.92, 6.25}},
        SolvateCase{"HalfEthylAcetate", u"C 64.49; H 5.14", u"C15H12O5", "C15H12O5･0.5C4H8O2", {64.55, 5.10}},
        SolvateCase{"Monohydrate", u"C, 36.31; H, 7.18", u"C6H12O6", "C6H12O6･H2O", {36.37, 7.12}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElementalAnalysis, WritesTheJournalsLine) {
  const std::vector<FoundPercent> found = ParseFoundPercentages(u"C 69.49 H 6.21 N 8.09", Weights());
  const std::vector<AnalysisFit> fits = FitAnalysis(
      found, ReadAnalysisFormula(u"C20H20N2O3"_qs, Table(), u"formula"_qs), ReadSolvents(u"H2O", Table()));
  EXPECT_EQ(AnalysisLine(fits.front(), found).toStdString(),
            "Anal. Calcd for C20H20N2O3･0.5H2O: C, 69.55; H, 6.13; N, 8.11. Found: C, 69.49; H, 6.21; N, 8.09.");
  // The formula alone lies 1.92 off in C: not accepted.
  const auto alone = std::find_if(fits.begin(), fits.end(), [](const auto& f) { return f.solvent == 0; });
  EXPECT_NEAR(alone->largest, 69.49 - 71.41, 0.005);
  EXPECT_FALSE(alone->accepted);
}

TEST(ElementalAnalysis, WithoutAFormulaFindsTheFormulasThatFit) {
  const std::vector<FoundPercent> found = ParseFoundPercentages(u"C 71.41 H 5.99 N 8.33", Weights());
  const AnalysisSearch search = SearchAnalysis(found, ParseElementRanges(u"C10-25 H10-30 N0-4 O0-5"), Weights());
  EXPECT_FALSE(search.stopped);
  ASSERT_FALSE(search.fits.empty());
  EXPECT_EQ(search.fits.front().formula.toStdString(), "C20H20N2O3");
  for (const AnalysisFit& fit : search.fits) EXPECT_TRUE(fit.accepted) << fit.formula.toStdString();
  // C10H10NO1.5 would fit as well, but has half an atom: no whole counts
  // but its double, which lies beyond the ranges' carbon.
  EXPECT_EQ(std::count_if(search.fits.begin(), search.fits.end(),
                          [](const auto& f) { return f.formula == u"C20H20N2O3"; }), 1);
}

struct BadAnalysis {
  const char* name;
  const char16_t* found;
  const char16_t* solvents;
  const char* message;
};

using BadAnalyses = ::testing::TestWithParam<BadAnalysis>;

TEST_P(BadAnalyses, AreRefusedNamingWhatIsWrong) {
  const BadAnalysis& c = GetParam();
  try {
    ParseFoundPercentages(c.found, Weights());
    ReadSolvents(c.solvents, Table());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::BadQuery);
    EXPECT_EQ(e.message().toStdString(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadAnalyses,
    ::testing::Values(
        BadAnalysis{"PastAHundred", u"C 69.49 H 16.21 N 18.09", u"H2O", "The percentages add up to 103.79, past 100"},
        BadAnalysis{"OnePastAHundred", u"C 101", u"H2O", "'101' is no percentage for C: give one from 0 to 100"},
        BadAnalysis{"NoNumber", u"C 6x.4 H 6", u"H2O", "'6x.4' is no percentage for C: give one from 0 to 100"},
        BadAnalysis{"UnknownElement", u"C 60 Xq 3", u"H2O", "The element table holds no element 'Xq'"},
        BadAnalysis{"NoPercentage", u"C 60 H", u"H2O", "'H' has no percentage: write each element with its own, as C 69.49"},
        BadAnalysis{"Twice", u"C 60 c 3", u"H2O", "c was given twice"},
        BadAnalysis{"Nothing", u" ", u"H2O", "No percentage was given: write them as C 69.49 H 6.21 N 8.09"},
        BadAnalysis{"UnknownSolvent", u"C 60", u"H2O, benzine",
                    "The solvent 'benzine' holds 'benzine', which the element table cannot read; give a formula "
                    "or one of water CH2Cl2 CHCl3 EtOAc MeOH Et2O hexane DMF DMSO toluene"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
