#pragma once

#include "calc/exact_mass.h"
#include "calc/isotope_pattern.h"

#include <cstddef>
#include <vector>

namespace pelorin {

// What an instrument of resolving power R records of a fine pattern: each
// isotopologue a Gaussian of full width at half maximum m/R (m the peak's
// mass or m/z), the Gaussians summed, and the centroids of what it shows.
//
// Method. Peaks closer than 1/64 of the width at half maximum are joined
// first, at their mean mass by intensity. Peaks that lie within 12
// standard deviations of each other make one stretch of the mass axis,
// sampled every 1/16 of the width at half maximum from 6 standard
// deviations before its first peak to 6 after its last (beyond them a
// Gaussian is below 1e-7 of its top), and each peak's Gaussian is added to
// the samples within its reach. Each maximum of the profile is one
// centroid: the fine peaks from the lowest sample before it to the lowest
// after it, their intensities summed (the area the instrument measures)
// and their masses averaged by intensity, so a centroid's mass does not
// depend on the sampling. What the fine pattern leaves out below its
// cut-off is missing from the centroids: where R merges each nominal mass
// they meet the pattern by nominal mass within 1e-8 of the mass and 0.01
// points (the tests check insulin).
//
// Bounds. At most kMostProfilePoints samples (16 bytes each, 32 MB); a
// profile past them is refused with NoPattern naming the figure before any
// is allocated. Its work is at most 83 steps for each fine peak.
inline constexpr std::size_t kMostProfilePoints = 2'000'000;

struct MassProfile {
  std::vector<IsotopePeak> points;     // by mass, the highest 100
  std::vector<IsotopePeak> centroids;  // by mass, the largest 100
};

// The profile and centroids of `fine` (peaks by mass, as FineIsotopePattern
// gives them) at resolving power `resolvingPower`. NoPattern for R <= 0 or
// not finite, or a profile past the bound.
MassProfile ProfileAt(const std::vector<IsotopePeak>& fine, double resolvingPower);

// The centroids at or above `cutoff` percent of the largest (a centroid
// equal to it kept) of the atoms' fine pattern at `resolvingPower`, at m/z
// for a `charge`. The fine pattern is taken down to 1e-4 of the cut-off
// (and of 0.1 %): 1e-5 % by default. NoPattern as FineIsotopePattern and
// ProfileAt raise it.
std::vector<IsotopePeak> Centroids(const IsotopeFormula& atoms, double resolvingPower, double cutoff, int charge = 0);
// The profile those centroids come from, with them.
MassProfile ProfileOf(const IsotopeFormula& atoms, double resolvingPower, double cutoff, int charge = 0);

}  // namespace pelorin
