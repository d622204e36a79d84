// The fine pattern against peaks worked out by hand and against an exact
// count of every isotopologue of small formulas; its bounds and errors.
#include "calc/fine_pattern.h"

#include "calc/testing/isotope_count.h"
#include "calc/testing/fine_pattern_peer.h"
#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelorin {
namespace {

using testing::AtomsOf;

void ExpectPeaks(const std::vector<IsotopePeak>& got, const std::vector<IsotopePeak>& expected, double points) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].mass, expected[i].mass, 1e-12 * expected[i].mass) << "peak " << i;
    EXPECT_NEAR(got[i].intensity, expected[i].intensity, points) << "peak " << i;
  }
}

// Abundances and masses of data/isotopes.csv, the shares multinomial.
constexpr double C12 = 0.9893, C13 = 0.0107, H1 = 0.999885, H2 = 0.000115, O16 = 0.99757, O17 = 0.00038,
                 O18 = 0.00205, Br79 = 0.5069, Br81 = 0.4931, Cl35 = 0.7576, Cl37 = 0.2424;
constexpr double mC13 = 13.00335483534, mH1 = 1.007825031898, mH2 = 2.014101777844, mO16 = 15.99491461926,
                 mO17 = 16.99913175595, mO18 = 17.99915961214, mBr79 = 78.918337574, mBr81 = 80.916288197,
                 mCl35 = 34.968852694, mCl37 = 36.965902573, e = kElectronMass;
const double kCl37Pair = 100 * (Cl37 / Cl35) * (Cl37 / Cl35);

struct HandCase {
  const char* name;
  IsotopeFormula atoms;
  double cutoff;
  int charge;
  std::vector<IsotopePeak> peaks;
};

class FineByHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(FineByHand, GivesTheMultinomialShares) {
  const HandCase& c = GetParam();
  ExpectPeaks(FineIsotopePattern(c.atoms, c.cutoff, c.charge), c.peaks, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FineByHand,
    ::testing::Values(
        HandCase{"C2_every_one", AtomsOf({{u"C", 2}}), 0, 0,
                 {{24, 100}, {12 + mC13, 100 * 2 * C13 / C12}, {2 * mC13, 100 * (C13 / C12) * (C13 / C12)}}},
        // 2 × 0.5069 × 0.4931 outweighs 0.5069²: the mode is mixed.
        HandCase{"Br2_mode_mixed", AtomsOf({{u"Br", 2}}), 0, 0,
                 {{2 * mBr79, 100 * Br79 / (2 * Br81)}, {mBr79 + mBr81, 100}, {2 * mBr81, 100 * Br81 / (2 * Br79)}}},
        // 17O comes before 2H at M+1; 2H with 18O (5e-5 %) falls below.
        HandCase{"H2O_above_0_01",
                 AtomsOf({{u"H", 2}, {u"O", 1}}),
                 0.01,
                 0,
                 {{2 * mH1 + mO16, 100},
                  {2 * mH1 + mO17, 100 * O17 / O16},
                  {mH1 + mH2 + mO16, 100 * 2 * H2 / H1},
                  {2 * mH1 + mO18, 100 * O18 / O16}}},
        HandCase{"H3O_cation", AtomsOf({{u"H", 3}, {u"O", 1}}), 0.1, 1,
                 {{3 * mH1 + mO16 - e, 100}, {3 * mH1 + mO18 - e, 100 * O18 / O16}}},
        HandCase{"O2_dianion_at_mz", AtomsOf({{u"O", 2}}), 1, -2, {{(2 * mO16 + 2 * e) / 2, 100}}},
        HandCase{"Cl2_peak_on_the_cutoff_kept", AtomsOf({{u"Cl", 2}}), kCl37Pair, 0,
                 {{2 * mCl35, 100}, {mCl35 + mCl37, 100 * 2 * Cl37 / Cl35}, {2 * mCl37, kCl37Pair}}},
        HandCase{"Cl2_peak_just_under_the_cutoff", AtomsOf({{u"Cl", 2}}), kCl37Pair * (1 + 1e-9), 0,
                 {{2 * mCl35, 100}, {mCl35 + mCl37, 100 * 2 * Cl37 / Cl35}}},
        HandCase{"nothing", AtomsOf({}), 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
  const char* name;
  IsotopeFormula atoms;
};

class FineByCount : public ::testing::TestWithParam<CountCase> {};

// Every isotopologue, counted one by one, at a cut-off of 0, 0.01 % and 1 %.
TEST_P(FineByCount, KeepsEveryIsotopologueAboveTheCutoff) {
  const std::vector<IsotopePeak> every = testing::EveryIsotopologue(GetParam().atoms);
  for (const double cutoff : {0.0, 0.01, 1.0}) {
    SCOPED_TRACE(cutoff);
    std::vector<IsotopePeak> above;
    for (const IsotopePeak& p : every)
      if (p.intensity >= cutoff) above.push_back(p);
    ExpectPeaks(FineIsotopePattern(GetParam().atoms, cutoff), above, 1e-9);
  }
}

// The fewest most abundant: their sum reaches the coverage, and without the
// last it would not.
TEST_P(FineByCount, CoversWithTheFewestMostAbundant) {
  std::vector<IsotopePeak> every = testing::EveryIsotopologue(GetParam().atoms);
  double total = 0;
  for (const IsotopePeak& p : every) total += p.intensity;
  for (const double coverage : {50.0, 99.0, 99.99, 100.0}) {
    SCOPED_TRACE(coverage);
    const std::vector<IsotopePeak> got = FineIsotopeCoverage(GetParam().atoms, coverage);
    double sum = 0, smallest = 100;
    for (const IsotopePeak& p : got) sum += p.intensity, smallest = std::min(smallest, p.intensity);
    EXPECT_GE(sum / total, coverage / 100 * (1 - 1e-12));
    if (coverage < 100) EXPECT_LT((sum - smallest) / total, coverage / 100);
    else EXPECT_EQ(got.size(), every.size());
    for (const IsotopePeak& p : every) {
      if (p.intensity <= smallest * (1 + 1e-9)) continue;
      EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                              [&](const IsotopePeak& g) { return std::abs(g.mass - p.mass) < 1e-9 * p.mass; }))
          << "a peak of " << p.intensity << " at " << p.mass << " is left out";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FineByCount,
    ::testing::Values(CountCase{"glucose", AtomsOf({{u"C", 6}, {u"H", 12}, {u"O", 6}})},
                      CountCase{"methionine", AtomsOf({{u"C", 5}, {u"H", 11}, {u"N", 1}, {u"O", 2}, {u"S", 1}})},
                      // Ten isotopes of tin, four of iron, one of sodium.
                      CountCase{"tin_iron_sodium", AtomsOf({{u"Sn", 3}, {u"Fe", 2}, {u"Na", 2}, {u"Cl", 4}})},
                      CountCase{"sulfur_eight", AtomsOf({{u"S", 8}})}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
  const char* name;
  IsotopeFormula atoms;
  double cutoff;
  int charge;
  ErrorCode code;
  const char* message;
};

class FineRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(FineRefuses, WithTheFigure) {
  const Refusal& r = GetParam();
  try {
    FineIsotopePattern(r.atoms, r.cutoff, r.charge);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), r.code);
    EXPECT_EQ(error.message().toStdString(), r.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FineRefuses,
    ::testing::Values(
        Refusal{"cutoff_below_0", AtomsOf({{u"C", 1}}), -1, 0, ErrorCode::NoPattern,
                "The cut-off -1 % lies outside 0-100"},
        Refusal{"cutoff_above_100", AtomsOf({{u"C", 1}}), 100.5, 0, ErrorCode::NoPattern,
                "The cut-off 100.5 % lies outside 0-100"},
        Refusal{"cutoff_not_a_number", AtomsOf({{u"C", 1}}), std::nan(""), 0, ErrorCode::NoPattern,
                "The cut-off nan % lies outside 0-100"},
        Refusal{"decimal_amount", AtomsOf({{u"C", 1.5}}), 0.1, 0, ErrorCode::NoPattern,
                "A decimal amount (1.5 C) has no fine structure: isotopologues come in whole atoms"},
        Refusal{"ion_takes_too_much", AtomsOf({{u"C", 1}, {u"H", -1}}), 0.1, -1, ErrorCode::NoPattern,
                "The ion holds -1 H: no pattern"},
        Refusal{"too_many_atoms", AtomsOf({{u"C", 1e16}}), 0.1, 0, ErrorCode::NoPattern,
                "1e+16 C are too many atoms for a fine pattern (at most 2^53)"},
        Refusal{"ion_of_nothing", AtomsOf({}), 0.1, 1, ErrorCode::NoIon,
                "An ion of no atoms has nothing to carry its charge"},
        Refusal{"too_many_of_one_element", AtomsOf({{u"C", 1e6}}), 0, 0, ErrorCode::NoPattern,
                "1000000 atoms of C make more than 200000 sub-isotopologues at or above 0 % of the largest: "
                "raise the cut-off"},
        Refusal{"too_many_peaks", AtomsOf({{u"C", 2000}, {u"H", 2000}, {u"N", 2000}}), 0, 0, ErrorCode::NoPattern,
                "The fine pattern has more than 2000000 peaks at or above 0 % of the largest: raise the cut-off"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FineCoverage, RefusesOutsideItsRange) {
  for (const double coverage : {0.0, -5.0, 100.1}) {
    try {
      FineIsotopeCoverage(AtomsOf({{u"C", 1}}), coverage);
      FAIL() << coverage;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), QStringLiteral("The coverage %1 % lies outside 0-100 (above 0)").arg(coverage));
    }
  }
}

}  // namespace
}  // namespace pelorin
