#include "ui/formula_details_area.h"

#include "platform/forms/twips.h"
#include "ui/composition_table.h"
#include "ui/isotope_page.h"
#include "ui/skipped_hint.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace pelorin {

namespace {

// Below the navigation bar (whose bottom is at 2295) and within the client
// area (4125 high): the table as wide as the bar, the note to its right.
const QRect kTable(120, 2415, 3135, 1590);
const QRect kHint(3375, 2415, 3285, 1590);

}  // namespace

void FormulaDetailsArea::Make() {
  if (table_) return;
  QWidget* const client = client_;
  pages_ = new QTabWidget(client);
  pages_->setObjectName(QStringLiteral("tabDetails"));
  pages_->setTabPosition(QTabWidget::West);
  pages_->setDocumentMode(true);
  pages_->setFocusPolicy(Qt::ClickFocus);
  // Both tabs in the table's height, with no scroll buttons between them.
  pages_->setUsesScrollButtons(false);
  QFont tabs = pages_->tabBar()->font();
  tabs.setPointSizeF(tabs.pointSizeF() * 0.85);
  pages_->tabBar()->setFont(tabs);
  table_ = new CompositionTable;
  table_->setObjectName(QStringLiteral("gridComposition"));
  pages_->addTab(table_, QStringLiteral("組成"));
  isotopes_ = new IsotopePage;
  isotopes_->setObjectName(QStringLiteral("pageIsotopes"));
  pages_->addTab(isotopes_, QStringLiteral("同位体"));
  forms::PlaceControl(pages_, kTable);
  pages_->hide();

  hint_ = new QLabel(client);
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

QTabWidget* FormulaDetailsArea::pages() {
  Make();
  return pages_;
}

IsotopePage* FormulaDetailsArea::isotopes() {
  Make();
  return isotopes_;
}

void FormulaDetailsArea::Show(const FormulaDetails& details) {
  Make();
  table_->Fill(details);
  isotopes_->SetComposition(details.composition);
  pages_->setVisible(!details.composition.empty());
  const QString hint = SkippedHint(details.skipped);
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
}

void FormulaDetailsArea::Clear() {
  if (!table_) return;
  table_->setRowCount(0);
  isotopes_->SetComposition({});
  pages_->hide();
  hint_->clear();
  hint_->hide();
}

}  // namespace pelorin
