// The fine pattern of large formulas against IsoSpec's threshold generator
// given the same isotope table: every peak of at least 0.1 % of the largest
// on both sides, within 1e-9 of its mass and 0.01 points of intensity.
#include "calc/fine_pattern.h"

#include "calc/testing/fine_pattern_peer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelorin {
namespace {

using testing::AtomsOf;

constexpr double kShown = 0.1;
// Both sides are taken down to half the figure compared, so that a peak
// just above it on one side is met by its twin just below on the other.
constexpr double kTaken = kShown / 2;

// Each peak of `from` at or above kShown has its twin in `in` (sorted by mass).
void ExpectTwins(const std::vector<IsotopePeak>& from, const std::vector<IsotopePeak>& in, const char* side) {
  std::size_t shown = 0;
  for (const IsotopePeak& p : from) {
    if (p.intensity < kShown) continue;
    ++shown;
    const auto lo = std::lower_bound(in.begin(), in.end(), p.mass * (1 - 1e-9),
                                     [](const IsotopePeak& q, double m) { return q.mass < m; });
    bool twin = false;
    for (auto q = lo; q != in.end() && q->mass <= p.mass * (1 + 1e-9); ++q)
      twin = twin || std::abs(q->intensity - p.intensity) <= 0.01;
    EXPECT_TRUE(twin) << side << ": no twin for " << p.intensity << " % at " << p.mass;
  }
  EXPECT_GT(shown, 0u);
}

struct PeerCase {
  const char* name;
  IsotopeFormula atoms;
};

class FineAgainstIsoSpec : public ::testing::TestWithParam<PeerCase> {};

TEST_P(FineAgainstIsoSpec, GivesTheSamePeaks) {
  const std::vector<IsotopePeak> ours = FineIsotopePattern(GetParam().atoms, kTaken);
  const std::vector<IsotopePeak> theirs = testing::IsoSpecPeer(GetParam().atoms).Threshold(kTaken / 100);
  ExpectTwins(ours, theirs, "ours in IsoSpec's");
  ExpectTwins(theirs, ours, "IsoSpec's in ours");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FineAgainstIsoSpec,
    ::testing::Values(PeerCase{"insulin", AtomsOf({{u"C", 257}, {u"H", 383}, {u"N", 65}, {u"O", 77}, {u"S", 6}})},
                      // An average protein of 50 kDa, the shares of averagine.
                      PeerCase{"protein_50kDa",
                               AtomsOf({{u"C", 2222}, {u"H", 3491}, {u"N", 611}, {u"O", 665}, {u"S", 19}})},
                      PeerCase{"organotin_chloride",
                               AtomsOf({{u"C", 24}, {u"H", 54}, {u"Sn", 3}, {u"Cl", 6}, {u"Br", 2}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
