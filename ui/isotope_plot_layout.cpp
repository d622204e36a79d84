// Where the parts of the isotope plot go: the axes with their round ticks
// and titles, the peaks' labels and the monoisotopic mass's marker, all
// kept clear of each other.
#include "ui/axis_ticks.h"
#include "ui/isotope_plot.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

constexpr double kTickLength = 3;
constexpr double kGap = 4;
constexpr double kLabelledFrom = 20;  // percent of the axis's top
// A protein's envelope has dozens of peaks above that; the few largest say
// where it lies, and more would hide the sticks.
constexpr std::size_t kMostLabels = 5;
const QString kMassTitle = QStringLiteral("m/z");
const QString kIntensityTitle = QStringLiteral("相対強度 (%)");

bool ClearOf(const QRectF& box, const std::vector<QRectF>& taken) {
  return std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); });
}

// `box` moved across, no further than needed, to lie within `bounds`.
QRectF Inside(QRectF box, const QRectF& bounds) {
  if (box.right() > bounds.right()) box.moveRight(bounds.right());
  if (box.left() < bounds.left()) box.moveLeft(bounds.left());
  return box;
}

}  // namespace

PlotLayout IsotopePlot::Layout() const {
  PlotLayout layout;
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QRectF whole = QRectF(rect()).adjusted(2, 2, -2, -2);
  std::vector<QRectF> taken;

  // The intensity's labels are at most "100"; its title runs up the axis
  // where the axis is tall enough, else it heads the plot at the top left.
  const double intensityLabels = metrics.horizontalAdvance(QStringLiteral("100"));
  const double titleWidth = metrics.horizontalAdvance(kIntensityTitle);
  const double top = whole.top() + line + 3;
  const double bottom = whole.bottom() - line - kTickLength;
  layout.intensityTitleUpright = titleWidth <= bottom - top;
  const double left = whole.left() + (layout.intensityTitleUpright ? line + 2 : 0) + intensityLabels + kTickLength + 2;
  layout.area = QRectF(QPointF(left, top), QPointF(whole.right() - kGap, bottom));
  const QRectF& area = layout.area;
  layout.top = IntensityTop();
  if (area.width() < 8 || area.height() < 8) return layout;
  if (layout.intensityTitleUpright) {
    // A box across the page that paint turns up the axis, centred on it.
    layout.intensityTitle = {kIntensityTitle, QRectF(whole.left(), area.center().y() - titleWidth / 2, line, titleWidth)};
  }

  // Intensity ticks a line and a half apart at the least.
  const AxisTicks intensity = NiceTicks(0, layout.top, std::max(2, int(area.height() / (1.5 * line)) + 1));
  for (const double value : intensity.values) {
    const double y = area.bottom() - value / layout.top * area.height();
    layout.intensityTicks.push_back(
        {QString::number(value, 'f', intensity.decimals),
         QRectF(area.left() - kTickLength - 2 - intensityLabels, y - line / 2, intensityLabels, line), value});
  }

  // The mass axis's title at the right end of its labels' row; the labels
  // as many as leave a gap of two characters between them and clear of it.
  const double row = area.bottom() + kTickLength;
  const double massTitleWidth = metrics.horizontalAdvance(kMassTitle);
  layout.massTitle = {kMassTitle, QRectF(whole.right() - massTitleWidth, row, massTitleWidth, line)};
  if (!peaks_.empty()) {
    // At most as many as whole numbers of the range's width fit; fewer
    // while the labels, with the places their step needs, run into each
    // other.
    const double widest = metrics.horizontalAdvance(MassText(std::max(std::fabs(low_), std::fabs(high_)), 0));
    int most = std::max(1, int((area.width() - massTitleWidth) / (widest + 2 * metrics.averageCharWidth())));
    AxisTicks masses = NiceTicks(low_, high_, most);
    std::vector<PlotLayout::Text> labels;
    for (;;) {
      labels.clear();
      std::vector<QRectF> placed;
      bool clear = true;
      for (const double value : masses.values) {
        const QString text = MassText(value, masses.decimals);
        const double width = metrics.horizontalAdvance(text);
        const QRectF box = Inside(QRectF(X(area, value) - width / 2, row, width, line), whole);
        const QRectF spaced = box.adjusted(-metrics.averageCharWidth(), 0, metrics.averageCharWidth(), 0);
        if (!ClearOf(spaced, placed)) {
          clear = false;
          break;
        }
        // One that would run into the title is left out, and the scale kept.
        if (spaced.intersects(layout.massTitle.box)) continue;
        placed.push_back(box);
        labels.push_back({text, box, value});
      }
      if (clear || most <= 1) break;
      masses = NiceTicks(low_, high_, --most);
    }
    layout.massTicks = labels;
  }

  // The monoisotopic mass beyond the range shown: a word at the side it
  // lies beyond, before any label takes the place.
  const bool markerInView = monoisotopic_ && *monoisotopic_ >= low_ && *monoisotopic_ <= high_;
  if (monoisotopic_ && !peaks_.empty() && !markerInView) {
    const bool below = *monoisotopic_ < low_;
    const QString text = below ? QStringLiteral("← M は範囲外") : QStringLiteral("M は範囲外 →");
    const double width = metrics.horizontalAdvance(text);
    QRectF box(below ? area.left() : area.right() - width, whole.top(), width, line);
    if (!ClearOf(box, taken)) box.moveTop(area.top());
    layout.marker = {text, box, *monoisotopic_};
    taken.push_back(box);
  }

  // On a short axis the title heads the plot, where the largest peak's
  // label leaves it room: at the right, else at the left, else inside.
  bool titlePlaced = layout.intensityTitleUpright;
  const auto placeTitle = [&] {
    if (titlePlaced) return;
    titlePlaced = true;
    const QRectF candidates[] = {QRectF(whole.right() - titleWidth, whole.top(), titleWidth, line),
                                 QRectF(whole.left(), whole.top(), titleWidth, line),
                                 QRectF(area.right() - titleWidth, area.top(), titleWidth, line)};
    layout.intensityTitle = {kIntensityTitle, candidates[2]};
    for (const QRectF& box : candidates) {
      if (ClearOf(box, taken)) {
        layout.intensityTitle.box = box;
        break;
      }
    }
    taken.push_back(layout.intensityTitle.box);
  };

  // Peak labels, the largest first, each above its stick, or a line higher
  // where that is taken (no further, or it would stand over another
  // stick), and left out where neither place is free. Past the largest, a
  // label crosses no other stick: in a protein's dense envelope that leaves
  // the largest alone, where its neighbours' masses would only hide sticks.
  const auto crossesAStick = [&](const QRectF& box, std::size_t own) {
    for (std::size_t j = 0; j < peaks_.size(); ++j) {
      if (j == own || peaks_[j].mass < low_ || peaks_[j].mass > high_) continue;
      const double x = X(area, peaks_[j].mass);
      if (x >= box.left() - 1 && x <= box.right() + 1 &&
          area.bottom() - peaks_[j].intensity / layout.top * area.height() < box.bottom())
        return true;
    }
    return false;
  };
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < peaks_.size(); ++i)
    if (peaks_[i].intensity >= kLabelledFrom / 100 * layout.top && peaks_[i].mass >= low_ && peaks_[i].mass <= high_) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return peaks_[a].intensity > peaks_[b].intensity; });
  const int decimals = std::max(2, int(std::ceil(-std::log10(std::max(high_ - low_, 1e-9) / 100))));
  if (order.empty()) placeTitle();
  for (const std::size_t i : order) {
    if (i != order.front()) placeTitle();
    if (layout.labelled.size() == kMostLabels) break;
    const QString text = MassText(peaks_[i].mass, decimals);
    const double width = metrics.horizontalAdvance(text) + 2;
    const double stickTop = area.bottom() - peaks_[i].intensity / layout.top * area.height();
    QRectF box = Inside(QRectF(X(area, peaks_[i].mass) - width / 2, stickTop - line - 1, width, line), whole);
    box.moveTop(std::max(box.top(), whole.top()));
    const auto free = [&](const QRectF& b) { return ClearOf(b, taken) && (i == order.front() || !crossesAStick(b, i)); };
    if (!free(box)) {
      box.translate(0, -line);
      if (box.top() < whole.top() || !free(box)) continue;
    }
    taken.push_back(box);
    layout.labelled.push_back(i);
    layout.peakLabels.push_back({text, box, peaks_[i].mass});
  }
  placeTitle();
  // In the range: its line, and "M" over it, or beside it inside the plot
  // where a label stands over it already.
  if (markerInView && !peaks_.empty()) {
    const double x = X(area, *monoisotopic_);
    layout.markerX = x;
    const double width = metrics.horizontalAdvance(QStringLiteral("M")) + 2;
    const QRectF candidates[] = {QRectF(x - width / 2, whole.top(), width, line),
                                 QRectF(x + 2, area.top(), width, line), QRectF(x - 2 - width, area.top(), width, line)};
    layout.marker = {QStringLiteral("M"), Inside(candidates[1], whole), *monoisotopic_};
    for (const QRectF& box : candidates) {
      if (ClearOf(box, taken) && whole.contains(box)) {
        layout.marker.box = box;
        break;
      }
    }
  }

  std::vector<std::size_t> byMass = layout.labelled;
  std::sort(byMass.begin(), byMass.end());
  std::vector<PlotLayout::Text> labelsByMass;
  for (const std::size_t i : byMass) {
    const auto at = std::find(layout.labelled.begin(), layout.labelled.end(), i) - layout.labelled.begin();
    labelsByMass.push_back(layout.peakLabels[std::size_t(at)]);
  }
  layout.labelled = byMass;
  layout.peakLabels = labelsByMass;
  return layout;
}

}  // namespace pelorin
