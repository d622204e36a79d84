#include "ui/plot_colors.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

double Channel(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) + 0.0722 * Channel(rgb.blueF());
}

QColor Mixed(const QColor& a, const QColor& b, double share) {
  const QColor x = a.toRgb();
  const QColor y = b.toRgb();
  return QColor::fromRgbF(float(x.redF() + (y.redF() - x.redF()) * share),
                          float(x.greenF() + (y.greenF() - x.greenF()) * share),
                          float(x.blueF() + (y.blueF() - x.blueF()) * share));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& wanted, const QColor& background, const QColor& strong, double least) {
  for (int tenths = 0; tenths <= 10; ++tenths) {
    const QColor color = Mixed(wanted, strong, tenths / 10.0);
    if (ContrastRatio(color, background) >= least) return color;
  }
  return strong;
}

PlotColors PlotColorsFor(const QPalette& palette) {
  PlotColors colors;
  colors.background = palette.color(QPalette::Base);
  // The text colour of a palette reads on its base; where a theme's does
  // not, black or white, whichever stands out more, does.
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  const QColor strongest = ContrastRatio(black, colors.background) >= ContrastRatio(white, colors.background) ? black : white;
  colors.text = Readable(palette.color(QPalette::Text), colors.background, strongest);
  colors.sticks = Readable(palette.color(QPalette::Highlight), colors.background, colors.text);
  colors.marker = Readable(palette.color(QPalette::LinkVisited), colors.background, colors.text);
  return colors;
}

}  // namespace pelorin
