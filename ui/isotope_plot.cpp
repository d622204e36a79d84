#include "ui/isotope_plot.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace pelorin {

namespace {

// Half a unit of mass on either side of the outer peaks, so that no stick
// stands on the frame.
constexpr double kMassMargin = 0.6;
constexpr double kLabelledFrom = 20;  // percent of the largest

}  // namespace

QString MassText(double mass, int decimals) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(mass, 'f', decimals);
}

IsotopePlot::IsotopePlot(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("同位体パターン"));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  QFont small = font();
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
  setFont(small);
}

void IsotopePlot::SetPeaks(std::vector<IsotopePeak> peaks, const QString& note) {
  peaks_ = std::move(peaks);
  note_ = note;
  QStringList lines;
  for (const IsotopePeak& peak : peaks_)
    lines << MassText(peak.mass, 4) + QStringLiteral("  ") + MassText(peak.intensity, 2) + QStringLiteral(" %");
  setToolTip(lines.join(u'\n'));
  update();
}

QRectF IsotopePlot::Area() const {
  const qreal label = fontMetrics().height();
  return QRectF(rect()).adjusted(3, label + 2, -3, -label - 3);
}

std::pair<double, double> IsotopePlot::MassRange() const {
  return {peaks_.front().mass - kMassMargin, peaks_.back().mass + kMassMargin};
}

double IsotopePlot::X(double mass) const {
  const QRectF area = Area();
  const auto [low, high] = MassRange();
  return area.left() + (mass - low) / (high - low) * area.width();
}

std::vector<std::size_t> IsotopePlot::LabelledPeaks(int decimals) const {
  double largest = 0;
  for (const IsotopePeak& peak : peaks_) largest = std::max(largest, peak.intensity);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < peaks_.size(); ++i)
    if (peaks_[i].intensity >= largest * kLabelledFrom / 100) order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return peaks_[a].intensity > peaks_[b].intensity; });
  // The largest first; each further one only where its label does not
  // run into one already placed.
  std::vector<std::size_t> labelled;
  std::vector<QRectF> taken;
  for (const std::size_t i : order) {
    const QString text = MassText(peaks_[i].mass, decimals);
    const qreal width = fontMetrics().horizontalAdvance(text) + 4;
    const QRectF box(X(peaks_[i].mass) - width / 2, 0, width, 1);
    if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); })) continue;
    taken.push_back(box);
    labelled.push_back(i);
  }
  std::sort(labelled.begin(), labelled.end());
  return labelled;
}

void IsotopePlot::PaintCornerNote(QPainter& painter) const {
  if (note_.isEmpty()) return;
  painter.save();
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(QRectF(rect()).adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop, note_);
  painter.restore();
}

void IsotopePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area = Area();
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
  if (peaks_.empty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, note_);
    return;
  }
  PaintCornerNote(painter);

  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  for (const IsotopePeak& peak : peaks_) {
    const double x = X(peak.mass);
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - peak.intensity / 100 * area.height()));
  }
  painter.setPen(palette().color(QPalette::Text));
  const qreal line = fontMetrics().height();
  for (const std::size_t i : LabelledPeaks()) {
    const double x = X(peaks_[i].mass);
    const double top = area.bottom() - peaks_[i].intensity / 100 * area.height();
    painter.drawText(QRectF(x - 60, top - line - 1, 120, line), Qt::AlignHCenter | Qt::AlignBottom,
                     MassText(peaks_[i].mass, 2));
  }
  // The mass axis: its two ends, under the outer peaks.
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const QRectF axis(rect().left() + 2, area.bottom() + 1, rect().width() - 4, line);
  painter.drawText(axis, Qt::AlignLeft | Qt::AlignTop, MassText(peaks_.front().mass, 0));
  if (peaks_.size() > 1) painter.drawText(axis, Qt::AlignRight | Qt::AlignTop, MassText(peaks_.back().mass, 0));
}

}  // namespace pelorin
