#include "ui/reaction_sheet.h"

#include "ui/bench_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pelorin {

namespace {

// Whether the user typed the cell; the others the table fills.
constexpr int kGivenRole = Qt::UserRole + 1;

struct ColumnOf {
  const char* header;
  std::optional<Dimension> dimension;  // none: a plain number, or no figure
  std::optional<double> ReactionRow::*field;
};

constexpr ColumnOf kColumns[ReactionSheet::ColumnCount] = {
    {"化学式", {}, nullptr},
    {"係数", {}, nullptr},
    {"当量", {}, &ReactionRow::equivalents},
    {"物質量", Dimension::Amount, &ReactionRow::moles},
    {"質量", Dimension::Mass, &ReactionRow::mass},
    {"体積", Dimension::Volume, &ReactionRow::volume},
    {"密度", Dimension::Density, &ReactionRow::density},
    {"モル濃度", Dimension::Molarity, &ReactionRow::molarity},
    {"生成物", {}, nullptr},
    {"得た質量", Dimension::Mass, &ReactionRow::obtained},
    {"収率", {}, nullptr},
    {"備考", {}, nullptr},
};

QString Header(int column) { return QString::fromUtf8(kColumns[column].header); }

// The columns `text` takes in a fixed-width font: two for a wide character
// (kana, kanji, full-width forms), one for any other.
qsizetype DisplayWidth(const QString& text) {
  qsizetype width = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                      (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}

// A refusal of one cell, told as "2行目 質量: ...".
struct CellError {
  int row, column;
  QString text, why;
};

}  // namespace

ReactionSheet::ReactionSheet(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  auto* top = new QHBoxLayout;
  auto* caption = new QLabel(QStringLiteral("反応式"), this);
  equation_ = new QLineEdit(this);
  equation_->setObjectName(QStringLiteral("txtEquation"));
  equation_->setAccessibleName(QStringLiteral("反応式"));
  equation_->setPlaceholderText(QStringLiteral("C3H8 + O2 = CO2 + H2O"));
  caption->setBuddy(equation_);
  balance_ = new QPushButton(QStringLiteral("係数を求める"), this);
  balance_->setObjectName(QStringLiteral("cmdBalance"));
  balance_->setAccessibleName(QStringLiteral("係数を求める"));
  top->addWidget(caption);
  top->addWidget(equation_, 1);
  top->addWidget(balance_);
  layout->addLayout(top);
  connect(balance_, &QPushButton::clicked, this, &ReactionSheet::Balance);
  connect(equation_, &QLineEdit::returnPressed, this, &ReactionSheet::Balance);

  grid_ = new QTableWidget(0, ColumnCount, this);
  grid_->setObjectName(QStringLiteral("gridReaction"));
  grid_->setAccessibleName(QStringLiteral("反応の表"));
  QStringList headers;
  for (int column = 0; column < ColumnCount; ++column) headers << Header(column);
  grid_->setHorizontalHeaderLabels(headers);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
  // The corner button selects every cell; a reader says so.
  if (auto* corner = grid_->findChild<QAbstractButton*>()) corner->setAccessibleName(QStringLiteral("すべて選択"));
  layout->addWidget(grid_, 1);
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_) return;
    filling_ = true;
    if (item->column() != Product) {
      item->setData(kGivenRole, !item->text().trimmed().isEmpty());
      item->setForeground(palette().text());
    }
    filling_ = false;
    KeepOneEmptyRow();
    Recalculate();
  });

  grid_->installEventFilter(this);

  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblReactionStatus"));
  status_->setAccessibleName(QStringLiteral("反応の表の状態"));
  status_->setTextFormat(Qt::PlainText);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* copyText = new QPushButton(QStringLiteral("テキストでコピー"), this);
  copyText->setObjectName(QStringLiteral("cmdCopyText"));
  copyText->setAccessibleName(QStringLiteral("表をテキストでコピー"));
  auto* copyTsv = new QPushButton(QStringLiteral("TSVでコピー"), this);
  copyTsv->setObjectName(QStringLiteral("cmdCopyTsv"));
  copyTsv->setAccessibleName(QStringLiteral("表をタブ区切りでコピー"));
  bottom->addWidget(status_, 1);
  bottom->addWidget(copyText);
  bottom->addWidget(copyTsv);
  layout->addLayout(bottom);
  connect(copyText, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
  connect(copyTsv, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Tsv()); });
  KeepOneEmptyRow();
}

