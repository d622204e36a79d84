#pragma once

#include "calc/weighing.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;

namespace pelorin {

class IsotopePlot;

// The exact side of the formula in Text1, as the page 同位体 beside the
// composition table shows it: the ion to look at (the neutral molecule
// first), its monoisotopic mass or m/z, and its isotope pattern as a stick
// plot of the peaks of at least 0.1 % of the largest. Where the isotope
// table cannot give them, the line says why and the plot is empty.
class IsotopePage : public QWidget {
  Q_OBJECT

 public:
  // `font` is the window's caption font, which fits the desktop's size.
  IsotopePage(QWidget* parent, const QFont& font);

  // The formula the next update weighs on `table` (none: nothing to
  // weigh); worked out at once while the page is shown, else when it is
  // next shown.
  void SetFormula(const QString& formula, const ElementTable* table);

  QComboBox* ion() const { return ion_; }
  QLabel* mass() const { return mass_; }
  IsotopePlot* plot() const { return plot_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Update();

  QString formula_;
  const ElementTable* table_ = nullptr;
  bool stale_ = false;
  QComboBox* ion_ = nullptr;
  QLabel* mass_ = nullptr;
  IsotopePlot* plot_ = nullptr;
};

}  // namespace pelorin
