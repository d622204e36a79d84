#include "ui/isotope_page.h"

#include "ui/profile_plot.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>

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

IsotopePage::IsotopePage(QWidget* parent, const QFont& font) : DetailsPage(parent) {
  // Set before the children are made, which take their sizes from it.
  setFont(font);
}

void IsotopePage::Build() {
  // In reading order: the ion's caption and chooser, the resolving power,
  // the mass, the plot.
  ionCaption_ = new QLabel(QStringLiteral("イオン"), this);
  ion_ = new QComboBox(this);
  resolvingPower_ = new QComboBox(this);
  mass_ = new QLabel(this);
  plot_ = new ProfilePlot(this);
  ionCaption_->setObjectName(QStringLiteral("lblIon"));
  ionCaption_->setTextFormat(Qt::PlainText);
  // Names the chooser for assistive technology, as Label1 names Text1.
  ionCaption_->setBuddy(ion_);
  ion_->setObjectName(QStringLiteral("cboIon"));
  ion_->addItem(QStringLiteral("中性"));
  for (const Adduct& adduct : KnownAdducts()) ion_->addItem(adduct.name);
  // Any ion of the notation may be typed ([M+CH3CN+H]+); a typed one is
  // weighed as it is typed, and is not added to the list.
  ion_->setEditable(true);
  ion_->setInsertPolicy(QComboBox::NoInsert);
  // Reached by Tab after the tabs, as the table on its page is.
  ion_->setFocusPolicy(Qt::StrongFocus);
  connect(ion_, &QComboBox::currentTextChanged, this, [this] { Update(); });
  resolvingPower_->setObjectName(QStringLiteral("cboResolvingPower"));
  resolvingPower_->setAccessibleName(QStringLiteral("分解能"));
  resolvingPower_->setToolTip(QStringLiteral("分解能 (m/Δm, 半値幅)"));
  for (const double r : kOfferedResolvingPowers)
    resolvingPower_->addItem(r == 0 ? QStringLiteral("単位") : r < 1e6 ? QStringLiteral("%1k").arg(r / 1000)
                                                                        : QStringLiteral("%1M").arg(r / 1e6),
                             r);
  resolvingPower_->setFocusPolicy(Qt::StrongFocus);
  connect(resolvingPower_, &QComboBox::currentIndexChanged, this, [this] { Update(); });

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

IsotopePlot* IsotopePage::plot() {
  EnsureBuilt();
  return plot_;
}

void IsotopePage::resizeEvent(QResizeEvent*) {
  if (!IsBuilt()) return;
  // Line by line, in reading order: the ion's caption with the ion, the
  // resolving power and the mass, each beside the one before where the
  // page is wide enough and at the start of the next line where it is not;
  // the plot takes the rest.
  constexpr int kGap = 4;
  const int line = ion_->sizeHint().height();
  int x = kGap, top = 0, row = 0;
  // `lead` goes before `control` on the same line. The mass takes the rest
  // of its line, and on a line of its own only its text's height.
  const auto place = [&](QWidget* lead, QWidget* control, int wanted) {
    const int leadWidth = lead ? lead->sizeHint().width() + kGap : 0;
    const int room = leadWidth + std::min(wanted, width() - kGap - leadWidth);
    int height = line;
    if (x > kGap && x + room > width()) {
      x = kGap, top += row + 2, row = 0;
      if (control == mass_) height = mass_->fontMetrics().height() + 2;
    }
    if (lead) lead->setGeometry(x, top, leadWidth - kGap, height);
    x += leadWidth;
    const int given = control == mass_ ? width() - x : room - leadWidth;
    control->setGeometry(x, top, std::max(0, given), height);
    x += given + 2 * kGap;
    row = std::max(row, height);
  };
  place(ionCaption_, ion_, ion_->sizeHint().width());
  place(nullptr, resolvingPower_, resolvingPower_->sizeHint().width());
  place(nullptr, mass_, mass_->fontMetrics().horizontalAdvance(QStringLiteral("m/z 00000.000000")));
  top += row + 2;
  plot_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void IsotopePage::SetFormula(const QString& formula, const ElementTable* table) {
  formula_ = formula;
  table_ = table;
  stale_ = true;
  if (isVisible()) Update();
}

void IsotopePage::showEvent(QShowEvent* event) {
  DetailsPage::showEvent(event);
  if (stale_) Update();
}

void IsotopePage::Update() {
  stale_ = false;
  WeighingRequest request;
  request.mass = MassKind::Monoisotopic;
  request.resolvingPower = resolvingPower_->currentData().toDouble();
  request.pattern = request.resolvingPower > 0 ? PatternKind::Fine : PatternKind::Unit;
  request.profile = request.resolvingPower > 0;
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
    mass_->setAccessibleDescription(QString());
    plot_->SetMonoisotopic(std::nullopt);
    plot_->SetProfile({}, {});
    return;
  }
  const bool adduct = !request.ion.isEmpty();
  if (!weighing->mass) {
    const QString why = NoFiguresText(weighing->mass.failure->fault);
    mass_->setText(why);
    mass_->setToolTip(QString());
    mass_->setAccessibleDescription(QString());
    plot_->SetMonoisotopic(std::nullopt);
    plot_->SetProfile({}, {}, why);
    return;
  }
  const bool charged = weighing->chemist && weighing->chemist->charge != 0;
  const QString what = adduct    ? QStringLiteral("単同位体ピークのm/z")
                       : charged ? QStringLiteral("イオンの単同位体質量（電子を含む）")
                                 : QStringLiteral("単同位体質量");
  mass_->setText((adduct ? QStringLiteral("m/z ") : QStringLiteral("M ")) + MassText(*weighing->mass, 6));
  // A table of other weights: these figures do not follow it, which the
  // plot says and the mass's tip explains.
  QString note;
  QString tip = what;
  if (!weighing->differentWeights.empty()) {
    QStringList weights;
    for (const DifferentWeight& element : weighing->differentWeights)
      weights << QStringLiteral("%1 の原子量 %2 (付属の表では %3)")
                     .arg(element.symbol, QLocale().toString(element.tableWeight, 'g', 15),
                          QLocale().toString(element.shippedWeight, 'g', 15));
    note = QStringLiteral("※元素表の原子量によらない値");
    tip += QStringLiteral("\n精密質量と同位体パターンは組み込みの同位体表の質量によるもので、元素表の ") +
           weights.join(QStringLiteral("、")) + QStringLiteral(" には従いません。");
  }
  mass_->setToolTip(tip);
  mass_->setAccessibleDescription(tip);
  plot_->SetMonoisotopic(*weighing->mass);
  // A mass can stand without a pattern: decimal amounts have none.
  if (weighing->pattern) plot_->SetProfile(*weighing->pattern, weighing->profile, note);
  else plot_->SetProfile({}, {}, NoFiguresText(weighing->pattern.failure->fault));
}

}  // namespace pelorin
