#pragma once

// The bench's figures of formulas weighed on the user's element table: the
// molar masses and compositions that calc/amounts.h, calc/reaction_table.h
// and calc/equation_balance.h work with, from the weighing every other
// figure comes from.

#include "calc/amounts.h"
#include "calc/equation_balance.h"
#include "calc/reaction_table.h"
#include "elements/element_table.h"

#include <QString>
#include <QStringView>

namespace pelorin {

// A formula's molar mass for the bench, and its composition.
struct BenchWeight {
  MolarMass molarMass;  // with the uncertainty when it was asked for and is known
  QString uncertaintyReason;  // why it is unknown, where it was asked for
  SpeciesComposition composition;
};

// Weighs `formula` on `table`. Raises ErrorCode::BadQuantity where the
// formula is not read in full (a skipped run other than blanks: an amount
// of a formula read in part would be wrong) or weighs nothing, and what the
// weighing raises.
BenchWeight WeighForBench(const QString& formula, const ElementTable& table, bool uncertainty);

// Amounts() of `formula` weighed on `table`; a hydrate or solvate (a
// formula with "･") also gets its anhydrous part's figures.
struct WeighedAmounts {
  BenchWeight weight;
  std::vector<BenchFigure> figures;
};
WeighedAmounts WeighAmounts(const QString& formula, const ElementTable& table, AmountQuery query, bool uncertainty);

// An equation read, each species weighed on `table`, and balanced.
struct BalancedEquation {
  ChemicalEquation equation;
  std::vector<int64_t> coefficients;  // reactants then products
  QString text;                       // BalancedEquationText
};
BalancedEquation WeighAndBalance(QStringView equation, const ElementTable& table);

}  // namespace pelorin
