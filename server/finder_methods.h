#pragma once

#include "platform/automation/host/class_description.h"

#include <QVariantList>

#include <optional>
#include <vector>

namespace pelorin {

class ElementTable;

// The interface Pelorin.ChemicalSubstance.Finder: the inverse questions,
// which formulas fit what was measured. Neither reads Formula.
//  FindFormulas(d mz, s adduct, d ppm, s elements, s peaks, i rules, i top)
//    → a(sdddd): M in Hill order, its ion's m/z, the error in ppm, rings and
//    double bonds, score; best first. An empty adduct is [M+H]+, empty
//    elements the default ranges, peaks "mz:intensity mz:intensity" (none
//    for the mass alone), rules 0 for none, top 0 for all. BadQuery for what
//    it cannot search, and for a search that stopped at its bounds.
//  FitAnalysis(s found, s formula, s solvents, s elements) → a(sdds): the
//    formula with its solvate, the largest difference, the sum of squares,
//    the journal's line; best first. An empty formula searches the elements'
//    ranges, empty solvents are the common ones. BadQuery for bad input.
automation::MethodInterface FinderInterface();

// The answer of the finder's method `method`, on `table`; none for a
// method of another interface.
std::optional<std::vector<QVariantList>> CallFinderMethod(const automation::MethodDescription& method,
                                                          const QVariantList& arguments, const ElementTable& table);

}  // namespace pelorin
