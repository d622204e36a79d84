#include "ui/formula_details_area.h"

#include "platform/forms/twips.h"
#include "ui/bench_page.h"
#include "ui/composition_table.h"
#include "ui/details_page.h"
#include "ui/finder_page.h"
#include "ui/formula_note.h"
#include "ui/isotope_page.h"
#include "ui/uncertainty_note.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <limits>

namespace pelorin {

namespace {

// A third row under Label2 and Text2, as wide as the client area allows:
// counted formulas grow long.
const QRect kCountedCaption(240, 1320, 1815, 255);
const QRect kCounted(2040, 1320, 4620, 375);
// Below the navigation bar (whose bottom is at 2295) and within the client
// area (4125 high): the table as wide as the bar; to its right a column of
// the uncertainty and, below as many lines as it takes, the note.
const QRect kTable(120, 2415, 3135, 1590);
const QRect kColumn(3375, 2415, 3285, 1590);
constexpr int kColumnGap = 120;
// On a window larger than its form: the counted formula widens, the pages
// take the rest of the width and the height, and the column keeps its
// width beside them.
constexpr Qt::Edges kWidens = Qt::RightEdge;
constexpr Qt::Edges kTakesTheRest = Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges kBesideTheRest = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
// The smallest size a long note is set in; a longer one is cut at the end.
constexpr qreal kSmallestHintPoints = 6;

QLabel* MakeNote(QWidget* client, const QFont& font, const char* name, const QString& accessibleName) {
  auto* label = new QLabel(client);
  label->setFont(font);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(accessibleName);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  forms::PlaceControl(label, kColumn);
  label->hide();
  return label;
}

}  // namespace

CaptionPlace FormulaDetailsArea::CountedCaption() {
  return {QStringLiteral("読み取った式:"), kCountedCaption.width(), kCountedCaption.height()};
}

void FormulaDetailsArea::Make() {
  if (table_) return;
  QWidget* const client = client_;
  countedCaption_ = new QLabel(CountedCaption().text, client);
  countedCaption_->setObjectName(QStringLiteral("Label5"));
  const CaptionPlace counted[] = {CountedCaption()};
  countedCaption_->setFont(FittingCaptions(captionFont_, forms::LogicalDpi(client), counted));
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

  pages_ = new QTabWidget(client);
  pages_->setObjectName(QStringLiteral("tabDetails"));
  pages_->setTabPosition(QTabWidget::West);
  pages_->setDocumentMode(true);
  // The tabs are reached by Tab after the counted formula, and turned by
  // the arrow keys there.
  pages_->setFocusPolicy(Qt::StrongFocus);
  // Every tab in the table's height, with no scroll buttons between them.
  pages_->setUsesScrollButtons(false);
  QFont tabs = captionFont_;
  tabs.setPointSizeF(tabs.pointSizeF() * 0.85);
  pages_->tabBar()->setFont(tabs);
  // Four tabs fit the table's height only with the style's padding cut to
  // a pixel; the page shown keeps a frame of its own.
  pages_->tabBar()->setStyleSheet(QStringLiteral(
      "QTabBar::tab { padding: 1px 1px; border: 1px solid transparent; }"
      "QTabBar::tab:selected { background: palette(base); border: 1px solid palette(mid); border-right: none; }"));
  table_ = new CompositionTable(nullptr, captionFont_);
  table_->setObjectName(QStringLiteral("gridComposition"));
  pages_->addTab(table_, QStringLiteral("組成"));
  isotopes_ = new IsotopePage(nullptr, captionFont_);
  isotopes_->setObjectName(QStringLiteral("pageIsotopes"));
  pages_->addTab(isotopes_, QStringLiteral("同位体"));
  finder_ = new FinderPage(nullptr, captionFont_);
  finder_->setObjectName(QStringLiteral("pageFinder"));
  finder_->SetPick([this](const QString& formula) {
    if (pick_) pick_(formula);
  });
  pages_->addTab(finder_, QStringLiteral("検索"));
  bench_ = new BenchPage(nullptr, captionFont_);
  bench_->setObjectName(QStringLiteral("pageBench"));
  pages_->addTab(bench_, QStringLiteral("実験"));
  forms::PlaceControl(pages_, kTable);
  pages_->hide();
  // A page made at its first show puts its controls where it stands in the
  // reading order, between the tabs and the column.
  for (int i = 0; i < pages_->count(); ++i)
    if (auto* page = qobject_cast<DetailsPage*>(pages_->widget(i)))
      QObject::connect(page, &DetailsPage::built, pages_, [this] { KeepReadingOrder(); });
  // From inside a page, Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab and
  // Ctrl+PgUp back) turn it.
  const auto turn = [this](int by) {
    pages_->setCurrentIndex((pages_->currentIndex() + by + pages_->count()) % pages_->count());
  };
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
    QObject::connect(new QShortcut(keys, pages_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut), &QShortcut::activated,
            pages_, [turn] { turn(1); });
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
    QObject::connect(new QShortcut(keys, pages_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut), &QShortcut::activated,
            pages_, [turn] { turn(-1); });
  // The tabs stand one above the other, so ↑ and ↓ turn them as well as ← and →.
  for (const auto& [key, by] : {std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_Up, -1}})
    QObject::connect(new QShortcut(QKeySequence(key), pages_->tabBar(), nullptr, nullptr, Qt::WidgetShortcut),
                     &QShortcut::activated, pages_, [turn, by = by] { turn(by); });

