// Profiles and centroids at a resolving power: one Gaussian's width, a
// cluster merged or split as R says, the pattern by nominal mass met again
// where R merges each nominal mass, and the refusals.
#include "calc/profile.h"

#include "calc/fine_pattern.h"
#include "calc/testing/fine_pattern_peer.h"
#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelorin {
namespace {

using testing::AtomsOf;

const IsotopeFormula kGlucose = AtomsOf({{u"C", 6}, {u"H", 12}, {u"O", 6}});
const IsotopeFormula kInsulin = AtomsOf({{u"C", 257}, {u"H", 383}, {u"N", 65}, {u"O", 77}, {u"S", 6}});

std::vector<IsotopePeak> Between(const std::vector<IsotopePeak>& peaks, double lo, double hi) {
  std::vector<IsotopePeak> in;
  for (const IsotopePeak& p : peaks)
    if (p.mass >= lo && p.mass < hi) in.push_back(p);
  return in;
}

TEST(Profile, OnePeakIsAGaussianOfWidthMassOverR) {
  const double m = 500, r = 25'000;
  const MassProfile profile = ProfileAt({{m, 40}}, r);
  const auto gaussian = [&](double x) { return std::exp(-std::pow((x - m) / (m / r), 2) * 4 * std::log(2.0)); };
  double above = 0, step = profile.points[1].mass - profile.points[0].mass, top = 0;
  for (const IsotopePeak& p : profile.points) top = std::max(top, gaussian(p.mass));
  for (const IsotopePeak& p : profile.points) {
    if (p.intensity >= 50) above += step;
    // Beyond 6 standard deviations, where a Gaussian falls below 1.6e-6 %, it stops.
    EXPECT_NEAR(p.intensity, 100 * gaussian(p.mass) / top, 1.6e-6);
  }
  EXPECT_NEAR(above, m / r, step);
  ASSERT_EQ(profile.centroids.size(), 1u);
  EXPECT_NEAR(profile.centroids[0].mass, m, 1e-12 * m);
  EXPECT_EQ(profile.centroids[0].intensity, 100);
}

// 13C, 17O and 2H lie 0.86 and 2.9 mu apart at M+1: 0.018 u wide peaks at
// R = 10,000 merge them, 0.00018 u wide ones at 1,000,000 do not.
TEST(Centroids, MergeOrSplitGlucoseMPlus1ByResolvingPower) {
  const std::vector<IsotopePeak> fine = Between(FineIsotopePattern(kGlucose, 0.1), 181, 182);
  ASSERT_EQ(fine.size(), 3u);  // 13C, 17O, 2H by mass
  const std::vector<IsotopePeak> split = Between(Centroids(kGlucose, 1'000'000, 0.1), 181, 182);
  ASSERT_EQ(split.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(split[i].mass, fine[i].mass, 1e-9 * fine[i].mass);
  const std::vector<IsotopePeak> merged = Between(Centroids(kGlucose, 10'000, 0.1), 181, 182);
  ASSERT_EQ(merged.size(), 1u);
  const std::vector<IsotopePeak> unit = Between(IsotopePattern(kGlucose, 0.1), 181, 182);
  EXPECT_NEAR(merged[0].mass, unit[0].mass, 1e-9 * unit[0].mass);
}

// Where the peaks are narrow beside 1 u and wide beside a cluster's mass
// defects, each centroid is one nominal mass: the pattern by nominal mass,
// worked out by another road.
struct UnitCase {
  const char* name;
  IsotopeFormula atoms;
  double resolvingPower;
  int charge;
};
class CentroidsAtUnit : public ::testing::TestWithParam<UnitCase> {};

TEST_P(CentroidsAtUnit, AreThePatternByNominalMass) {
  const UnitCase& c = GetParam();
  const std::vector<IsotopePeak> centroids = Centroids(c.atoms, c.resolvingPower, 0.1, c.charge);
  const Adduct cation = ParseAdduct(u"[M]+");
  const std::vector<IsotopePeak> unit =
      c.charge ? IsotopePattern(c.atoms, 0.1, &cation) : IsotopePattern(c.atoms, 0.1);
  ASSERT_EQ(centroids.size(), unit.size());
  for (std::size_t i = 0; i < unit.size(); ++i) {
    EXPECT_NEAR(centroids[i].mass, unit[i].mass, 1e-8 * unit[i].mass) << i;
    EXPECT_NEAR(centroids[i].intensity, unit[i].intensity, 0.01) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CentroidsAtUnit,
                         ::testing::Values(UnitCase{"glucose", kGlucose, 10'000, 0},
                                           UnitCase{"insulin", kInsulin, 10'000, 0},
                                           UnitCase{"insulin_cation", kInsulin, 20'000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Profile, RefusesAResolvingPowerOfNoWidth) {
  for (const double r : {0.0, -10'000.0, std::nan(""), double(INFINITY)}) {
    try {
      Centroids(kGlucose, r, 0.1);
      FAIL() << r;
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::NoPattern);
      EXPECT_EQ(error.message(), QStringLiteral("The resolving power %1 is not a number above 0").arg(r, 0, 'g', 15));
    }
  }
}

TEST(Profile, RefusesMorePointsThanItsBoundBeforeDrawingAny) {
  std::vector<IsotopePeak> apart;
  for (int i = 0; i < 30'000; ++i) apart.push_back({100.0 + i, 1});
  try {
    ProfileAt(apart, 1e6);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), QStringLiteral("The profile at a resolving power of 1000000 takes more than 2000000 "
                                              "points: lower it or raise the cut-off"));
  }
}

TEST(Centroids, RefuseACutoffOutside0To100) {
  try {
    Centroids(kGlucose, 10'000, 101);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), QStringLiteral("The cut-off 101 % lies outside 0-100"));
  }
}

}  // namespace
}  // namespace pelorin