bool ReactionSheet::eventFilter(QObject* watched, QEvent* event) {
  // Delete clears the selected cells, as a spreadsheet does: what the user
  // typed there goes, and the table fills them again where it can.
  if (watched != grid_ || event->type() != QEvent::KeyPress ||
      static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
    return QWidget::eventFilter(watched, event);
  const bool wasFilling = std::exchange(filling_, true);
  for (QTableWidgetItem* item : grid_->selectedItems()) {
    if (!(item->flags() & Qt::ItemIsEditable)) continue;
    item->setText(QString());
    item->setData(kGivenRole, false);
  }
  filling_ = wasFilling;
  Recalculate();
  return true;
}

void ReactionSheet::SetTable(const ElementTable* table) {
  table_ = table;
  Recalculate();
}

void ReactionSheet::KeepOneEmptyRow() {
  const bool wasFilling = std::exchange(filling_, true);
  const int rows = grid_->rowCount();
  const QTableWidgetItem* last = rows ? grid_->item(rows - 1, Formula) : nullptr;
  if (rows == 0 || (last && !last->text().trimmed().isEmpty())) {
    grid_->insertRow(rows);
    for (int column = 0; column < ColumnCount; ++column) {
      auto* item = new QTableWidgetItem;
      if (column == Product) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
      } else if (column == Yield || column == Note) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      grid_->setItem(rows, column, item);
    }
  }
  filling_ = wasFilling;
}

void ReactionSheet::Show(int row, int column, const QString& text) {
  QTableWidgetItem* item = grid_->item(row, column);
  if (!item || item->data(kGivenRole).toBool()) return;
  item->setText(text);
  item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
}

void ReactionSheet::Recalculate() {
  const bool wasFilling = std::exchange(filling_, true);
  status_->clear();
  status_->setToolTip(QString());
  for (int row = 0; row < grid_->rowCount(); ++row)
    for (int column = Coefficient; column < ColumnCount; ++column)
      if (column != Product) Show(row, column, QString());

  std::vector<ReactionRow> rows;
  std::vector<int> tableRows;
  std::optional<size_t> reference;
  try {
    for (int row = 0; table_ && row < grid_->rowCount(); ++row) {
      const QString formula = grid_->item(row, Formula)->text().trimmed();
      if (formula.isEmpty()) continue;
      ReactionRow reaction;
      reaction.formula = formula;
      reaction.product = grid_->item(row, Product)->checkState() == Qt::Checked;
      int column = Formula;
      try {
        reaction.molarMass = WeighForBench(formula, *table_, false).molarMass;
        for (column = Coefficient; column < ColumnCount; ++column) {
          const QTableWidgetItem* item = grid_->item(row, column);
          if (!kColumns[column].field && column != Coefficient) continue;
          if (!item->data(kGivenRole).toBool()) continue;
          const QString header = Header(column);
          double value = 0;
          if (kColumns[column].dimension) {
            value = ReadQuantity(item->text(), *kColumns[column].dimension, header).value;
          } else {
            bool ok = false;
            value = QLocale::c().toDouble(item->text().trimmed(), &ok);
            if (!ok || !(value > 0))
              throw CellError{row, column, QStringLiteral("0 より大きい数を入れてください"), QString()};
          }
          if (column == Coefficient) reaction.coefficient = value;
          else reaction.*(kColumns[column].field) = value;
        }
      } catch (const Error& error) {
        throw CellError{row, column, BenchErrorText(error), error.message()};
      }
      if (!reference && !reaction.product && (reaction.mass || reaction.moles || reaction.volume))
        reference = rows.size();
      rows.push_back(reaction);
      tableRows.push_back(row);
    }
  } catch (const CellError& error) {
    status_->setText(QStringLiteral("%1行目 %2: %3").arg(error.row + 1).arg(Header(error.column), error.text));
    status_->setToolTip(error.why);
    filling_ = wasFilling;
    return;
  }
  if (rows.empty()) {
    filling_ = wasFilling;
    return;
  }
  if (!reference) {
    status_->setText(QStringLiteral("基準にする試薬の質量・物質量・体積を入れてください"));
    filling_ = wasFilling;
    return;
  }
  try {
    const std::vector<ReactionRowResult> results = WorkOutReaction(rows, *reference);
    for (size_t i = 0; i < results.size(); ++i) {
      const int row = tableRows[i];
      const ReactionRowResult& result = results[i];
      Show(row, Coefficient, BenchNumberText(rows[i].coefficient));
      Show(row, Equivalents, BenchNumberText(result.equivalents.value));
      Show(row, Moles, QuantityText(result.moles.value, Dimension::Amount));
      Show(row, Mass, QuantityText(result.mass.value, Dimension::Mass));
      if (result.volume) Show(row, Volume, QuantityText(result.volume->value, Dimension::Volume));
      if (result.percentYield) Show(row, Yield, QuantityText(result.percentYield->value, Dimension::Percent));
      QStringList notes;
      if (i == *reference) notes << QStringLiteral("基準");
      if (result.limiting) notes << QStringLiteral("限定試薬");
      if (rows[i].product) notes << QStringLiteral("理論収量");
      Show(row, Note, notes.join(QStringLiteral("・")));
    }
  } catch (const Error& error) {
    status_->setText(BenchErrorText(error));
    status_->setToolTip(error.message());
  }
  filling_ = wasFilling;
}

