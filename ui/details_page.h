#pragma once

#include <QWidget>

namespace pelorin {

// A page of the details area that makes its controls only when it is first
// shown, or when one of them is first needed: most weighings are read on
// the first page alone, and every page made up front would lengthen the
// first keystroke for nothing. The page fills the room its tab gives it, so
// it grows with the window; it lays out its controls in resizeEvent.
class DetailsPage : public QWidget {
  Q_OBJECT

 public:
  explicit DetailsPage(QWidget* parent = nullptr) : QWidget(parent) {}

  // Makes the controls, once.
  void EnsureBuilt();
  bool IsBuilt() const { return built_; }

 signals:
  // The controls have just been made.
  void built();

 protected:
  // Makes the page's controls, children of the page, in their reading order.
  virtual void Build() = 0;
  void showEvent(QShowEvent* event) override;

 private:
  bool built_ = false;
};

}  // namespace pelorin
