#include "calc/profile.h"

#include "calc/fine_pattern.h"
#include "platform/core/error.h"

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

constexpr double kSamplesPerWidth = 16;
constexpr double kReach = 6;  // standard deviations a peak reaches either side
// The standard deviation of a Gaussian whose full width at half maximum is 1.
const double kSigmaPerWidth = 1 / (2 * std::sqrt(2 * std::log(2.0)));

QString Figure(double x) { return QString::number(x, 'g', 15); }

// One stretch of the mass axis: fine peaks [first, end), sampled from `lo`.
struct Stretch {
  std::size_t first, end;
  double lo, step, sigma;
  std::size_t samples;
};

std::vector<Stretch> Stretches(const std::vector<IsotopePeak>& fine, double resolvingPower) {
  std::vector<Stretch> stretches;
  const auto sigmaAt = [&](double m) { return m / resolvingPower * kSigmaPerWidth; };
  double samples = 0;
  for (std::size_t i = 0; i < fine.size();) {
    std::size_t end = i + 1;
    double hi = fine[i].mass + kReach * sigmaAt(fine[i].mass);
    while (end < fine.size() && fine[end].mass - kReach * sigmaAt(fine[end].mass) <= hi)
      hi = fine[end].mass + kReach * sigmaAt(fine[end].mass), ++end;
    // One width for the stretch, at its middle: across a stretch it changes
    // by a few parts in a million at most.
    const double sigma = sigmaAt((fine[i].mass + fine[end - 1].mass) / 2);
    const double lo = fine[i].mass - kReach * sigma, step = sigma / kSigmaPerWidth / kSamplesPerWidth;
    const double n = std::ceil((std::max(hi, fine[end - 1].mass + kReach * sigma) - lo) / step) + 2;
    samples += n;
    if (samples > double(kMostProfilePoints))
      throw Error(ErrorCode::NoPattern,
                  QStringLiteral("The profile at a resolving power of %1 takes more than %2 points: lower it or "
                                 "raise the cut-off")
                      .arg(Figure(resolvingPower), Figure(double(kMostProfilePoints))));
    stretches.push_back({i, end, lo, step, sigma, std::size_t(n)});
    i = end;
  }
  return stretches;
}

// The samples of one stretch: each peak's Gaussian added to the samples
// within its reach. From one sample to the next, x to x + d in standard
// deviations, the Gaussian changes by r = e^-(x d + d²/2), and r itself by
// e^-d²: two exponentials a peak instead of one a sample, which made a
// protein's profile ten times slower.
std::vector<double> Sampled(const std::vector<IsotopePeak>& fine, const Stretch& s) {
  std::vector<double> y(s.samples, 0.0);
  const double reach = kReach * s.sigma, d = s.step / s.sigma, q = std::exp(-d * d);
  for (std::size_t i = s.first; i < s.end; ++i) {
    const double m = fine[i].mass;
    const std::size_t from = std::size_t(std::max(0.0, std::ceil((m - reach - s.lo) / s.step)));
    const std::size_t to = std::min(s.samples - 1, std::size_t(std::floor((m + reach - s.lo) / s.step)));
    const double x = (s.lo + double(from) * s.step - m) / s.sigma;
    double g = fine[i].intensity * std::exp(-x * x / 2), r = std::exp(-(x * d + d * d / 2));
    for (std::size_t t = from; t <= to; ++t) {
      y[t] += g;
      g *= r;
      r *= q;
    }
  }
  return y;
}

