#pragma once

#include "calc/formula_details.h"

#include <QFont>

class QLabel;
class QWidget;

namespace pelorin {

class CompositionTable;

// What the window shows of the formula beyond its weight, in the free part
// of the client area below the navigation bar: the composition table on the
// left, under the bar, and the note on skipped characters beside it, where
// the reason for a failed weight is shown otherwise. Both are placed in
// twips like the other controls and move or resize none of them.
//
// Both are made at the first weighing, not with the window: every creation
// of an object loads the window afresh, and a table would cost each load
// more than all the other controls together, for a window a client's
// server never shows.
class FormulaDetailsArea {
 public:
  // Their future parent, the client area, and the font they are to have
  // (the captions', which fits the window's fixed places); nothing is made
  // yet.
  FormulaDetailsArea(QWidget* client, const QFont& font) : client_(client), font_(font) {}

  // After a weighing: the table when the formula holds an element, the
  // note when something other than white space was skipped.
  void Show(const FormulaDetails& details);
  // When there is no weight: neither.
  void Clear();

  // Both, made hidden and empty when they do not exist yet.
  CompositionTable* table();
  QLabel* hint();

 private:
  void Make();
  void FitHint();

  QWidget* client_;
  QFont font_;
  CompositionTable* table_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace pelorin
