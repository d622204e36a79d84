#pragma once

#include "calc/formula_details.h"

class QLabel;
class QWidget;

namespace pelorin {

class CompositionTable;

// What the window shows of the formula beyond its weight, in the free part
// of the client area below the navigation bar: the composition table on the
// left, under the bar, and the note on skipped characters beside it, where
// the reason for a failed weight is shown otherwise. Both are placed in
// twips like the other controls and move or resize none of them.
class FormulaDetailsArea {
 public:
  // Makes both, hidden, as children of the client area.
  explicit FormulaDetailsArea(QWidget* client);

  // After a weighing: the table when the formula holds an element, the
  // note when something other than white space was skipped.
  void Show(const FormulaDetails& details);
  // When there is no weight: neither.
  void Clear();

  CompositionTable* table() const { return table_; }
  QLabel* hint() const { return hint_; }

 private:
  CompositionTable* table_;
  QLabel* hint_;
};

}  // namespace pelorin
