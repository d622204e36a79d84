#include "platform/forms/twips.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pelorin::forms {

int TwipsToPixels(int twips, qreal dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

QRect TwipsToPixels(const QRect& twips, qreal dpi) {
  return QRect(TwipsToPixels(twips.left(), dpi), TwipsToPixels(twips.top(), dpi),
               TwipsToPixels(twips.width(), dpi), TwipsToPixels(twips.height(), dpi));
}

qreal LogicalDpi(const QWidget* widget) {
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all (a headless start without any platform screen)
  // Qt's own default density is the only sensible figure.
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void PlaceControl(QWidget* widget, const QRect& twips) {
  widget->setGeometry(TwipsToPixels(twips, LogicalDpi(widget)));
}

void PlaceClientArea(QWidget* window, QWidget* client, const QRect& twips) {
  const QRect px = TwipsToPixels(twips, LogicalDpi(window));
  client->setFixedSize(px.size());
  // Let the window's layout take in the menu bar and the client's new size
  // before reading the offset of the client inside the window.
  if (QLayout* layout = window->layout()) layout->activate();
  const QSize outer = window->layout() ? window->layout()->totalSizeHint() : window->sizeHint();
  const int top = outer.height() - px.height();
  const int left = outer.width() - px.width();
  // A top-level widget's geometry is its area inside the frame, so the
  // client's screen corner is the window's corner moved by the menu bar.
  window->setGeometry(px.x() - left, px.y() - top, px.width() + left, px.height() + top);
}

}  // namespace pelorin::forms
