#include "ui/cached_icon_style.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>

namespace pelorin {
namespace {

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
    if (found == icons_.constEnd()) found = icons_.insert(icon, QProxyStyle::standardIcon(icon, nullptr, widget));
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
