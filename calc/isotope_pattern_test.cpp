// Isotope patterns against an exact count of every isotopologue for small
// formulas, and against an atom-by-atom convolution without any pruning for
// a protein.
#include "calc/isotope_pattern.h"

#include "calc/formula_weight.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace pelorin {
namespace {

IsotopeFormula Isotopes(const char16_t* formula) {
  QString text = QString::fromUtf16(formula);
  return MatchIsotopes(FormulaWeightDetails(text, fixtures::OrdinaryTable()).composition);
}

// Share and share × mass of each nominal mass.
using Bins = std::map<long long, std::pair<double, double>>;

// Every way of dealing `count` atoms out over an element's isotopes, each
// with its multinomial probability count! / Π taken! × Π abundance^taken:
// the exact calculation.
Bins ExactBins(const ElementIsotopes& element, int count) {
  Bins bins;
  const std::size_t k = element.isotopes.size();
  std::function<void(std::size_t, int, double, long long, double)> deal =
      [&](std::size_t i, int left, double logShare, long long nominal, double mass) {
        const IsotopeRow& isotope = element.isotopes[i];
        const double logAbundance = std::log(element.abundances[i]);
        for (int taken = i + 1 == k ? left : 0; taken <= left; ++taken) {
          const double lp = logShare - std::lgamma(taken + 1.0) + (taken ? taken * logAbundance : 0);
          const long long n = nominal + static_cast<long long>(taken) * isotope.massNumber;
          const double m = mass + taken * isotope.mass;
          if (i + 1 < k) {
            deal(i + 1, left - taken, lp, n, m);
            continue;
          }
          const double p = std::exp(lp + std::lgamma(count + 1.0));
          bins[n].first += p;
          bins[n].second += p * m;
        }
      };
  deal(0, count, 0, 0, 0);
  return bins;
}

Bins Together(const Bins& a, const Bins& b) {
  Bins c;
  for (const auto& [na, pa] : a)
    for (const auto& [nb, pb] : b) {
      c[na + nb].first += pa.first * pb.first;
      c[na + nb].second += pa.first * pb.second + pa.second * pb.first;
    }
  return c;
}

// One atom after another into a dense array of nominal masses, keeping
// every bin: the second method, for formulas too large to count out.
Bins AtomByAtom(const IsotopeFormula& formula) {
  Bins bins{{0, {1, 0}}};
  for (const IsotopeAmount& part : formula)
    for (int atom = 0; atom < int(part.amount); ++atom) {
      Bins next;
      for (const auto& [n, pm] : bins)
        for (std::size_t i = 0; i < part.element->isotopes.size(); ++i) {
          const double a = part.element->abundances[i];
          auto& bin = next[n + part.element->isotopes[i].massNumber];
          bin.first += pm.first * a;
          bin.second += pm.second * a + pm.first * a * part.element->isotopes[i].mass;
        }
      bins = std::move(next);
    }
  return bins;
}

std::vector<IsotopePeak> PeaksOf(const Bins& bins, double minimum) {
  double largest = 0;
  for (const auto& [n, pm] : bins) largest = std::max(largest, pm.first);
  std::vector<IsotopePeak> peaks;
  for (const auto& [n, pm] : bins)
    if (100 * pm.first / largest >= minimum) peaks.push_back({pm.second / pm.first, 100 * pm.first / largest});
  return peaks;
}

void ExpectSamePeaks(const std::vector<IsotopePeak>& got, const std::vector<IsotopePeak>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].mass, expected[i].mass, 1e-6) << "peak " << i;
    EXPECT_NEAR(got[i].intensity, expected[i].intensity, 0.01) << "peak " << i;  // percentage points
  }
}

struct PatternCase {
  const char* name;
  const char16_t* formula;
};

using SmallPatterns = ::testing::TestWithParam<PatternCase>;

