#include "ui/cached_icon_style.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>

#include <optional>

namespace pelorin {
namespace {

// A standard icon that the style makes at its first use. The menu bar asks
// for its extension button's icon as it is made, and draws that button only
// when its entries do not fit the window; decoding the button's pictures
// loaded every image plug-in and libjpeg before the window was mapped.
class DeferredIconEngine : public QIconEngine {
 public:
  DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Made().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Made().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Made().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Made().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Made().availableSizes(mode, state);
  }
  // Asked before any drawing (a tool button's size): the common style has a
  // picture for every standard icon, so a style's own is taken to be there
  // until it is made.
  bool isNull() override { return made_ && made_->isNull(); }
  QString key() const override { return QStringLiteral("pelorin.deferred"); }
  QIconEngine* clone() const override { return new DeferredIconEngine(style_, which_); }

 private:
  const QIcon& Made() {
    if (!made_) made_ = (style_ ? style_.data() : QApplication::style())->standardIcon(which_);
    return *made_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  std::optional<QIcon> made_;
};

// A standard icon depends on the style and, in general, on the option and
// the widget it is asked for; only requests without an option are cached,
// and those the base style answers alike for every widget (the picture
// files of the common style).
class CachedIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (option) return QProxyStyle::standardIcon(icon, option, widget);
    auto found = icons_.constFind(icon);
    if (found == icons_.constEnd()) {
      const bool seldomDrawn = icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton;
      found = icons_.insert(icon, seldomDrawn ? QIcon(new DeferredIconEngine(baseStyle(), icon))
                                              : QProxyStyle::standardIcon(icon, nullptr, widget));
    }
    return *found;
  }

 private:
  mutable QHash<int, QIcon> icons_;
};

}  // namespace

void UseCachedStandardIcons() {
  static QPointer<QStyle> installed;
  if (installed && QApplication::style() == installed) return;
  // The proxy makes a new style of the current one's kind as its base, so
  // the palette and every metric stay that style's own; a style the factory
  // cannot make again is left as it is.
  const QString name = QApplication::style()->name();
  if (name.isEmpty()) return;
  auto* style = new CachedIconStyle(name);
  if (!style->baseStyle() || style->baseStyle()->name().compare(name, Qt::CaseInsensitive) != 0) {
    delete style;
    return;
  }
  QApplication::setStyle(style);
  installed = style;
}

}  // namespace pelorin