void ReactionSheet::Balance() {
  if (!table_) return;
  BalancedEquation balanced;
  try {
    balanced = WeighAndBalance(equation_->text(), *table_);
  } catch (const Error& error) {
    status_->setText(BenchErrorText(error));
    status_->setToolTip(error.message());
    return;
  }
  filling_ = true;
  grid_->setRowCount(0);
  size_t next = 0;
  for (const auto* side : {&balanced.equation.reactants, &balanced.equation.products}) {
    for (const EquationSpecies& species : *side) {
      const int64_t coefficient = balanced.coefficients[next++];
      if (species.electron) continue;
      KeepOneEmptyRow();
      const int row = grid_->rowCount() - 1;
      const auto give = [&](int column, const QString& text) {
        grid_->item(row, column)->setText(text);
        grid_->item(row, column)->setData(kGivenRole, true);
      };
      give(Formula, species.formula);
      give(Coefficient, QString::number(coefficient));
      if (side == &balanced.equation.products) grid_->item(row, Product)->setCheckState(Qt::Checked);
    }
  }
  KeepOneEmptyRow();
  filling_ = false;
  Recalculate();
  if (status_->text().isEmpty() || status_->text().startsWith(QStringLiteral("基準")))
    status_->setText(QStringLiteral("%1 (基準にする試薬の量を入れてください)").arg(balanced.text));
}

QString ReactionSheet::Rows(const QString& separator, bool padded) const {
  std::vector<QStringList> lines;
  QStringList header;
  for (int column = 0; column < ColumnCount; ++column) header << Header(column);
  lines.push_back(header);
  for (int row = 0; row < grid_->rowCount(); ++row) {
    if (grid_->item(row, Formula)->text().trimmed().isEmpty()) continue;
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column) {
      const QTableWidgetItem* item = grid_->item(row, column);
      cells << (column == Product ? (item->checkState() == Qt::Checked ? QStringLiteral("生成物") : QString())
                                  : item->text());
    }
    lines.push_back(cells);
  }
  if (padded) {
    for (int column = 0; column < ColumnCount; ++column) {
      qsizetype width = 0;
      for (const QStringList& line : lines) width = std::max(width, DisplayWidth(line[column]));
      for (QStringList& line : lines) line[column] += QString(width - DisplayWidth(line[column]), u' ');
    }
  }
  QStringList out;
  for (const QStringList& line : lines) out << (padded ? line.join(separator).trimmed() : line.join(separator));
  return out.join(u'\n') + u'\n';
}

QString ReactionSheet::Text() const { return Rows(QStringLiteral("  "), true); }
QString ReactionSheet::Tsv() const { return Rows(QStringLiteral("\t"), false); }

}  // namespace pelorin
