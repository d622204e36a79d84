#include "platform/forms/twips.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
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

QRect TwipsToPixels(const QRect& twips, qreal dpi, QSize extra, Qt::Edges following) {
  QRect px = TwipsToPixels(twips, dpi);
  if (following & Qt::LeftEdge) px.setLeft(px.left() + extra.width());
  if (following & Qt::RightEdge) px.setRight(px.right() + extra.width());
  if (following & Qt::TopEdge) px.setTop(px.top() + extra.height());
  if (following & Qt::BottomEdge) px.setBottom(px.bottom() + extra.height());
  return px;
}

void PlaceControl(QWidget* widget, const QRect& twips, QSize extra, Qt::Edges following) {
  widget->setGeometry(TwipsToPixels(twips, LogicalDpi(widget), extra, following));
}

QSize ExtraRoom(const QWidget* client, const QSize& formTwips) {
  const qreal dpi = LogicalDpi(client);
  return QSize(std::max(0, client->width() - TwipsToPixels(formTwips.width(), dpi)),
               std::max(0, client->height() - TwipsToPixels(formTwips.height(), dpi)));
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
  // Fixed while the window's offset was measured; from now on the form's
  // size is the least the client area takes.
  client->setMinimumSize(px.size());
  client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

}  // namespace pelorin::forms