  // Each note's name says what it is; what it says reaches assistive
  // technology as its description, which changes with it.
  uncertainty_ = MakeNote(client, captionFont_, "Label6", QStringLiteral("分子量の不確かさ"));
  // Selectable, so that a user can copy the numbers, and reached by Tab
  // after the page, so that a keyboard can too.
  uncertainty_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  uncertainty_->setFocusPolicy(Qt::StrongFocus);
  hint_ = MakeNote(client, captionFont_, "Label4", QStringLiteral("化学式についての注意"));
  Grow(extra_);
}

void FormulaDetailsArea::KeepReadingOrder() {
  // Top to bottom, then left to right: the counted formula, the tabs, each
  // page's controls in their own order, the column.
  QWidget* previous = pages_->tabBar();
  for (int i = 0; i < pages_->count(); ++i) {
    QWidget* page = pages_->widget(i);
    QList<QWidget*> inside{page};
    inside += page->findChildren<QWidget*>();
    for (QWidget* control : inside) {
      if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy()) continue;
      QWidget::setTabOrder(previous, control);
      previous = control;
    }
  }
  QWidget::setTabOrder(previous, uncertainty_);
}

void FormulaDetailsArea::Grow(QSize extra) {
  extra_ = extra;
  if (!table_) return;
  forms::PlaceControl(counted_, kCounted, extra, kWidens);
  forms::PlaceControl(pages_, kTable, extra, kTakesTheRest);
  PlaceColumn();
  FitHint();
}

void FormulaDetailsArea::PlaceColumn() {
  // The uncertainty takes two lines, or more for the reason it is unknown;
  // the note begins below whichever it is.
  const qreal dpi = forms::LogicalDpi(client_);
  const QRect column = forms::TwipsToPixels(kColumn, dpi, extra_, kBesideTheRest);
  int top = column.top();
  if (uncertainty_->isVisibleTo(client_)) {
    const int height = std::min(uncertainty_->heightForWidth(column.width()), column.height());
    uncertainty_->setGeometry(column.left(), top, column.width(), height);
    top += height + forms::TwipsToPixels(kColumnGap, dpi);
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

QLineEdit* FormulaDetailsArea::counted() {
  Make();
  return counted_;
}

QLabel* FormulaDetailsArea::countedCaption() {
  Make();
  return countedCaption_;
}

QTabWidget* FormulaDetailsArea::pages() {
  Make();
  return pages_;
}

IsotopePage* FormulaDetailsArea::isotopes() {
  Make();
  return isotopes_;
}

FinderPage* FormulaDetailsArea::finder() {
  Make();
  return finder_;
}

BenchPage* FormulaDetailsArea::bench() {
  Make();
  return bench_;
}

WeighingRequest FormulaDetailsArea::Request() {
  WeighingRequest request;
  request.composition = request.hints = request.counted = request.uncertainty = true;
  return request;
}

void FormulaDetailsArea::Show(const Weighing& weighing, const QString& formula, const ElementTable& table) {
  Make();
  const bool any = !weighing.composition.empty();
  counted_->setText(weighing.counted);
  counted_->setCursorPosition(0);
  counted_->setVisible(any);
  countedCaption_->setVisible(any);
  table_->Fill(weighing);
  isotopes_->SetFormula(formula, &table);
  bench_->SetFormula(formula, &table);
  pages_->setVisible(any || pages_->currentWidget() == finder_);
  const QString uncertainty =
      any ? UncertaintyNote(*weighing.uncertainty, QLocale()) : QString();
  uncertainty_->setText(uncertainty);
  uncertainty_->setAccessibleDescription(uncertainty);
  uncertainty_->setVisible(any);
  const QString note = FormulaNote(weighing.skipped, weighing.hints);
  hint_->setText(note);
  hint_->setAccessibleDescription(note);
  hint_->setVisible(!note.isEmpty());
  PlaceColumn();
  FitHint();
}

void FormulaDetailsArea::FitHint() {
  // The note's length depends on what it says, and its room on the
  // uncertainty above it: a long one is set smaller, half a point at a
  // time, until it fits.
  QFont font = captionFont_;
  hint_->setFont(font);
  while (hint_->heightForWidth(hint_->width()) > hint_->height() && font.pointSizeF() > kSmallestHintPoints) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    hint_->setFont(font);
  }
}

void FormulaDetailsArea::Clear() {
  if (!table_) return;
  counted_->clear();
  counted_->hide();
  countedCaption_->hide();
  table_->setRowCount(0);
  isotopes_->SetFormula(QString(), nullptr);
  bench_->SetFormula(QString(), nullptr);
  pages_->setVisible(pages_->currentWidget() == finder_);
  uncertainty_->clear();
  uncertainty_->setAccessibleDescription(QString());
  uncertainty_->hide();
  hint_->clear();
  hint_->setAccessibleDescription(QString());
  hint_->hide();
}

}  // namespace pelorin
