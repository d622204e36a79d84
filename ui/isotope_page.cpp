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

// Why the page shows no exact figures of the ion `adduct` (none: the
// molecule), for the user.
QString NoFiguresText(const std::vector<ElementAmount>& composition, const Adduct* adduct, const Error& error) {
  switch (error.code()) {
    case ErrorCode::NoIsotopes:
      for (const ElementAmount& element : composition)
        if (!IsotopesOf(element.symbol))
          return QStringLiteral("同位体表に「%1」がないため不明です").arg(element.symbol);
      break;
    case ErrorCode::NoPattern:
      for (const ElementAmount& element : composition)
        if (element.amount != std::floor(element.amount)) return QStringLiteral("小数の数にはパターンがありません");
      if (adduct)
        for (const IsotopeAmount& part : WithAdduct(MatchIsotopes(composition), *adduct))
          if (part.amount < 0) return QStringLiteral("このイオンになる原子がありません");
      return QStringLiteral("パターンが広すぎて描けません");
    case ErrorCode::NoIon: return QStringLiteral("このイオンはできません");
    default: break;
  }
  return QStringLiteral("計算できません");
}

}  // namespace

IsotopePage::IsotopePage(QWidget* parent, const QFont& font) : DetailsPage(parent) {
  // Set before the children are made, which take their sizes from it.
  setFont(font);
}

void IsotopePage::Build() {
  // In reading order: the ion's caption and chooser, the mass, the plot.
  ionCaption_ = new QLabel(QStringLiteral("イオン"), this);
  ion_ = new QComboBox(this);
  mass_ = new QLabel(this);
  plot_ = new IsotopePlot(this);
  ionCaption_->setObjectName(QStringLiteral("lblIon"));
  ionCaption_->setTextFormat(Qt::PlainText);
  // Names the chooser for assistive technology, as Label1 names Text1.
  ionCaption_->setBuddy(ion_);
  ion_->setObjectName(QStringLiteral("cboIon"));
  ion_->addItem(QStringLiteral("中性"));
  for (const Adduct& adduct : KnownAdducts()) ion_->addItem(QString::fromUtf16(adduct.name));
  // Reached by Tab after the tabs, as the table on its page is.
  ion_->setFocusPolicy(Qt::StrongFocus);
  connect(ion_, &QComboBox::currentIndexChanged, this, [this] { Update(); });

  mass_->setObjectName(QStringLiteral("lblExactMass"));
  mass_->setTextFormat(Qt::PlainText);
  // Reached by Tab, and heard by what it shows ("M 180.063388"); what the
  // figure is, its description says.
  mass_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  mass_->setFocusPolicy(Qt::StrongFocus);
  // A protein's m/z to 6 places beside the ion, in the page's width.
  QFont smaller = mass_->font();
  smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
  mass_->setFont(smaller);
  plot_->setObjectName(QStringLiteral("picIsotopePattern"));
}

void IsotopePage::resizeEvent(QResizeEvent*) {
  if (!IsBuilt()) return;
  // The ion's caption and the ion, the mass beside them where the page is
  // wide enough and under them where it is not; the plot takes the rest.
  constexpr int kGap = 4;
  const int line = ion_->sizeHint().height();
  const int caption = ionCaption_->sizeHint().width();
  const int ionWidth = std::min(width() - caption - kGap, ion_->sizeHint().width());
  ionCaption_->setGeometry(0, 0, caption, line);
  ion_->setGeometry(caption + kGap, 0, ionWidth, line);
  const int besideLeft = caption + kGap + ionWidth + 2 * kGap;
  const int massWidth = mass_->fontMetrics().horizontalAdvance(QStringLiteral("m/z 00000.000000"));
  int top = line + 2;
  if (width() - besideLeft >= massWidth) {
    mass_->setGeometry(besideLeft, 0, width() - besideLeft, line);
  } else {
    const int massLine = mass_->fontMetrics().height() + 2;
    mass_->setGeometry(0, top, width(), massLine);
    top += massLine;
  }
  plot_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void IsotopePage::SetComposition(const std::vector<ElementAmount>& composition) {
  composition_ = composition;
  stale_ = true;
  if (isVisible()) Update();
}

void IsotopePage::showEvent(QShowEvent* event) {
  DetailsPage::showEvent(event);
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
    mass_->setAccessibleDescription(mass_->toolTip());
  } catch (const Error& error) {
    mass_->setText(NoFiguresText(composition_, adduct, error));
    mass_->setToolTip(QString());
    mass_->setAccessibleDescription(QString());
    plot_->SetPeaks({});
    return;
  }
  // A mass can stand without a pattern: decimal amounts have none.
  try {
    plot_->SetPeaks(IsotopePattern(MatchIsotopes(composition_), kCutOff, adduct));
  } catch (const Error& error) {
    plot_->SetPeaks({}, NoFiguresText(composition_, adduct, error));
  }
}

}  // namespace pelorin
