#pragma once

#include "calc/formula_details.h"

#include <QString>

namespace pelorin {

// The formula the weight rules counted, in Hill order: with carbon, C first
// and H second, then every other symbol alphabetically; without carbon,
// every symbol alphabetically, H included. Each symbol as the table stores
// it, with its amount behind it in plain digits that read back to the same
// amount (a fraction with ".", never an exponent), a count of 1 left out and
// an element counted 0 times left out: CuSO4･5H2O gives CuH10O9S,
// CuSO4.5H2O gives CuH2O5.5S, C0H4 gives H4. Empty when no element was read
// or every amount is 0.
QString CountedFormula(const FormulaDetails& details);

}  // namespace pelorin