// The centroids of one stretch: one for each maximum of its samples, of the
// fine peaks between the lowest samples on either side of it.
void AddCentroids(const std::vector<IsotopePeak>& fine, const Stretch& s, const std::vector<double>& y,
                  std::vector<IsotopePeak>& centroids) {
  std::vector<std::size_t> tops;
  for (std::size_t t = 1; t + 1 < y.size(); ++t)
    if (y[t] > y[t - 1] && y[t] >= y[t + 1]) tops.push_back(t);
  if (tops.empty()) tops.push_back(0);  // a stretch holds a peak, so its samples rise somewhere
  std::size_t i = s.first;
  for (std::size_t n = 0; n < tops.size(); ++n) {
    double bound = s.lo + double(y.size()) * s.step;
    if (n + 1 < tops.size()) {
      const auto lowest = std::min_element(y.begin() + long(tops[n]), y.begin() + long(tops[n + 1]));
      bound = s.lo + double(lowest - y.begin()) * s.step;
    }
    double sum = 0, massSum = 0;
    for (; i < s.end && (fine[i].mass < bound || n + 1 == tops.size()); ++i)
      sum += fine[i].intensity, massSum += fine[i].intensity * fine[i].mass;
    if (sum > 0) centroids.push_back({massSum / sum, sum});
  }
}

// Peaks closer than a 64th of the width at half maximum as one, at their
// mean mass by intensity, their intensities summed: two Gaussians that
// close differ from one by less than 1e-3 of its height, a centroid's mass
// and intensity not at all, and a protein's thousands of isotopologues of
// one nominal mass at a low resolving power make a few peaks to draw.
std::vector<IsotopePeak> Joined(const std::vector<IsotopePeak>& fine, double resolvingPower) {
  std::vector<IsotopePeak> joined;
  double first = 0, sum = 0, massSum = 0;
  const auto close = [&] {
    if (sum > 0) joined.push_back({massSum / sum, sum});
    sum = massSum = 0;
  };
  for (const IsotopePeak& p : fine) {
    if (!(p.intensity > 0)) continue;
    if (sum > 0 && p.mass - first > first / resolvingPower / 64) close();
    if (sum == 0) first = p.mass;
    sum += p.intensity, massSum += p.intensity * p.mass;
  }
  close();
  return joined;
}

void ToHundred(std::vector<IsotopePeak>& peaks) {
  double largest = 0;
  for (const IsotopePeak& p : peaks) largest = std::max(largest, p.intensity);
  if (largest > 0)
    for (IsotopePeak& p : peaks) p.intensity = 100 * (p.intensity / largest);
}

void CheckResolvingPower(double resolvingPower) {
  if (!(resolvingPower > 0 && std::isfinite(resolvingPower)))
    throw Error(ErrorCode::NoPattern,
                QStringLiteral("The resolving power %1 is not a number above 0").arg(Figure(resolvingPower)));
}

}  // namespace

MassProfile ProfileAt(const std::vector<IsotopePeak>& fine, double resolvingPower) {
  CheckResolvingPower(resolvingPower);
  const std::vector<IsotopePeak> peaks = Joined(fine, resolvingPower);
  MassProfile profile;
  const std::vector<Stretch> stretches = Stretches(peaks, resolvingPower);
  std::size_t samples = 0;
  for (const Stretch& s : stretches) samples += s.samples;
  profile.points.reserve(samples);
  for (const Stretch& s : stretches) {
    const std::vector<double> y = Sampled(peaks, s);
    for (std::size_t t = 0; t < y.size(); ++t) profile.points.push_back({s.lo + double(t) * s.step, y[t]});
    AddCentroids(peaks, s, y, profile.centroids);
  }
  ToHundred(profile.points);
  ToHundred(profile.centroids);
  return profile;
}

MassProfile ProfileOf(const IsotopeFormula& atoms, double resolvingPower, double cutoff, int charge) {
  CheckResolvingPower(resolvingPower);
  CheckCutoff(cutoff);
  MassProfile profile = ProfileAt(FineIsotopePattern(atoms, std::min(cutoff, 0.1) / 1e4, charge), resolvingPower);
  std::erase_if(profile.centroids, [&](const IsotopePeak& c) { return c.intensity < cutoff; });
  return profile;
}

std::vector<IsotopePeak> Centroids(const IsotopeFormula& atoms, double resolvingPower, double cutoff, int charge) {
  return ProfileOf(atoms, resolvingPower, cutoff, charge).centroids;
}

}  // namespace pelorin
