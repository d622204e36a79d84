#include "ui/finder_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

namespace pelorin {

namespace {

// The candidates a page lists: more would not be read in its room.
constexpr std::size_t kListed = 20;

// What keeps the search from an answer, for the user.
QString NoSearchText(const Error& error) {
  switch (error.code()) {
    case ErrorCode::NoIsotopes: return QStringLiteral("同位体表にない元素があります");
    case ErrorCode::NoIon: return QStringLiteral("このイオンはできません");
    default: break;
  }
  const QString message = error.message();
  if (message.startsWith(u"The ranges weigh")) return QStringLiteral("この範囲の式はこの m/z に届きません");
  if (message.contains(u"takes")) return QStringLiteral("このイオンになる原子が範囲にありません");
  return QStringLiteral("元素の範囲が読めません (例: C0-80 H0-160 N0-15)");
}

}  // namespace

FinderPage::FinderPage(QWidget* parent, const QFont& font) : DetailsPage(parent) {
  // Set before the children are made, which take their sizes from it.
  setFont(font);
}

void FinderPage::Build() {
  mz_ = new QLineEdit(this);
  mz_->setObjectName(QStringLiteral("txtMassToCharge"));
  mz_->setAccessibleName(QStringLiteral("測定した m/z"));
  mz_->setPlaceholderText(QStringLiteral("m/z"));
  ion_ = new QComboBox(this);
  ion_->setObjectName(QStringLiteral("cboFinderIon"));
  ion_->setAccessibleName(QStringLiteral("イオン"));
  for (const Adduct& adduct : KnownAdducts()) ion_->addItem(adduct.name);
  ion_->setCurrentText(QStringLiteral("[M+H]+"));
  ranges_ = new QLineEdit(DefaultElementRanges(), this);
  ranges_->setObjectName(QStringLiteral("txtElementRanges"));
  ranges_->setAccessibleName(QStringLiteral("元素の範囲"));
  candidates_ = new QListWidget(this);
  candidates_->setObjectName(QStringLiteral("lstCandidates"));
  candidates_->setAccessibleName(QStringLiteral("候補の組成式"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblFinderStatus"));
  status_->setAccessibleName(QStringLiteral("検索の結果"));
  status_->setTextFormat(Qt::PlainText);
  QFont smaller = font();
  smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
  for (QWidget* w : std::initializer_list<QWidget*>{ranges_, candidates_, status_}) w->setFont(smaller);

  connect(mz_, &QLineEdit::textChanged, this, [this] { Search(); });
  connect(ranges_, &QLineEdit::textChanged, this, [this] { Search(); });
  connect(ion_, &QComboBox::currentIndexChanged, this, [this] { Search(); });
  connect(candidates_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (pick_) pick_(item->data(Qt::UserRole).toString());
  });
}

void FinderPage::resizeEvent(QResizeEvent*) {
  if (!IsBuilt()) return;
  // The m/z and the ion on one line, the ranges on the next, the status
  // and the candidates below.
  const int line = mz_->sizeHint().height();
  const int half = width() / 2;
  mz_->setGeometry(0, 0, half - 2, line);
  ion_->setGeometry(half, 0, width() - half, line);
  ranges_->setGeometry(0, line + 2, width(), line);
  const int small = status_->sizeHint().height();
  status_->setGeometry(0, 2 * line + 4, width(), small);
  const int top = 2 * line + 4 + small;
  candidates_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void FinderPage::Search() {
  candidates_->clear();
  const QString text = mz_->text().trimmed();
  if (text.isEmpty()) return Tell(QString());
  // In the user's number form, or with a point as a spectrometer writes it.
  bool read = false;
  FormulaQuery query;
  query.mz = QLocale().toDouble(text, &read);
  if (!read) query.mz = QLocale::c().toDouble(text, &read);
  if (!read || !(query.mz > 0)) return Tell(QStringLiteral("m/z を正の数で入れてください"));
  try {
    query.adduct = ParseAdduct(ion_->currentText());
    query.ranges = ParseElementRanges(ranges_->text());
    // A keystroke waits for no long search.
    query.mostTime = std::chrono::milliseconds(200);
    const FormulaSearch search = FindFormulas(query);
    const QLocale locale;
    for (std::size_t i = 0; i < search.candidates.size() && i < kListed; ++i) {
      const FormulaCandidate& c = search.candidates[i];
      const QString formula = HillFormula(c.formula);
      auto* item = new QListWidgetItem(QStringLiteral("%1   %2   %3 ppm")
                                           .arg(formula, locale.toString(c.mz, 'f', 4), locale.toString(c.ppm, 'f', 2)),
                                       candidates_);
      item->setData(Qt::UserRole, formula);
    }
    QString status = search.candidates.empty() ? QStringLiteral("候補はありません")
                                               : QStringLiteral("候補 %1 件").arg(search.candidates.size());
    if (search.end != SearchEnd::Complete) status += QStringLiteral("（途中で打ち切りました）");
    Tell(status);
  } catch (const Error& error) {
    Tell(NoSearchText(error));
  }
}

void FinderPage::Tell(const QString& status) {
  status_->setText(status);
  status_->setAccessibleDescription(status);
}

}  // namespace pelorin
