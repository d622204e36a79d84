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
constexpr double kBroadest = 300;  // u: the standard deviation of a pattern we still build

// The isotopologues binned by nominal mass: the share of each bin, and the
// sum of share × mass, from which the bin's mean mass follows.
struct Distribution {
  long long lightest = 0;  // nominal mass of bin 0
  std::vector<double> share;
  std::vector<double> massSum;
};

void Prune(Distribution& d) {
  const double largest = *std::max_element(d.share.begin(), d.share.end());
  const double floor = largest * kPrunedBelow;
  std::size_t first = 0, end = d.share.size();
  while (first + 1 < end && d.share[first] < floor) ++first;
  while (end - 1 > first && d.share[end - 1] < floor) --end;
  if (first == 0 && end == d.share.size()) return;
  d.share.erase(d.share.begin() + long(end), d.share.end());
  d.share.erase(d.share.begin(), d.share.begin() + long(first));
  d.massSum.erase(d.massSum.begin() + long(end), d.massSum.end());
  d.massSum.erase(d.massSum.begin(), d.massSum.begin() + long(first));
  d.lightest += long(first);
}

// The distribution of two independent parts together.
Distribution Combine(const Distribution& a, const Distribution& b) {
  Distribution c;
  c.lightest = a.lightest + b.lightest;
  c.share.assign(a.share.size() + b.share.size() - 1, 0);
  c.massSum.assign(c.share.size(), 0);
  for (std::size_t i = 0; i < a.share.size(); ++i) {
    const double pa = a.share[i], ma = a.massSum[i];
    if (pa == 0) continue;
    double* share = c.share.data() + i;
    double* massSum = c.massSum.data() + i;
    for (std::size_t j = 0; j < b.share.size(); ++j) {
      share[j] += pa * b.share[j];
      massSum[j] += ma * b.share[j] + pa * b.massSum[j];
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
    if (bin >= d.share.size()) {
      d.share.resize(bin + 1, 0);
      d.massSum.resize(bin + 1, 0);
    }
    d.share[bin] += element.abundances[i];
    d.massSum[bin] += element.abundances[i] * isotope.mass;
  }
  return d;
}

// `count` atoms of one element, by squaring: log2(count) combinations.
Distribution Atoms(const ElementIsotopes& element, long long count) {
  Distribution result{0, {1}, {0}};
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

QString AmountText(double amount) { return QString::number(amount, 'g', 15); }

}  // namespace

std::vector<IsotopePeak> IsotopePattern(const IsotopeFormula& formula, double minimumRelativeIntensity,
                                        const Adduct* adduct) {
  const IsotopeFormula atoms = adduct ? WithAdduct(formula, *adduct) : formula;
  double variance = 0;
  for (const IsotopeAmount& part : atoms) {
    if (part.amount < 0)
      throw Error(ErrorCode::NoPattern, QStringLiteral("%1 takes more %2 than the formula holds: no pattern")
                                            .arg(QString::fromUtf16(adduct->name), part.element->symbol.toString()));
    if (part.amount != std::floor(part.amount))
      throw Error(ErrorCode::NoPattern,
                  QStringLiteral("A decimal amount (%1 %2) has no isotope pattern: isotopologues come in whole atoms")
                      .arg(AmountText(part.amount), part.element->symbol.toString()));
    variance += part.amount * MassNumberVariance(*part.element);
  }
  if (!(std::sqrt(variance) <= kBroadest))
    throw Error(ErrorCode::NoPattern,
                QStringLiteral("The pattern is too broad to work out (a spread of %1 u; at most %2 u)")
                    .arg(std::sqrt(variance), 0, 'g', 4)
                    .arg(kBroadest));

  Distribution whole{0, {1}, {0}};
  bool anyAtom = false;
  for (const IsotopeAmount& part : atoms)
    if (part.amount > 0) {
      whole = Combine(whole, Atoms(*part.element, static_cast<long long>(part.amount)));
      anyAtom = true;
    }
  if (!anyAtom) return {};

  const double largest = *std::max_element(whole.share.begin(), whole.share.end());
  std::vector<IsotopePeak> peaks;
  for (std::size_t i = 0; i < whole.share.size(); ++i) {
    const double intensity = 100 * (whole.share[i] / largest);  // the largest exactly 100
    if (whole.share[i] == 0 || intensity < minimumRelativeIntensity) continue;
    const double mass = whole.massSum[i] / whole.share[i];
    peaks.push_back({adduct ? MassToCharge(mass, *adduct) : mass, intensity});
  }
  return peaks;
}

}  // namespace pelorin
