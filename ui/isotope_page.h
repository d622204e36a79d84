#pragma once

#include "calc/weighing.h"

#include "ui/details_page.h"

#include <vector>

class QComboBox;
class QLabel;

namespace pelorin {

class IsotopePlot;
class ProfilePlot;

// The exact side of the formula in Text1, as the page 同位体 beside the
// composition table shows it: the ion to look at (the neutral molecule
// first), its monoisotopic mass or m/z, and its isotope pattern as a stick
// plot of the peaks of at least 0.1 % of the largest, or at a resolving
// power chosen beside the ion the profile an instrument of it records and
// its centroids. Where the isotope table cannot give them, the line says
// why and the plot is empty.
class IsotopePage : public DetailsPage {
  Q_OBJECT

 public:
  // `font` is the window's caption font, which fits the desktop's size.
  // The controls are made at the first show (DetailsPage).
  IsotopePage(QWidget* parent, const QFont& font);

  // The formula the next update weighs on `table` (none: nothing to
  // weigh); worked out at once while the page is shown, else when it is
  // next shown.
  void SetFormula(const QString& formula, const ElementTable* table);

  QComboBox* ion() { EnsureBuilt(); return ion_; }
  QLabel* ionCaption() { EnsureBuilt(); return ionCaption_; }
  QComboBox* resolvingPower() { EnsureBuilt(); return resolvingPower_; }
  QLabel* mass() { EnsureBuilt(); return mass_; }
  IsotopePlot* plot();
  ProfilePlot* profilePlot() { EnsureBuilt(); return plot_; }

 protected:
  void Build() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Update();

  QString formula_;
  const ElementTable* table_ = nullptr;
  bool stale_ = false;
  QLabel* ionCaption_ = nullptr;
  QComboBox* ion_ = nullptr;
  QComboBox* resolvingPower_ = nullptr;
  QLabel* mass_ = nullptr;
  ProfilePlot* plot_ = nullptr;
};

}  // namespace pelorin
