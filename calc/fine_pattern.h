#pragma once

#include "calc/exact_mass.h"
#include "calc/isotope_pattern.h"

#include <cstddef>
#include <vector>

namespace pelorin {

// The fine structure of a formula: every isotopologue apart, each at its own
// exact mass (13C and 2H make two peaks of M+1, where the pattern by nominal
// mass makes one).
//
// Method. Each element's atoms are dealt out over its isotopes in a
// multinomial way, independently of the other elements, so the share of an
// isotopologue is the product of one share per element, and the most
// abundant isotopologue is made of each element's most abundant
// sub-isotopologue. Shares are kept as logarithms relative to that one
// (log n! - Σ log k_i! + Σ k_i log p_i, by lgamma), so a protein's shares
// of 1e-300 and below never underflow. For a cut-off t, an element's
// sub-isotopologues with a share of at least t of its own most abundant one
// are found by a walk from that one, moving one atom at a time between two
// isotopes (the multinomial is log-concave: what lies above a level is one
// connected piece; for two isotopes it is a stretch of a line, walked both
// ways); no isotopologue above t can hold any other. The lists,
// each by falling share, are then joined element by element; a list is left
// at its first entry that takes the running share below t, so the work
// grows with the peaks kept, not with the isotopologues that exist. The
// peaks are then put lightest first.
//
// Bounds. At most kMostFinePeaks peaks (16 bytes each, 32 MB, and 64 MB
// more while they are put in order) and at most kMostSubisotopologues
// sub-isotopologues of one element (at most 140 bytes each with the table
// that finds them, 28 MB): a pattern past either is refused with NoPattern
// naming the figure, after work bounded by those figures, before anything
// larger is allocated. Amounts are whole atoms, at most 2^53 of an element.
inline constexpr std::size_t kMostFinePeaks = 2'000'000;
inline constexpr std::size_t kMostSubisotopologues = 200'000;

// Nothing for a cut-off of 0-100 percent; NoPattern naming it for any other.
void CheckCutoff(double cutoff);

// The isotopologues of `atoms` at or above `cutoff` percent of the most
// abundant one (a peak equal to it is kept; 0 keeps every one), lightest
// first, each at its exact mass and its intensity relative to the most
// abundant, which is 100. With a `charge`, the atoms are those of an ion
// (WithAdduct gives them) and each peak stands at its m/z, (mass - charge ×
// electron) / |charge|. NoPattern for a cut-off outside 0-100, a negative or
// decimal amount, or a pattern past the bounds above; NoIon for a charged
// ion without atoms.
std::vector<IsotopePeak> FineIsotopePattern(const IsotopeFormula& atoms, double cutoff, int charge = 0);

// The fewest most abundant isotopologues that make up at least `coverage`
// percent of all (0 < coverage <= 100), lightest first, as FineIsotopePattern
// gives them. NoPattern for a coverage outside that range, and as above.
std::vector<IsotopePeak> FineIsotopeCoverage(const IsotopeFormula& atoms, double coverage, int charge = 0);

}  // namespace pelorin
