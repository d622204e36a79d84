#pragma once

#include "calc/isotope_table.h"

#include <span>
#include <vector>

namespace pelorin {

// The valence a formula's ring-and-double-bond count takes for an element:
// the lowest common one of its main group (C 4, N and P 3, O and S 2, H and
// the halogens 1, the noble gases 0); 2, which adds nothing, for the
// transition metals and the rest, whose bonds a formula cannot tell.
int RdbeValence(int atomicNumber);

// Chemical rules for the formulas a search finds, prepared once for its
// list of elements; a formula is given as one count for each of them.
//  - Rings and double bonds, 1 + Σ count × (valence - 2) / 2, whole and at
//    least 0: a closed-shell molecule, the M of an ion that adds or takes
//    atoms. Where M carries the charge itself ([M]+), M may also be an
//    even-electron ion, whose count is a half (choline C5H14NO, -0.5):
//    with the half the charge brings, at least 0.
//  - The element ratios to carbon of the Seven Golden Rules, their extended
//    range (H/C 0.1-6, N/C at most 4, O/C 3, ...). Where the list holds carbon, a
//    formula without it fails them; a list without carbon is not checked.
//  - Their element probability check: N, O, P and S all above 1 caps N
//    below 10, O 20, P 4, S 3, and four more combinations.
class FormulaRules {
 public:
  FormulaRules(std::span<const ElementIsotopes* const> elements, bool chargedM = false);

  // Twice the rings and double bonds: a whole number, even for a whole count.
  int TwiceRdbe(std::span<const int> counts) const;
  bool Plausible(std::span<const int> counts) const;

 private:
  struct Ratio {
    int element;
    double least, most;  // count / carbon
  };
  std::vector<int> valenceLessTwo_;
  bool chargedM_;
  int carbon_ = -1;  // index of C in the list, -1 without
  std::vector<Ratio> ratios_;
  // Indices of N, O, P, S (-1 where the list lacks one).
  int n_ = -1, o_ = -1, p_ = -1, s_ = -1;
};

}  // namespace pelorin
