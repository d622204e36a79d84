#pragma once

#include "calc/weighing.h"

#include <QTableWidget>

namespace pelorin {

// The composition of the formula in Text1, read-only: for each element in
// order of first appearance its symbol, amount and mass percent under the
// headings 元素, 数, 質量%. Ctrl+C copies the whole table, headings first,
// as tab-separated lines.
class CompositionTable : public QTableWidget {
  Q_OBJECT

 public:
  // Set in `font`; its rows share the table's height out among themselves,
  // so that none is ever shown cut (more than fit are reached by scrolling).
  explicit CompositionTable(QWidget* parent, const QFont& font);

  // Fills the table from `details`; empty when it holds no element.
  void Fill(const FormulaDetails& details);
  // The table as Ctrl+C copies it.
  QString TabSeparatedText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShareOutRows();
};

}  // namespace pelorin
