#pragma once

#include "calc/exact_mass.h"

#include <vector>

namespace pelorin {

// One peak of an isotope pattern: the isotopologues of one nominal mass.
struct IsotopePeak {
  double mass = 0;       // their abundance-weighted mean mass, or m/z for an ion
  double intensity = 0;  // relative to the largest peak, which is 100
};

// The isotope pattern of `formula`, lightest peak first, each peak at least
// `minimumRelativeIntensity` (percent of the largest). With an adduct, the
// pattern of the ion (WithAdduct of `formula`) in m/z. NoPattern for a
// decimal or negative amount, more than 2^53 atoms of an element, or a
// pattern too broad to work out at a keystroke (a standard deviation of
// more than 100 u).
std::vector<IsotopePeak> IsotopePattern(const IsotopeFormula& formula, double minimumRelativeIntensity,
                                        const Adduct* adduct = nullptr);

}  // namespace pelorin
