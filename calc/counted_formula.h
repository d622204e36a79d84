#pragma once

#include "calc/formula_details.h"

#include <QString>

namespace pelorin {

// The formula the weight rules counted, in Hill order: with carbon, C first
// and H second, then every other symbol alphabetically; without carbon,
// every symbol alphabetically, H included. Each symbol as the table stores
// it, with its amount behind it, a count of 1 left out and a fraction
// written with ".": CuSO4･5H2O gives CuH10O9S, CuSO4.5H2O gives CuH2O5.5S.
// Empty when no element was read.
QString CountedFormula(const FormulaDetails& details);
// The same into `into`, whose storage is kept where it is its own.
void CountedFormula(const FormulaDetails& details, QString& into);

}  // namespace pelorin
