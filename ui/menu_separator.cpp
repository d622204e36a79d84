#include "ui/menu_separator.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace pelorin {

namespace {

class SeparatorLine : public QWidget {
 public:
  explicit SeparatorLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

  QSize sizeHint() const override {
    // Over half a text line high: room enough for the eye to take the line for a
    // separator and not for the menu's frame. A menu leaves out an entry of
    // no width, so it asks for a little.
    return QSize(fontMetrics().height(), fontMetrics().height() * 3 / 5);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionMenuItem option;
    option.initFrom(this);
    option.menuItemType = QStyleOptionMenuItem::Separator;
    option.rect = rect();
    option.state &= ~QStyle::State_Selected;
    style()->drawControl(QStyle::CE_MenuItem, &option, &painter, parentWidget());
  }
};

}  // namespace

MenuSeparatorAction::MenuSeparatorAction(QMenu* menu) : QWidgetAction(menu) {
  setEnabled(false);
  // A separator to the menu and to assistive technology alike, which lists
  // it as a separator rather than as an entry with no name. The menu still
  // sizes it by its widget and leaves the drawing to it.
  setSeparator(true);
}

QWidget* MenuSeparatorAction::createWidget(QWidget* parent) { return new SeparatorLine(parent); }

}  // namespace pelorin
