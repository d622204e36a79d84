#include "calc/isotope_pattern.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelorin {

namespace {

// Peaks further below the largest than this are dropped while the pattern
// is built: their share of any peak shown lies far below the 0.01
// percentage points a pattern is given to, and without it a protein's
// pattern would carry thousands of empty peaks through every step.
constexpr double kPrunedBelow = 1e-12;
// The broadest pattern worked out (its standard deviation, u): a pattern of
// that spread takes about 0.1 s, and the proteins of a mass spectrometer
// stay far below it (insulin 1.6 u, a 1 MDa complex about 25 u).
constexpr double kBroadest = 100;
// The heaviest pattern worked out (u): past about 10^15 u a double no
// longer tells masses 1 u apart, and the peaks would run together.
constexpr double kHeaviest = 1e12;

// The isotopologues binned by nominal mass: the share of each bin, and the
// sum of share × mass, from which the bin's mean mass follows. No bins at
// all stand for no atoms, the distribution that combines to the other one:
// most steps of a small molecule start from it, and skipping them halves
// its time (pattern_bench).
struct Bin {
  double share = 0;
  double massSum = 0;
};
struct Distribution {
  long long lightest = 0;  // nominal mass of bins[0]
  std::vector<Bin> bins;
};

// The largest share, held in a register: std::max's reference kept it in
// memory through the loop.
double LargestShare(const std::vector<Bin>& bins) {
  double largest = 0;
  for (const Bin& bin : bins)
    if (largest < bin.share) largest = bin.share;
  return largest;
}

void Prune(Distribution& d) {
  const double largest = LargestShare(d.bins);
  const double floor = largest * kPrunedBelow;
  std::size_t first = 0, end = d.bins.size();
  while (first + 1 < end && d.bins[first].share < floor) ++first;
  while (end - 1 > first && d.bins[end - 1].share < floor) --end;
  d.bins.erase(d.bins.begin() + long(end), d.bins.end());
  d.bins.erase(d.bins.begin(), d.bins.begin() + long(first));
  d.lightest += long(first);
}

// The distribution of two independent parts, each with bins, together
// into `c`, whose storage is kept.
void CombineInto(const Distribution& a, const Distribution& b, Distribution& c) {
  c.lightest = a.lightest + b.lightest;
  c.bins.clear();
  c.bins.resize(a.bins.size() + b.bins.size() - 1);
  // Sizes and places read once: a store through an intrinsic may alias
  // anything, and the vectors' ends were read again for every bin.
  const std::size_t n = a.bins.size(), m = b.bins.size();
  const Bin* const bs = b.bins.data();
  for (std::size_t i = 0; i < n; ++i) {
    const Bin x = a.bins[i];
    if (x.share == 0) continue;
    Bin* out = c.bins.data() + i;
#if defined(__SSE2__)
    // share and massSum side by side in one register, with the products and
    // sums of the plain loop below, in its order: (x.share × share + 0,
    // x.massSum × share + x.share × massSum).
    const __m128d xm = _mm_set_pd(x.massSum, x.share);
    const __m128d zeroAndShare = _mm_set_pd(x.share, 0.0);
    for (std::size_t j = 0; j < m; ++j) {
      const __m128d y = _mm_loadu_pd(&bs[j].share);
      const __m128d byShare = _mm_mul_pd(xm, _mm_unpacklo_pd(y, y));
      const __m128d byMass = _mm_mul_pd(zeroAndShare, _mm_unpackhi_pd(y, y));
      _mm_storeu_pd(&out[j].share, _mm_add_pd(_mm_loadu_pd(&out[j].share), _mm_add_pd(byShare, byMass)));
    }
#else
    for (std::size_t j = 0; j < m; ++j) {
      out[j].share += x.share * bs[j].share;
      out[j].massSum += x.massSum * bs[j].share + x.share * bs[j].massSum;
    }
#endif
  }
  Prune(c);
}

// The distribution of two independent parts together.
Distribution Combine(const Distribution& a, const Distribution& b) {
  if (a.bins.empty()) return b;
  if (b.bins.empty()) return a;
  Distribution c;
  CombineInto(a, b, c);
  return c;
}

Distribution OneAtom(const ElementIsotopes& element) {
  Distribution d;
  d.lightest = element.isotopes.front().massNumber;
  for (std::size_t i = 0; i < element.isotopes.size(); ++i) {
    const IsotopeRow& isotope = element.isotopes[i];
    const std::size_t bin = std::size_t(isotope.massNumber - d.lightest);
    if (bin >= d.bins.size()) d.bins.resize(bin + 1);
    d.bins[bin].share += element.abundances[i];
    d.bins[bin].massSum += element.abundances[i] * isotope.mass;
  }
  return d;
}

// `count` atoms of one element, by squaring: log2(count) combinations.
Distribution SquaredAtoms(const ElementIsotopes& element, long long count) {
  Distribution result;
  Distribution power = OneAtom(element);
  for (;;) {
    if (count & 1) result = Combine(result, power);
    count >>= 1;
    if (!count) return result;
    power = Combine(power, power);
  }
}

// SquaredAtoms, kept for the counts most formulas hold, a table of them
// for each element met on this thread: distinct formulas share their
// elements' counts (O4, H2, C6), and the squarings were most of a pattern's
// cost. At most kKeptCounts distributions of each element are kept.
constexpr long long kKeptCounts = 64;

const Distribution& Atoms(const ElementIsotopes& element, long long count, Distribution& scratch) {
  if (count >= kKeptCounts) return scratch = SquaredAtoms(element, count);
  thread_local std::unordered_map<const ElementIsotopes*, std::vector<std::optional<Distribution>>> kept;
  std::vector<std::optional<Distribution>>& counts = kept[&element];
  if (counts.empty()) counts.resize(std::size_t(kKeptCounts));
  std::optional<Distribution>& slot = counts[std::size_t(count)];
  if (!slot) slot = SquaredAtoms(element, count);
  return *slot;
}

double MassNumberVariance(const ElementIsotopes& element) {
  double mean = 0, square = 0;
  for (std::size_t i = 0; i < element.isotopes.size(); ++i) {
    const double a = element.isotopes[i].massNumber;
    mean += element.abundances[i] * a;
    square += element.abundances[i] * a * a;
  }
  return std::max(square - mean * mean, 0.0);
}

}  // namespace

