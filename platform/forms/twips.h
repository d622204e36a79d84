#pragma once

#include <QRect>

class QWidget;

namespace pelorin::forms {

// Places and sizes of windows and controls are kept in twips, a twentieth of
// a printer's point, so that a form looks the same at any screen density.
// Pixels are twips × logical DPI ÷ 1440, rounded: 96 DPI gives 15 twips a
// pixel.
inline constexpr int kTwipsPerInch = 1440;

int TwipsToPixels(int twips, qreal dpi);
QRect TwipsToPixels(const QRect& twips, qreal dpi);

// The logical DPI of the screen `widget` is on (its window's screen, or the
// primary screen while it has none yet). Horizontal and vertical DPI are the
// same on every screen Qt reports, so one figure serves both axes.
qreal LogicalDpi(const QWidget* widget);

// Puts `widget` (a control) at a rect in twips of its parent's client area.
void PlaceControl(QWidget* widget, const QRect& twips);

// The same on a client area larger than its form by `extra` pixels: the
// edges named in `following` move with the room gained (the left and right
// edges by its width, the top and bottom by its height), the others stay
// where the form puts them. With no extra room the control stands exactly
// at its twips.
void PlaceControl(QWidget* widget, const QRect& twips, QSize extra, Qt::Edges following);
// The pixels of that place.
QRect TwipsToPixels(const QRect& twips, qreal dpi, QSize extra, Qt::Edges following);

// How much larger than `formTwips` (the form's client area) `client` is
// now, in pixels; never less than nothing.
QSize ExtraRoom(const QWidget* client, const QSize& formTwips);

// Sizes and places the top-level `window` so that its client area `client`
// (a QMainWindow's central widget: what lies below the menu bar) has the
// given screen rect in twips. The frame and the menu bar are added around
// it, so the client area itself keeps the exact size. The user may make the
// window larger, never smaller than that.
void PlaceClientArea(QWidget* window, QWidget* client, const QRect& twips);

}  // namespace pelorin::forms
