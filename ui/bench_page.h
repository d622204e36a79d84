#pragma once

#include "calc/weighing.h"

#include "ui/details_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace pelorin {

class DilutionPanel;
class ReactionSheet;

// The page 実験 beside the composition and the isotopes: what a chemist
// weighs and measures of the formula in Text1 (物質量: a mass, an amount, a
// molarity, a volume or a density in, every figure they give out), a
// dilution (希釈), and a reaction table with the balancing of an equation
// (反応). All of it is
// laid out by layouts, so that it grows with the room the window gives it.
class BenchPage : public DetailsPage {
  Q_OBJECT

 public:
  // `font` is the window's caption font, which fits the desktop's size.
  // The controls are made at the first show (DetailsPage).
  BenchPage(QWidget* parent, const QFont& font);

  // The formula the amounts are worked out for, weighed on `table` (none:
  // nothing to weigh), and the table the reaction's rows are weighed on.
  // Worked out at once while the page is shown, else when it is next shown.
  void SetFormula(const QString& formula, const ElementTable* table);

  QTabWidget* parts() { EnsureBuilt(); return parts_; }
  QLineEdit* quantity(Dimension dimension);
  QCheckBox* uncertainty() { EnsureBuilt(); return uncertainty_; }
  QPlainTextEdit* figures() { EnsureBuilt(); return figures_; }
  DilutionPanel* dilution() { EnsureBuilt(); return dilution_; }
  ReactionSheet* reaction() { EnsureBuilt(); return reaction_; }

 protected:
  void Build() override;
  void showEvent(QShowEvent* event) override;

 private:
  void Update();

  QString formula_;
  const ElementTable* table_ = nullptr;
  const ElementTable* reactionTable_ = nullptr;
  bool stale_ = false;
  QTabWidget* parts_ = nullptr;
  QLineEdit* quantities_[5] = {};
  QCheckBox* uncertainty_ = nullptr;
  QPlainTextEdit* figures_ = nullptr;
  DilutionPanel* dilution_ = nullptr;
  ReactionSheet* reaction_ = nullptr;
};

}  // namespace pelorin
