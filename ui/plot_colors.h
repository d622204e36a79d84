#pragma once

#include <QColor>

class QPalette;

namespace pelorin {

// The contrast ratio of two colours as WCAG defines it, from their relative
// luminances: 1 for equal colours up to 21 for black on white. Text wants
// at least 4.5.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` where it stands out from `background` by a ratio of at least
// `least`; else the first of its mixtures with `strong`, a tenth at a time,
// that does (at worst `strong` itself).
QColor Readable(const QColor& wanted, const QColor& background, const QColor& strong, double least = 4.5);

// The colours of a plot on the palette's base: its text and axes, its
// sticks (the palette's highlight, darkened or lightened toward the text
// until it reads), and the marker of the monoisotopic mass.
struct PlotColors {
  QColor background;
  QColor text;
  QColor sticks;
  QColor marker;
};
PlotColors PlotColorsFor(const QPalette& palette);

}  // namespace pelorin
