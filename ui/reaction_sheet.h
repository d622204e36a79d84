#pragma once

#include "calc/weighing.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pelorin {

// The reaction table of the page 実験, edited row by row like a
// spreadsheet: each row a reagent or a product with its formula, and the
// user's own figures (coefficient, equivalents, amount, mass, volume,
// density, molarity, mass obtained) in black; the figures worked out from
// them in grey in the cells the user left empty, so that clearing a cell
// gives it back to the table. The first reagent with an amount of its own
// is the reference; the limiting reagent and the percent yields are noted.
// An equation typed above it and balanced fills the rows. The table copies
// as aligned text or as tab-separated values.
class ReactionSheet : public QWidget {
  Q_OBJECT

 public:
  enum Column { Formula, Coefficient, Equivalents, Moles, Mass, Volume, Density, Molarity, Product, Obtained,
                Yield, Note, ColumnCount };

  explicit ReactionSheet(QWidget* parent);

  // The element table the rows are weighed on; none: nothing is worked out.
  void SetTable(const ElementTable* table);

  QLineEdit* equation() const { return equation_; }
  QPushButton* balance() const { return balance_; }
  QTableWidget* grid() const { return grid_; }
  QLabel* status() const { return status_; }

  // The rows that hold a formula, with the header: columns padded to line
  // up in a fixed-width font (a kana or kanji as wide as two letters), or
  // separated by tabs.
  QString Text() const;
  QString Tsv() const;

  // Balances the equation typed above the table and fills the rows with it.
  void Balance();
  // Works every row out again from what the user typed.
  void Recalculate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepOneEmptyRow();
  void Show(int row, int column, const QString& text);
  QString Rows(const QString& separator, bool padded) const;

  const ElementTable* table_ = nullptr;
  bool filling_ = false;  // the table, not the user, is writing cells
  QLineEdit* equation_ = nullptr;
  QPushButton* balance_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace pelorin
