#pragma once

#include "calc/formula_details.h"

class QLabel;
class QTabWidget;
class QWidget;

namespace pelorin {

class CompositionTable;
class IsotopePage;

// What the window shows of the formula beyond its weight, in the free part
// of the client area below the navigation bar: the composition table on the
// left, under the bar, and the note on skipped characters beside it, where
// the reason for a failed weight is shown otherwise. Both are placed in
// twips like the other controls and move or resize none of them.
//
// The table shares its place with the exact masses and the isotope pattern
// (IsotopePage), as two pages with their tabs at the side: the four rows of
// a hydrate keep their height, and the pattern is one click away without
// taking room from the note.
//
// Both are made at the first weighing, not with the window: every creation
// of an object loads the window afresh, and a table would cost each load
// more than all the other controls together, for a window a client's
// server never shows.
class FormulaDetailsArea {
 public:
  // Their future parent, the client area; nothing is made yet.
  explicit FormulaDetailsArea(QWidget* client) : client_(client) {}

  // After a weighing: the table when the formula holds an element, the
  // note when something other than white space was skipped.
  void Show(const FormulaDetails& details);
  // When there is no weight: neither.
  void Clear();

  // Each, made hidden and empty when they do not exist yet.
  CompositionTable* table();
  QLabel* hint();
  QTabWidget* pages();
  IsotopePage* isotopes();

 private:
  void Make();

  QWidget* client_;
  QTabWidget* pages_ = nullptr;
  CompositionTable* table_ = nullptr;
  IsotopePage* isotopes_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace pelorin
