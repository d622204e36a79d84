#pragma once

#include "calc/formula_details.h"

class QLabel;
class QWidget;

namespace pelorin {

class CompositionTable;

// What the window shows of the formula beyond its weight, in the free part
// of the client area below the navigation bar: the composition table on the
// left, under the bar, and beside it the weight's uncertainty and under that
// the note on skipped characters, where the reason for a failed weight is
// shown otherwise. All are placed in twips like the other controls and move
// or resize none of them.
//
// Both are made at the first weighing, not with the window: every creation
// of an object loads the window afresh, and a table would cost each load
// more than all the other controls together, for a window a client's
// server never shows.
class FormulaDetailsArea {
 public:
  // Their future parent, the client area; nothing is made yet.
  explicit FormulaDetailsArea(QWidget* client) : client_(client) {}

  // After a weighing: the table and the uncertainty when the formula holds
  // an element, the note when something other than white space was skipped.
  void Show(const FormulaDetails& details);
  // When there is no weight: none of them.
  void Clear();

  // Each, made hidden and empty when they do not exist yet.
  CompositionTable* table();
  QLabel* uncertainty();
  QLabel* hint();

 private:
  void Make();
  void PlaceColumn();

  QWidget* client_;
  CompositionTable* table_ = nullptr;
  QLabel* uncertainty_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace pelorin
