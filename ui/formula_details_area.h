#pragma once

#include "calc/weighing.h"
#include "ui/window_fonts.h"

#include <QFont>

#include <vector>

class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace pelorin {

class CompositionTable;
class IsotopePage;

// What the window shows of the formula beyond its weight: in the row under
// Text2 the formula as counted, in Hill order, and in the free part of the
// client area below the navigation bar the composition table on the left
// and beside it the weight with its uncertainty and under that the note on
// skipped characters and hints, where the reason for a failed weight is
// shown otherwise. All are placed in twips like the other controls and move
// or resize none of them.
//
// The table shares its place with the exact masses and the isotope pattern
// (IsotopePage), as two pages with their tabs at the side: the four rows of
// a hydrate keep their height, and the pattern is one click away without
// taking room from the note.
//
// They are made at the first weighing, not with the window: every creation
// of an object loads the window afresh, and a table would cost each load
// more than all the other controls together, for a window a client's
// server never shows.
class FormulaDetailsArea {
 public:
  // Their future parent, the client area; nothing is made yet.
  explicit FormulaDetailsArea(QWidget* client) : client_(client) {}
  // The font of the window's captions, which they are made in; given before
  // the first weighing.
  void SetCaptionFont(const QFont& captionFont) { captionFont_ = captionFont; }

  // What a weighing asks for to be shown here.
  static WeighingRequest Request();
  // After a weighing of Request() of `formula` on `table`: the counted
  // formula, the table and the uncertainty when the formula holds an
  // element, the note when there is something to say; the isotope page
  // weighs `formula` for its own figures.
  void Show(const Weighing& weighing, const QString& formula, const ElementTable& table);
  // When there is no weight: none of them.
  void Clear();

  // The caption of the counted formula and its room, which the window's
  // captions' font must fit.
  static CaptionPlace CountedCaption();

  // Each, made hidden and empty when they do not exist yet.
  CompositionTable* table();
  QLabel* uncertainty();
  QLabel* hint();
  QLineEdit* counted();
  QLabel* countedCaption();
  QTabWidget* pages();
  IsotopePage* isotopes();

 private:
  void Make();
  void PlaceColumn();
  void FitHint();

  QWidget* client_;
  QFont captionFont_;
  QLabel* countedCaption_ = nullptr;
  QLineEdit* counted_ = nullptr;
  QTabWidget* pages_ = nullptr;
  CompositionTable* table_ = nullptr;
  IsotopePage* isotopes_ = nullptr;
  QLabel* uncertainty_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace pelorin
