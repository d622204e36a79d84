#pragma once

#include "calc/weighing.h"

#include "ui/details_page.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace pelorin {

// The page 検索 beside 組成 and 同位体: which formulas fit a measured m/z.
// The m/z, the ion and the element ranges above, the candidates below (best
// first, each with its m/z and error), worked out at every change. Picking
// a candidate (a double click, or Enter) hands its formula to `pick`, which
// the window puts into Text1, so that its weight and details appear.
class FinderPage : public DetailsPage {
  Q_OBJECT

 public:
  // `font` is the window's caption font, which fits the desktop's size.
  // The controls are made at the first show (DetailsPage).
  FinderPage(QWidget* parent, const QFont& font);

  void SetPick(std::function<void(const QString& formula)> pick) { pick_ = std::move(pick); }

  QLineEdit* massToCharge() { EnsureBuilt(); return mz_; }
  QComboBox* ion() { EnsureBuilt(); return ion_; }
  QLineEdit* ranges() { EnsureBuilt(); return ranges_; }
  QListWidget* candidates() { EnsureBuilt(); return candidates_; }
  QLabel* status() { EnsureBuilt(); return status_; }

 protected:
  void Build() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Search();
  void Tell(const QString& status);

  QLineEdit* mz_ = nullptr;
  QComboBox* ion_ = nullptr;
  QLineEdit* ranges_ = nullptr;
  QListWidget* candidates_ = nullptr;
  QLabel* status_ = nullptr;
  std::function<void(const QString&)> pick_;
};

}  // namespace pelorin
