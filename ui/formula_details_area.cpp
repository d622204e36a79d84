#include "ui/formula_details_area.h"

#include "calc/counted_formula.h"
#include "platform/forms/twips.h"
#include "ui/composition_table.h"
#include "ui/formula_note.h"

#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace pelorin {

namespace {

// A third row under Label2 and Text2, as wide as the client area allows:
// counted formulas grow long.
const QRect kCountedCaption(240, 1320, 1815, 255);
const QRect kCounted(2040, 1320, 4620, 375);
// Below the navigation bar (whose bottom is at 2295) and within the client
// area (4125 high): the table as wide as the bar, the note to its right.
const QRect kTable(120, 2415, 3135, 1590);
const QRect kHint(3375, 2415, 3285, 1590);

}  // namespace

void FormulaDetailsArea::Make() {
  if (table_) return;
  QWidget* const client = client_;
  countedCaption_ = new QLabel(QStringLiteral("読み取った式:"), client);
  countedCaption_->setObjectName(QStringLiteral("Label5"));
  countedCaption_->setFont(captionFont_);
  countedCaption_->setTextFormat(Qt::PlainText);
  countedCaption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  forms::PlaceControl(countedCaption_, kCountedCaption);
  countedCaption_->hide();

  // Read-only, so that it can be selected and copied but never typed into;
  // heard by its caption, whose buddy it is.
  counted_ = new QLineEdit(client);
  counted_->setObjectName(QStringLiteral("Text3"));
  counted_->setReadOnly(true);
  counted_->setMaxLength(std::numeric_limits<int>::max());
  countedCaption_->setBuddy(counted_);
  forms::PlaceControl(counted_, kCounted);
  counted_->hide();

  table_ = new CompositionTable(client);
  table_->setObjectName(QStringLiteral("gridComposition"));
  forms::PlaceControl(table_, kTable);
  table_->hide();

  hint_ = new QLabel(client);
  hint_->setObjectName(QStringLiteral("Label4"));
  // Its name says what it is; what it says reaches assistive technology as
  // its description, which changes with it.
  hint_->setAccessibleName(QStringLiteral("化学式についての注意"));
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

QLineEdit* FormulaDetailsArea::counted() {
  Make();
  return counted_;
}

QLabel* FormulaDetailsArea::countedCaption() {
  Make();
  return countedCaption_;
}

void FormulaDetailsArea::Show(const FormulaDetails& details, const std::vector<FormulaHint>& hints) {
  Make();
  const bool any = !details.composition.empty();
  counted_->setText(CountedFormula(details));
  counted_->setCursorPosition(0);
  counted_->setVisible(any);
  countedCaption_->setVisible(any);
  table_->Fill(details);
  table_->setVisible(any);
  const QString note = FormulaNote(details.skipped, hints);
  hint_->setText(note);
  hint_->setAccessibleDescription(note);
  hint_->setVisible(!note.isEmpty());
}

void FormulaDetailsArea::Clear() {
  if (!table_) return;
  counted_->clear();
  counted_->hide();
  countedCaption_->hide();
  table_->setRowCount(0);
  table_->hide();
  hint_->clear();
  hint_->setAccessibleDescription(QString());
  hint_->hide();
}

}  // namespace pelorin
