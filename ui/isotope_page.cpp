#include "ui/isotope_page.h"

#include "calc/exact_mass.h"
#include "calc/isotope_pattern.h"
#include "platform/core/error.h"
#include "ui/isotope_plot.h"

#include <QComboBox>
#include <QLabel>

#include <cmath>

namespace pelorin {

namespace {

// The peaks the plot shows: those of at least 0.1 % of the largest.
constexpr double kCutOff = 0.1;

// Why the page shows no exact figures of the formula or its ion, for the
// user.
QString NoFiguresText(const std::vector<ElementAmount>& composition, const Error& error) {
  switch (error.code()) {
    case ErrorCode::NoIsotopes:
      for (const ElementAmount& element : composition)
        if (!IsotopesOf(element.symbol))
          return QStringLiteral("同位体表に「%1」がないため不明です").arg(element.symbol);
      break;
    case ErrorCode::NoPattern:
      for (const ElementAmount& element : composition)
        if (element.amount != std::floor(element.amount)) return QStringLiteral("小数の数にはパターンがありません");
      return QStringLiteral("パターンが広すぎて描けません");
    case ErrorCode::NoIon: return QStringLiteral("このイオンになる原子がありません");
    default: break;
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
  // Reached by Tab after the counted formula, as the table on its page is.
  ion_->setFocusPolicy(Qt::StrongFocus);
  connect(ion_, &QComboBox::currentIndexChanged, this, [this] { Update(); });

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

void IsotopePage::SetComposition(const std::vector<ElementAmount>& composition) {
  composition_ = composition;
  stale_ = true;
  if (isVisible()) Update();
}

void IsotopePage::showEvent(QShowEvent*) {
  if (stale_) Update();
}

void IsotopePage::Update() {
  stale_ = false;
  const int index = ion_->currentIndex();
  const Adduct* adduct = index > 0 ? &KnownAdducts()[std::size_t(index - 1)] : nullptr;
  try {
    const IsotopeFormula formula = MatchIsotopes(composition_);
    const double mass = adduct ? MonoisotopicMassToCharge(formula, *adduct) : MonoisotopicMass(formula);
    mass_->setText((adduct ? QStringLiteral("m/z ") : QStringLiteral("M ")) + MassText(mass, 6));
    mass_->setToolTip(adduct ? QStringLiteral("単同位体ピークのm/z") : QStringLiteral("単同位体質量"));
  } catch (const Error& error) {
    const QString why = NoFiguresText(composition_, error);
    mass_->setText(why);
    mass_->setToolTip(QString());
    plot_->SetPeaks({}, why);
    return;
  }
  // A mass can stand without a pattern: decimal amounts have none.
  try {
    plot_->SetPeaks(IsotopePattern(MatchIsotopes(composition_), kCutOff, adduct));
  } catch (const Error& error) {
    plot_->SetPeaks({}, NoFiguresText(composition_, error));
  }
}

}  // namespace pelorin
