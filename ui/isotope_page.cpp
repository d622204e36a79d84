#include "ui/isotope_page.h"

#include "ui/isotope_plot.h"

#include <QComboBox>
#include <QLabel>

#include <optional>

namespace pelorin {

namespace {

// Why the page shows no exact figures, for the user.
QString NoFiguresText(const FigureFault& fault) {
  switch (fault.kind) {
    case FigureFault::Kind::NoIsotopes: return QStringLiteral("同位体表に「%1」がないため不明です").arg(fault.symbol);
    case FigureFault::Kind::DecimalAmount: return QStringLiteral("小数の数にはパターンがありません");
    case FigureFault::Kind::NoIonAtoms: return QStringLiteral("このイオンになる原子がありません");
    case FigureFault::Kind::TooBroad: return QStringLiteral("パターンが広すぎて描けません");
    case FigureFault::Kind::NoIon: return QStringLiteral("このイオンはできません");
    case FigureFault::Kind::ChargedFormula: return QStringLiteral("イオンの式には付加イオンを選べません");
    case FigureFault::Kind::Other: break;
  }
  return QStringLiteral("計算できません");
}

}  // namespace

IsotopePage::IsotopePage(QWidget* parent, const QFont& font) : QWidget(parent) {
  // Set before the children are made, which take their sizes from it.
  setFont(font);
  ion_ = new QComboBox(this);
  mass_ = new QLabel(this);
  plot_ = new IsotopePlot(this);
  ion_->setObjectName(QStringLiteral("cboIon"));
  ion_->setAccessibleName(QStringLiteral("イオン"));
  ion_->addItem(QStringLiteral("中性"));
  for (const Adduct& adduct : KnownAdducts()) ion_->addItem(adduct.name);
  // Any ion of the notation may be typed ([M+CH3CN+H]+); a typed one is
  // weighed as it is typed, and is not added to the list.
  ion_->setEditable(true);
  ion_->setInsertPolicy(QComboBox::NoInsert);
  // Reached by Tab after the counted formula, as the table on its page is.
  ion_->setFocusPolicy(Qt::StrongFocus);
  connect(ion_, &QComboBox::currentTextChanged, this, [this] { Update(); });

  mass_->setObjectName(QStringLiteral("lblExactMass"));
  mass_->setAccessibleName(QStringLiteral("精密質量"));
  mass_->setTextFormat(Qt::PlainText);
  mass_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A protein's m/z to 6 places beside the ion, in the page's width.
  QFont smaller = mass_->font();
  smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
  mass_->setFont(smaller);
  plot_->setObjectName(QStringLiteral("picIsotopePattern"));
}

void IsotopePage::resizeEvent(QResizeEvent*) {
  // The ion and the mass on one line, the plot below it.
  const int line = ion_->sizeHint().height();
  const int ionWidth = std::min(width() / 2, ion_->sizeHint().width());
  ion_->setGeometry(0, 0, ionWidth, line);
  mass_->setGeometry(ionWidth + 4, 0, width() - ionWidth - 4, line);
  plot_->setGeometry(0, line + 2, width(), height() - line - 2);
}

void IsotopePage::SetFormula(const QString& formula, const ElementTable* table) {
  formula_ = formula;
  table_ = table;
  stale_ = true;
  if (isVisible()) Update();
}

void IsotopePage::showEvent(QShowEvent*) {
  if (stale_) Update();
}

void IsotopePage::Update() {
  stale_ = false;
  WeighingRequest request;
  request.mass = MassKind::Monoisotopic;
  request.pattern = PatternKind::Unit;
  const QString ion = ion_->currentText().trimmed();
  if (!ion.isEmpty() && ion != ion_->itemText(0)) request.ion = ion;
  // Only a formula the window weighed comes here; with none, no figures.
  std::optional<Weighing> weighing;
  if (table_) {
    QString formula = formula_;
    try {
      weighing = Weigh(formula, *table_, request);
    } catch (const std::exception&) {
    }
  }
  if (!weighing) {
    mass_->clear();
    mass_->setToolTip(QString());
    plot_->SetPeaks({});
    return;
  }
  const bool adduct = !request.ion.isEmpty();
  if (!weighing->mass) {
    const QString why = NoFiguresText(weighing->mass.failure->fault);
    mass_->setText(why);
    mass_->setToolTip(QString());
    plot_->SetPeaks({}, why);
    return;
  }
  const bool charged = weighing->chemist && weighing->chemist->charge != 0;
  mass_->setText((adduct ? QStringLiteral("m/z ") : QStringLiteral("M ")) + MassText(*weighing->mass, 6));
  mass_->setToolTip(adduct    ? QStringLiteral("単同位体ピークのm/z")
                    : charged ? QStringLiteral("イオンの単同位体質量（電子を含む）")
                              : QStringLiteral("単同位体質量"));
  // A mass can stand without a pattern: decimal amounts have none.
  if (weighing->pattern) plot_->SetPeaks(*weighing->pattern);
  else plot_->SetPeaks({}, NoFiguresText(weighing->pattern.failure->fault));
}

}  // namespace pelorin
