#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace pelorin {

// The dilution of the page 実験, C1·V1 = C2·V2: any three typed, the fourth
// worked out and shown below them. Both concentrations in one kind, molar
// (0.1 M) or by mass (5 g/L).
class DilutionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DilutionPanel(QWidget* parent);

  // C1, V1, C2, V2 in that order.
  QLineEdit* field(int index) const { return fields_[index]; }
  QLabel* answer() const { return answer_; }

 private:
  void Update();

  QLineEdit* fields_[4] = {};
  QLabel* answer_ = nullptr;
};

}  // namespace pelorin
