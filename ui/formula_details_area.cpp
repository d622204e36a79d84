#include "ui/formula_details_area.h"

#include "platform/forms/twips.h"
#include "ui/composition_table.h"
#include "ui/skipped_hint.h"

#include <QLabel>

namespace pelorin {

namespace {

// Below the navigation bar (whose bottom is at 2295) and within the client
// area (4125 high): the table as wide as the bar, the note to its right.
const QRect kTable(120, 2415, 3135, 1590);
const QRect kHint(3375, 2415, 3285, 1590);
// The smallest size a long note is set in; a longer one is cut at the end.
constexpr qreal kSmallestHintPoints = 6;

}  // namespace

void FormulaDetailsArea::Make() {
  if (table_) return;
  QWidget* const client = client_;
  table_ = new CompositionTable(client, font_);
  table_->setObjectName(QStringLiteral("gridComposition"));
  forms::PlaceControl(table_, kTable);
  table_->hide();

  hint_ = new QLabel(client);
  hint_->setFont(font_);
  hint_->setObjectName(QStringLiteral("Label4"));
  hint_->setAccessibleName(QStringLiteral("読み飛ばした文字"));
  hint_->setTextFormat(Qt::PlainText);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hint_->setWordWrap(true);
  forms::PlaceControl(hint_, kHint);
  hint_->hide();
}

CompositionTable* FormulaDetailsArea::table() {
  Make();
  return table_;
}

QLabel* FormulaDetailsArea::hint() {
  Make();
  return hint_;
}

void FormulaDetailsArea::Show(const FormulaDetails& details) {
  Make();
  table_->Fill(details);
  table_->setVisible(!details.composition.empty());
  const QString hint = SkippedHint(details.skipped);
  hint_->setText(hint);
  FitHint();
  hint_->setVisible(!hint.isEmpty());
}

void FormulaDetailsArea::FitHint() {
  // The note's length depends on what was skipped, its place does not: a
  // long one is set smaller, half a point at a time, until it fits.
  QFont font = font_;
  hint_->setFont(font);
  while (hint_->heightForWidth(hint_->width()) > hint_->height() && font.pointSizeF() > kSmallestHintPoints) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    hint_->setFont(font);
  }
}

void FormulaDetailsArea::Clear() {
  if (!table_) return;
  table_->setRowCount(0);
  table_->hide();
  hint_->clear();
  hint_->hide();
}

}  // namespace pelorin
