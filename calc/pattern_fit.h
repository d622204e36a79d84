#pragma once

#include "calc/formula_finder.h"
#include "calc/isotope_pattern.h"

#include <span>

namespace pelorin {

// How well a candidate explains a measurement, 0 (not at all) to 1
// (exactly): exp(-χ² / 2n) over the n measured peaks, each matched to the
// candidate's peak of nearest m/z within half a mass unit. Each matched
// peak adds its mass error in units of half the window (so a peak at the
// edge of the window adds 4), and every peak its intensity error against
// the candidate's pattern scaled to the measured by least squares, in
// units of 5 % of the larger intensity plus 1 % of the largest peak: the
// scatter of a good spectrum's intensities. A peak of the candidate within
// the measured span that was not measured counts with intensity 0.
// Without peaks (or with none above 0), the mass error of the m/z alone.
double PatternScore(std::span<const IsotopePeak> candidate, std::span<const MeasuredPeak> measured,
                    double massError, double window);

}  // namespace pelorin
