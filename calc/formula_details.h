#pragma once

#include "elements/element_table.h"

#include <QString>

#include <vector>

namespace pelorin {

// One element of a formula as the weight rules read it.
struct ElementAmount {
  QString symbol;           // as stored in the element table
  double amount = 0;        // the sum of the counts the rules gave it: 9 for O in CuSO4･5H2O
  double atomicWeight = 0;  // its weight in the table, as the calculation used it
};

// A run of characters the weight rules passed over: unknown characters, the
// digits behind them, and everything behind a surplus ")".
struct SkippedRun {
  int position = 0;  // of the run's first character, counted from 1 in UTF-16 units
  QString text;
};

// What one calculation read besides its weight, from the same parse.
struct FormulaDetails {
  double weight = 0;
  // Every element read, in order of first appearance; one whose counts
  // come to 0 (0H2O) is listed with amount 0.
  std::vector<ElementAmount> composition;
  std::vector<SkippedRun> skipped;  // in order of position, none adjacent

  // amount x atomic weight / weight, between 0 and 1; 0 when the weight is 0.
  double MassFraction(const ElementAmount& element) const {
    return weight == 0 ? 0 : element.amount * element.atomicWeight / weight;
  }
};

// FormulaWeight of `text`, with the same rewrite of the caller's brackets
// and the same errors, and what that one parse read. Positions count in the
// text after the rewrite, which keeps every position.
FormulaDetails FormulaWeightDetails(QString& text, const ElementTable& table);
// The same into `into`, returning whether the formula is quiet, as
// RewrittenWeightDetails below does.
bool FormulaWeightDetails(QString& text, const ElementTable& table, FormulaDetails& into);
// The same for a text whose brackets its caller rewrote, as
// RewrittenWeightNotingSkips takes it.
FormulaDetails RewrittenWeightDetails(QStringView text, const ElementTable& table);
// The same into `into`, for a caller weighing formula after formula, whose
// storage it keeps; returns whether the formula is quiet, as NotedWeight's
// `quiet` tells. Where the parse raises, `into` holds part of what it read.
bool RewrittenWeightDetails(QStringView text, const ElementTable& table, FormulaDetails& into);

// FormulaWeight of `text`, and the runs that parse passed over
// (FormulaWeightDetails' skipped), at the cost of the plain weight.
// And whether the formula is quiet: read whole, and holding nothing that
// a hint looks for, so that FormulaHints gives none.
struct NotedWeight {
  double weight = 0;
  std::vector<SkippedRun> skipped;
  bool quiet = false;
};
NotedWeight FormulaWeightNotingSkips(QString& text, const ElementTable& table);
// The same for a text whose brackets its caller rewrote to parentheses as
// FormulaWeight does, one that holds no "[", "{", "]" or "}" and is at
// most 32,767 characters long, so that the rewrite could raise nothing.
NotedWeight RewrittenWeightNotingSkips(QStringView text, const ElementTable& table);

}  // namespace pelorin
