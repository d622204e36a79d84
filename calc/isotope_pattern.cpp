#include "calc/isotope_pattern.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

void Prune(Distribution& d) {
  double largest = 0;
  for (const Bin& bin : d.bins) largest = std::max(largest, bin.share);
  const double floor = largest * kPrunedBelow;
  std::size_t first = 0, end = d.bins.size();
  while (first + 1 < end && d.bins[first].share < floor) ++first;
  while (end - 1 > first && d.bins[end - 1].share < floor) --end;
  d.bins.erase(d.bins.begin() + long(end), d.bins.end());
  d.bins.erase(d.bins.begin(), d.bins.begin() + long(first));
  d.lightest += long(first);
}

// The distribution of two independent parts together.
Distribution Combine(const Distribution& a, const Distribution& b) {
  if (a.bins.empty()) return b;
  if (b.bins.empty()) return a;
  Distribution c{a.lightest + b.lightest, std::vector<Bin>(a.bins.size() + b.bins.size() - 1)};
  for (std::size_t i = 0; i < a.bins.size(); ++i) {
    const Bin x = a.bins[i];
    if (x.share == 0) continue;
    Bin* out = c.bins.data() + i;
    for (std::size_t j = 0; j < b.bins.size(); ++j) {
      out[j].share += x.share * b.bins[j].share;
      out[j].massSum += x.massSum * b.bins[j].share + x.share * b.bins[j].massSum;
    }
  }
  Prune(c);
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
Distribution Atoms(const ElementIsotopes& element, long long count) {
  Distribution result;
  Distribution power = OneAtom(element);
  for (;;) {
    if (count & 1) result = Combine(result, power);
    count >>= 1;
    if (!count) return result;
    power = Combine(power, power);
  }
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
  double variance = 0;
  for (const IsotopeAmount& part : atoms) {
    CheckWholeAtoms(part);
    variance += part.amount * MassNumberVariance(*part.element);
  }
  if (!(std::sqrt(variance) <= kBroadest))
    throw Error(ErrorCode::NoPattern,
                QStringLiteral("The pattern is too broad to work out (a spread of %1 u; at most %2 u)")
                    .arg(std::sqrt(variance), 0, 'g', 4)
                    .arg(kBroadest));

  Distribution whole;
  for (const IsotopeAmount& part : atoms)
    if (part.amount > 0) whole = Combine(whole, Atoms(*part.element, static_cast<long long>(part.amount)));
  if (whole.bins.empty()) return {};

  double largest = 0;
  for (const Bin& bin : whole.bins) largest = std::max(largest, bin.share);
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