std::vector<IsotopePeak> IsotopePattern(const IsotopeFormula& formula, double minimumRelativeIntensity,
                                        const Adduct* adduct) {
  const IsotopeFormula atoms = adduct ? WithAdduct(formula, *adduct) : formula;
  double variance = 0, nominal = 0;
  for (const IsotopeAmount& part : atoms) {
    CheckWholeAtoms(part);
    variance += part.amount * MassNumberVariance(*part.element);
    nominal += part.amount * part.element->principal->massNumber;
  }
  if (!(std::abs(nominal) <= kHeaviest))
    throw Error(ErrorCode::NoPattern, QStringLiteral("The formula is too heavy for a pattern (about %1 u; at most %2 u)")
                                          .arg(nominal, 0, 'g', 3)
                                          .arg(kHeaviest, 0, 'g', 3));
  if (const double spread = std::sqrt(variance); !(spread <= kBroadest)) {
    // With as many digits as tell the spread from the limit it passed.
    QString spreadText;
    for (int digits = 4; digits <= 17; ++digits) {
      spreadText = QString::number(spread, 'g', digits);
      if (spreadText.toDouble() > kBroadest) break;
    }
    throw Error(ErrorCode::NoPattern, QStringLiteral("The pattern is too broad to work out (a spread of %1 u; at most %2 u)")
                                          .arg(spreadText)
                                          .arg(kBroadest));
  }

  // Combined as Combine does, in two distributions kept on this thread from
  // pattern to pattern, where a new one for each step took 2 % more.
  thread_local Distribution whole, next, scratch;
  whole.bins.clear();
  for (const IsotopeAmount& part : atoms) {
    if (!(part.amount > 0)) continue;
    const Distribution& atomsOf = Atoms(*part.element, static_cast<long long>(part.amount), scratch);
    if (whole.bins.empty()) {
      whole = atomsOf;
    } else if (!atomsOf.bins.empty()) {
      CombineInto(whole, atomsOf, next);
      std::swap(whole, next);
    }
  }
  if (whole.bins.empty()) return {};

  const double largest = LargestShare(whole.bins);
  std::vector<IsotopePeak> peaks;
  for (const Bin& bin : whole.bins) {
    const double intensity = 100 * (bin.share / largest);  // the largest exactly 100
    if (bin.share == 0 || intensity < minimumRelativeIntensity) continue;
    const double mass = bin.massSum / bin.share;
    peaks.push_back({adduct ? MassToCharge(mass, *adduct) : mass, intensity});
  }
  return peaks;
}

}  // namespace pelorin
