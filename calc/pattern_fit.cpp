#include "calc/pattern_fit.h"

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

constexpr double kRelativeScatter = 0.05;
constexpr double kScatterFloor = 0.01;  // of the largest measured peak

double Square(double x) { return x * x; }

}  // namespace

double PatternScore(std::span<const IsotopePeak> candidate, std::span<const MeasuredPeak> measured,
                    double massError, double window) {
  const double massScatter = window / 2;
  double largestMeasured = 0;
  for (const MeasuredPeak& peak : measured) largestMeasured = std::max(largestMeasured, peak.intensity);
  // Peaks of no intensity say nothing of the pattern: the m/z alone counts.
  if (!(largestMeasured > 0)) return std::exp(-Square(massError / massScatter) / 2);

  // The candidate's peak each measured one stands for, or none.
  std::vector<const IsotopePeak*> matched(measured.size(), nullptr);
  std::vector<bool> seen(candidate.size(), false);
  double lightest = measured.front().mz, heaviest = lightest, largest = 0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    const MeasuredPeak& peak = measured[i];
    lightest = std::min(lightest, peak.mz);
    heaviest = std::max(heaviest, peak.mz);
    largest = std::max(largest, peak.intensity);
    double nearest = 0.5;
    for (std::size_t j = 0; j < candidate.size(); ++j) {
      const double distance = std::abs(candidate[j].mass - peak.mz);
      if (distance < nearest) {
        nearest = distance;
        matched[i] = &candidate[j];
      }
    }
    if (matched[i]) seen[std::size_t(matched[i] - candidate.data())] = true;
  }

  // The scale that lays the candidate's intensities over the measured.
  double cross = 0, square = 0;
  for (std::size_t i = 0; i < measured.size(); ++i)
    if (matched[i]) {
      cross += measured[i].intensity * matched[i]->intensity;
      square += Square(matched[i]->intensity);
    }
  const double scale = square > 0 ? cross / square : 0;
  const double floor = kScatterFloor * largest;
  auto intensityTerm = [&](double found, double expected) {
    return Square((found - expected) / (kRelativeScatter * std::max(found, expected) + floor));
  };

  double chiSquare = 0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    const IsotopePeak* peak = matched[i];
    chiSquare += intensityTerm(measured[i].intensity, peak ? scale * peak->intensity : 0);
    if (peak) chiSquare += Square((measured[i].mz - peak->mass) / peak->mass * 1e6 / massScatter);
  }
  for (std::size_t j = 0; j < candidate.size(); ++j)
    if (!seen[j] && candidate[j].mass > lightest - 0.5 && candidate[j].mass < heaviest + 0.5)
      chiSquare += intensityTerm(0, scale * candidate[j].intensity);
  return std::exp(-chiSquare / (2 * double(measured.size())));
}

}  // namespace pelorin
