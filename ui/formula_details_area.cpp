#include "ui/formula_details_area.h"

#include "calc/weight_uncertainty.h"
#include "platform/forms/twips.h"
#include "ui/composition_table.h"
#include "ui/skipped_hint.h"
#include "ui/uncertainty_note.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace pelorin {

namespace {

// Below the navigation bar (whose bottom is at 2295) and within the client
// area (4125 high): the table as wide as the bar; to its right a column of
// the uncertainty and, below as many lines as it takes, the note.
const QRect kTable(120, 2415, 3135, 1590);
const QRect kColumn(3375, 2415, 3285, 1590);
constexpr int kColumnGap = 120;

QLabel* MakeNote(QWidget* client, const char* name, const QString& accessibleName, const QRect& twips) {
  auto* label = new QLabel(client);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(accessibleName);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  forms::PlaceControl(label, twips);
  label->hide();
  return label;
}

}  // namespace

void FormulaDetailsArea::Make() {
  if (table_) return;
  QWidget* const client = client_;
  table_ = new CompositionTable(client);
  table_->setObjectName(QStringLiteral("gridComposition"));
  forms::PlaceControl(table_, kTable);
  table_->hide();

  uncertainty_ = MakeNote(client, "Label5", QStringLiteral("分子量の不確かさ"), kColumn);
  // Selectable, so that a user can copy the numbers.
  uncertainty_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  hint_ = MakeNote(client, "Label4", QStringLiteral("読み飛ばした文字"), kColumn);
}

void FormulaDetailsArea::PlaceColumn() {
  // The uncertainty takes two lines, or three for the reason it is unknown;
  // the note begins below whichever it is.
  const QRect column = forms::TwipsToPixels(kColumn, forms::LogicalDpi(client_));
  int top = column.top();
  if (uncertainty_->isVisibleTo(client_)) {
    const int height = std::min(uncertainty_->heightForWidth(column.width()), column.height());
    uncertainty_->setGeometry(column.left(), top, column.width(), height);
    top += height + forms::TwipsToPixels(kColumnGap, forms::LogicalDpi(client_));
  }
  hint_->setGeometry(column.left(), top, column.width(), std::max(0, column.bottom() + 1 - top));
}

CompositionTable* FormulaDetailsArea::table() {
  Make();
  return table_;
}

QLabel* FormulaDetailsArea::uncertainty() {
  Make();
  return uncertainty_;
}

QLabel* FormulaDetailsArea::hint() {
  Make();
  return hint_;
}

void FormulaDetailsArea::Show(const FormulaDetails& details) {
  Make();
  table_->Fill(details);
  table_->setVisible(!details.composition.empty());
  uncertainty_->setText(details.composition.empty()
                            ? QString()
                            : UncertaintyNote(details.weight, FormulaWeightUncertainty(details), QLocale()));
  uncertainty_->setVisible(!details.composition.empty());
  const QString hint = SkippedHint(details.skipped);
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
  PlaceColumn();
}

void FormulaDetailsArea::Clear() {
  if (!table_) return;
  table_->setRowCount(0);
  table_->hide();
  uncertainty_->clear();
  uncertainty_->hide();
  hint_->clear();
  hint_->hide();
}

}  // namespace pelorin