TEST_P(SmallPatterns, AreTheExactIsotopologueCount) {
  const IsotopeFormula formula = Isotopes(GetParam().formula);
  Bins exact{{0, {1, 0}}};
  for (const IsotopeAmount& part : formula) exact = Together(exact, ExactBins(*part.element, int(part.amount)));
  for (const double minimum : {0.0, 0.1, 5.0}) {
    SCOPED_TRACE(minimum);
    // Peaks the pruning dropped lie below 1e-10 %: none is asked for above 0.
    const std::vector<IsotopePeak> peaks = IsotopePattern(formula, minimum == 0 ? 1e-8 : minimum);
    ExpectSamePeaks(peaks, PeaksOf(exact, minimum == 0 ? 1e-8 : minimum));
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, SmallPatterns,
                         ::testing::Values(PatternCase{"Water", u"H2O"}, PatternCase{"Glucose", u"C6H12O6"},
                                           PatternCase{"Hydrate", u"CuSO4･5H2O"},
                                           PatternCase{"Chlorides", u"CoCl3"},
                                           PatternCase{"Salt", u"Ca3(PO4)2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsotopePattern, OfAProteinIsTheAtomByAtomConvolution) {
  const IsotopeFormula insulin = Isotopes(u"C257H383N65O77S6");
  const std::vector<IsotopePeak> peaks = IsotopePattern(insulin, 0.1);
  ExpectSamePeaks(peaks, PeaksOf(AtomByAtom(insulin), 0.1));
  // Its largest peak is the fourth, three nominal masses above the first.
  ASSERT_GE(peaks.size(), 4u);
  EXPECT_EQ(peaks[3].intensity, 100);
  EXPECT_NEAR(peaks[3].mass, 5806.645, 0.001);
  EXPECT_NEAR(peaks[0].mass, 5803.637650, 1e-6);  // the monoisotopic peak
}

TEST(IsotopePattern, OfAnIonIsInMassToCharge) {
  const Adduct adduct = ParseAdduct(u"[M+2H]2+");
  const std::vector<IsotopePeak> ion = IsotopePattern(Isotopes(u"C6H12O6"), 0.1, &adduct);
  const std::vector<IsotopePeak> atoms = IsotopePattern(WithAdduct(Isotopes(u"C6H12O6"), adduct), 0.1);
  ASSERT_EQ(ion.size(), atoms.size());
  for (std::size_t i = 0; i < ion.size(); ++i) {
    EXPECT_NEAR(ion[i].mass, (atoms[i].mass - 2 * kElectronMass) / 2, 1e-9);
    EXPECT_EQ(ion[i].intensity, atoms[i].intensity);
  }
  EXPECT_NEAR(ion[0].mass, 91.038971, 5e-7);
}

TEST(IsotopePattern, OfNothingHasNoPeaks) {
  EXPECT_TRUE(IsotopePattern(Isotopes(u""), 0.1).empty());
  EXPECT_TRUE(IsotopePattern(Isotopes(u"0H2O"), 0.1).empty());
}

struct RefusalCase {
  const char* name;
  const char16_t* formula;
  const char16_t* message;
};

using NoPatterns = ::testing::TestWithParam<RefusalCase>;

TEST_P(NoPatterns, SayWhy) {
  const RefusalCase& c = GetParam();
  try {
    IsotopePattern(Isotopes(c.formula), 0.1);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::NoPattern);
    EXPECT_EQ(e.message().toStdString(), QString::fromUtf16(c.message).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, NoPatterns,
    ::testing::Values(
        RefusalCase{"DecimalAmount", u"CH1.5",
                    u"A decimal amount (1.5 H) has no isotope pattern: isotopologues come in whole atoms"},
        RefusalCase{"TooBroad", u"Cl100000000",
                    u"The pattern is too broad to work out (a spread of 8571 u; at most 100 u)"},
        // Just past the limit: as many digits as show it.
        RefusalCase{"JustTooBroad", u"Cl13614",
                    u"The pattern is too broad to work out (a spread of 100.002 u; at most 100 u)"},
        // Sodium has one isotope and no spread: its count is what stops it.
        RefusalCase{"TooManyAtoms", u"Na100000000000000000000",
                    u"1e+20 Na are too many atoms for a pattern"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
