#include "ui/data_navigator.h"

#include "platform/core/error.h"
#include "platform/data/data_control.h"
#include "platform/forms/twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace pelorin {

namespace {
// The buttons are as wide as the bar's own buttons have always been: 300
// twips, 20 pixels at 96 DPI, which leaves the caption most of the bar.
constexpr int kButtonWidthTwips = 300;
// Around the caption's text, in pixels on each side: its frame's line and
// its margin.
constexpr int kCaptionFramePixels = 1;
constexpr int kCaptionMarginPixels = 2;
}  // namespace

QSize DataNavigator::CaptionRoomTwips(const QSize& barTwips, qreal dpi) {
  const int chrome = static_cast<int>(2 * (kCaptionFramePixels + kCaptionMarginPixels) * forms::kTwipsPerInch / dpi);
  return {barTwips.width() - 4 * kButtonWidthTwips - chrome, barTwips.height() - chrome};
}

DataNavigator::DataNavigator(QWidget* parent)
    : QWidget(parent), control_(std::make_unique<DataControl>()), caption_(new QLabel(this)) {
  setAccessibleName(QStringLiteral("レコードの移動"));
  caption_->setObjectName(QStringLiteral("caption"));
  caption_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  caption_->setLineWidth(kCaptionFramePixels);
  caption_->setAutoFillBackground(true);
  caption_->setBackgroundRole(QPalette::Base);
  caption_->setMargin(kCaptionMarginPixels);
  caption_->setTextFormat(Qt::PlainText);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(AddButton("first", QStringLiteral("|<"), QStringLiteral("最初のレコード"),
                           &DataControl::MoveFirst));
  row->addWidget(AddButton("previous", QStringLiteral("<"), QStringLiteral("前のレコード"),
                           &DataControl::MovePrevious));
  row->addWidget(caption_, 1);
  row->addWidget(AddButton("next", QStringLiteral(">"), QStringLiteral("次のレコード"),
                           &DataControl::MoveNext));
  row->addWidget(AddButton("last", QStringLiteral(">|"), QStringLiteral("最後のレコード"),
                           &DataControl::MoveLast));
}

DataNavigator::~DataNavigator() = default;

QString DataNavigator::caption() const { return caption_->text(); }

void DataNavigator::setCaption(const QString& caption) {
  caption_->setText(caption);
  caption_->setAccessibleName(caption);
}

QToolButton* DataNavigator::AddButton(const char* name, const QString& text,
                                      const QString& accessibleName,
                                      void (DataControl::*move)()) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setAccessibleName(accessibleName);
  button->setToolTip(accessibleName);
  // The bar takes no place in the tab order; the text boxes keep the keyboard.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedWidth(forms::TwipsToPixels(kButtonWidthTwips, forms::LogicalDpi(this)));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  connect(button, &QToolButton::clicked, this, [this, move] { Move(move); });
  return button;
}

void DataNavigator::Move(void (DataControl::*move)()) {
  if (!control_->IsOpen()) return;
  // A move on an open view cannot fail; should the view be closed under it
  // all the same, a click has nothing to report and nothing to show.
  try {
    ((*control_).*move)();
  } catch (const Error&) {
  }
}

}  // namespace pelorin
