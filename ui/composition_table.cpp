#include "ui/composition_table.h"

#include "platform/core/number_text.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>

#include <algorithm>

namespace pelorin {

namespace {
// Above and below a row's text, in pixels together.
constexpr int kRowPadding = 4;
}  // namespace

CompositionTable::CompositionTable(QWidget* parent, const QFont& font) : QTableWidget(0, 3, parent) {
  setFont(font);
  horizontalHeader()->setFont(font);
  setHorizontalHeaderLabels({QStringLiteral("元素"), QStringLiteral("数"), QStringLiteral("質量%")});
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->setHighlightSections(false);
  // Compact rows, so that the common formulas fit without scrolling.
  const int row = QFontMetrics(font).height() + kRowPadding;
  verticalHeader()->setMinimumSectionSize(row);
  verticalHeader()->setDefaultSectionSize(row);
  horizontalHeader()->setFixedHeight(row);
  // Whole rows scroll into view, never a part of one.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Reached by Tab after the text boxes, and left by Tab and Shift+Tab:
  // the arrow keys move between its cells.
  setFocusPolicy(Qt::StrongFocus);
  setTabKeyNavigation(false);
  setAccessibleName(QStringLiteral("組成"));
}

void CompositionTable::Fill(const FormulaDetails& details) {
  const QLocale locale;
  setRowCount(int(details.composition.size()));
  for (int r = 0; r < rowCount(); ++r) {
    const ElementAmount& element = details.composition[std::size_t(r)];
    const QString cells[] = {element.symbol, GeneralNumberText(element.amount, 15, locale),
                             locale.toString(100 * details.MassFraction(element), 'f', 2)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      setItem(r, c, item);
    }
  }
}

QString CompositionTable::TabSeparatedText() const {
  QString text;
  QStringList cells;
  for (int c = 0; c < columnCount(); ++c) cells << horizontalHeaderItem(c)->text();
  text += cells.join(u'\t') + u'\n';
  for (int r = 0; r < rowCount(); ++r) {
    cells.clear();
    for (int c = 0; c < columnCount(); ++c) cells << item(r, c)->text();
    text += cells.join(u'\t') + u'\n';
  }
  return text;
}

void CompositionTable::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  ShareOutRows();
}

void CompositionTable::ShareOutRows() {
  // The rows that fit whole below the heading, each made a little taller
  // by what is left over, so that the last one shown is not cut.
  const int least = QFontMetrics(font()).height() + kRowPadding;
  const int room = viewport()->height();
  const int rows = std::max(1, room / least);
  const int row = std::max(least, room / rows);
  verticalHeader()->setMinimumSectionSize(least);
  verticalHeader()->setDefaultSectionSize(row);
}

void CompositionTable::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(TabSeparatedText());
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

}  // namespace pelorin
