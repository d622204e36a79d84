#include "ui/bench_page.h"

#include "ui/bench_texts.h"
#include "ui/dilution_panel.h"
#include "ui/quantity_field.h"
#include "ui/reaction_sheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pelorin {

namespace {

struct QuantityField {
  const char* caption;
  const char* example;  // shown while the field is empty
  const char* name;
};

// Of each of kAmountQuantities, in the order of the grid, two to a line.
constexpr QuantityField kFields[std::size(kAmountQuantities)] = {
    {"質量", "250 mg", "txtBenchMass"},
    {"物質量", "2.5 mmol", "txtBenchMoles"},
    {"モル濃度", "0.1 M", "txtBenchMolarity"},
    {"体積", "25 mL", "txtBenchVolume"},
    {"密度", "1.05 g/mL", "txtBenchDensity"},
};

QString FigureLine(const QString& name, const QString& text) { return name + QStringLiteral(": ") + text; }

}  // namespace

BenchPage::BenchPage(QWidget* parent, const QFont& font) : DetailsPage(parent) {
  // Set before the children are made, which take their sizes from it.
  setFont(font);
}

void BenchPage::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  parts_ = new QTabWidget(this);
  parts_->setObjectName(QStringLiteral("tabBench"));
  parts_->setDocumentMode(true);
  layout->addWidget(parts_);

  auto* amounts = new QWidget;
  amounts->setObjectName(QStringLiteral("pageBenchAmounts"));
  auto* grid = new QGridLayout(amounts);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  for (int i = 0; i < int(std::size(kFields)); ++i) {
    const QuantityField& field = kFields[i];
    QLineEdit* edit = AddQuantityField(grid, i / 2, (i % 2) * 2, field.caption, field.example, field.name);
    quantities_[i] = edit;
    connect(edit, &QLineEdit::textChanged, this, [this] { Update(); });
  }
  uncertainty_ = new QCheckBox(QStringLiteral("不確かさ"), amounts);
  uncertainty_->setObjectName(QStringLiteral("chkBenchUncertainty"));
  uncertainty_->setAccessibleName(QStringLiteral("不確かさも求める"));
  grid->addWidget(uncertainty_, 2, 2, 1, 2);
  connect(uncertainty_, &QCheckBox::toggled, this, [this] { Update(); });
  figures_ = new QPlainTextEdit(amounts);
  figures_->setObjectName(QStringLiteral("txtBenchFigures"));
  figures_->setAccessibleName(QStringLiteral("計算結果"));
  figures_->setReadOnly(true);
  figures_->setLineWrapMode(QPlainTextEdit::NoWrap);
  grid->addWidget(figures_, 3, 0, 1, 4);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  parts_->addTab(amounts, QStringLiteral("物質量"));

  dilution_ = new DilutionPanel(nullptr);
  dilution_->setObjectName(QStringLiteral("pageBenchDilution"));
  parts_->addTab(dilution_, QStringLiteral("希釈"));

  reaction_ = new ReactionSheet(nullptr);
  reaction_->setObjectName(QStringLiteral("pageBenchReaction"));
  parts_->addTab(reaction_, QStringLiteral("反応"));
  if (reactionTable_) reaction_->SetTable(reactionTable_);
}

QLineEdit* BenchPage::quantity(Dimension dimension) {
  EnsureBuilt();
  for (int i = 0; i < int(std::size(kFields)); ++i)
    if (kAmountQuantities[i].dimension == dimension) return quantities_[i];
  return nullptr;
}

void BenchPage::SetFormula(const QString& formula, const ElementTable* table) {
  formula_ = formula;
  table_ = table;
  // The reaction keeps the table it has while Text1 holds nothing to weigh.
  if (table) reactionTable_ = table;
  if (table && IsBuilt()) reaction_->SetTable(table);
  stale_ = true;
  if (isVisible()) Update();
}

void BenchPage::showEvent(QShowEvent* event) {
  DetailsPage::showEvent(event);
  if (stale_) Update();
}

void BenchPage::Update() {
  stale_ = false;
  QStringList lines;
  QString why;
  // The molar mass stands whatever the quantities; the figures need one.
  if (table_ && !formula_.isEmpty()) {
    const bool uncertain = uncertainty_->isChecked();
    try {
      const BenchWeight weight = WeighForBench(formula_, *table_, uncertain);
      const MolarMass& molar = weight.molarMass;
      QString text = BenchNumberText(molar.value);
      if (molar.uncertainty) text += QStringLiteral(" ± %1").arg(QString::number(*molar.uncertainty, 'g', 2));
      lines << FigureLine(QStringLiteral("モル質量"), text + QStringLiteral(" g/mol"));
      if (uncertain && !molar.uncertainty) {
        lines << QStringLiteral("不確かさ: 不明");
        why = weight.uncertaintyReason;
      }
      AmountQuery query;
      bool any = false;
      for (int i = 0; i < int(std::size(kFields)); ++i) {
        const QString given = quantities_[i]->text();
        if (given.trimmed().isEmpty()) continue;
        any = true;
        query.*(kAmountQuantities[i].field) =
            ReadQuantity(given, kAmountQuantities[i].dimension, QString::fromUtf8(kFields[i].caption)).value;
      }
      if (any) {
        for (const BenchFigure& figure : WeighAmounts(formula_, *table_, query, uncertain).figures) {
          const bool known = figure.uncertainty && *figure.uncertainty > 0;
          lines << FigureLine(BenchFigureName(figure.name),
                              known ? QuantityText(figure.value, *figure.uncertainty, figure.dimension)
                                    : QuantityText(figure.value, figure.dimension));
        }
      }
    } catch (const Error& error) {
      lines << BenchErrorText(error);
      why = error.message();
    }
  }
  figures_->setPlainText(lines.join(u'\n'));
  figures_->setToolTip(why);
  figures_->setAccessibleDescription(lines.join(QStringLiteral("、")));
}

}  // namespace pelorin
