#pragma once

#include "calc/formula_details.h"

#include <QString>

#include <optional>

namespace pelorin {

// The uncertainty of a formula weight that comes from the standard atomic
// weights, or why it is unknown.
//
// The atoms of one element share one atomic weight, so their uncertainties
// add up in full (amount × u); those of different elements are independent
// and add in quadrature. It holds only where the table gives every element
// the weight the shipped table gives it: those weights are what the standard
// atomic weights' uncertainties are stated for.
struct WeightUncertainty {
  // The standard uncertainty of the weight; none when it is unknown.
  std::optional<double> standard;

  // When unknown: the first element, in order of first appearance, that the
  // standard atomic weights do not cover.
  QString symbol;          // as the table stores it
  double tableWeight = 0;  // the weight the calculation used
  // The shipped weight the table's differs from; none when the element has
  // no standard atomic weight at all.
  std::optional<double> shippedWeight;

  // The formula's weight from the standard atomic weights' own values (see
  // StandardAtomicWeight::Value), which the uncertainty is about: a range
  // stated around the table's weight would miss the true one where a shipped
  // weight lies off its interval's centre. Set where `standard` is.
  double standardWeight = 0;

  // Why it is unknown, in English, for programmers: "Tc has no standard
  // atomic weight".
  QString Reason() const;
};

// From what one weighing read. An element whose amount is 0 adds nothing,
// known or not: its weight does not enter the formula's.
WeightUncertainty FormulaWeightUncertainty(const FormulaDetails& details);

}  // namespace pelorin
