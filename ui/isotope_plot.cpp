#include "ui/isotope_plot.h"

#include "ui/plot_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

// Half a unit of mass on either side of the outer peaks, so that no stick
// stands on the frame.
constexpr double kMassMargin = 0.6;
// The narrowest range a zoom shows: a fine structure's peaks lie a few
// thousandths of a unit apart.
constexpr double kNarrowest = 1e-4;
// A drag shorter than this is a click.
constexpr int kLeastDrag = 4;

// Heard as a chart rather than as a plain area.
QAccessibleInterface* PlotAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("pelorin::IsotopePlot") && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
  return nullptr;
}

}  // namespace

QString MassText(double mass, int decimals) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(mass, 'f', decimals);
}

IsotopePlot::IsotopePlot(QWidget* parent) : QWidget(parent) {
  static const bool installed = (QAccessible::installFactory(PlotAccessible), true);
  Q_UNUSED(installed);
  setAccessibleName(QStringLiteral("同位体パターンのグラフ"));
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  QFont small = font();
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
  setFont(small);
}

void IsotopePlot::SetPeaks(std::vector<IsotopePeak> peaks, const QString& note) {
  peaks_ = std::move(peaks);
  note_ = note;
  current_ = 0;
  for (std::size_t i = 1; i < peaks_.size(); ++i)
    if (peaks_[i].intensity > peaks_[current_].intensity) current_ = i;
  if (!peaks_.empty()) {
    wholeLow_ = peaks_.front().mass - kMassMargin;
    wholeHigh_ = peaks_.back().mass + kMassMargin;
  }
  QStringList lines;
  for (const IsotopePeak& peak : peaks_)
    lines << MassText(peak.mass, 4) + QStringLiteral("  ") + MassText(peak.intensity, 2) + QStringLiteral(" %");
  setToolTip(lines.join(u'\n'));
  ShowWhole();
}

void IsotopePlot::SetMonoisotopic(std::optional<double> mass) {
  monoisotopic_ = mass;
  Changed();
}

void IsotopePlot::SetWhole(double low, double high) {
  wholeLow_ = low;
  wholeHigh_ = high;
  ShowWhole();
}

void IsotopePlot::ShowWhole() { ZoomTo(wholeLow_, wholeHigh_); }

void IsotopePlot::ZoomTo(double low, double high) {
  if (high < low) std::swap(low, high);
  const double span = std::clamp(high - low, kNarrowest, wholeHigh_ - wholeLow_);
  low = std::clamp(low, wholeLow_, wholeHigh_ - span);
  low_ = low;
  high_ = low + span;
  Changed();
}

void IsotopePlot::ZoomAbout(double mass, double factor) {
  // The mass under the pointer (or the chosen peak) stays where it is.
  const double share = high_ > low_ ? (mass - low_) / (high_ - low_) : 0.5;
  const double span = (high_ - low_) / factor;
  ZoomTo(mass - share * span, mass - share * span + span);
}

double IsotopePlot::X(const QRectF& area, double mass) const {
  return area.left() + (mass - low_) / (high_ - low_) * area.width();
}

double IsotopePlot::MassAt(double x) const {
  const QRectF area = Layout().area;
  return low_ + (x - area.left()) / std::max(1.0, area.width()) * (high_ - low_);
}

std::vector<std::size_t> IsotopePlot::ShownPeaks() const {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < peaks_.size(); ++i)
    if (peaks_[i].mass >= low_ && peaks_[i].mass <= high_) shown.push_back(i);
  std::stable_sort(shown.begin(), shown.end(),
                   [&](std::size_t a, std::size_t b) { return peaks_[a].intensity > peaks_[b].intensity; });
  return shown;
}

double IsotopePlot::IntensityTop() const {
  if (!zoomed()) return 100;
  double largest = 0;
  for (const std::size_t i : ShownPeaks()) largest = std::max(largest, peaks_[i].intensity);
  return largest > 0 ? largest : 100;
}

void IsotopePlot::Changed() {
  // Heard as shown: the range, where M lies, the chosen peak and every
  // peak in the range, largest first.
  QStringList parts;
  if (!peaks_.empty()) {
    parts << QStringLiteral("表示範囲 %1 – %2").arg(MassText(low_, 4), MassText(high_, 4));
    if (monoisotopic_) {
      const bool in = *monoisotopic_ >= low_ && *monoisotopic_ <= high_;
      parts << QStringLiteral("M %1%2").arg(MassText(*monoisotopic_, 4), in ? QString() : QStringLiteral(" は範囲外"));
    }
    parts << QStringLiteral("選択 %1 %2 %").arg(MassText(peaks_[current_].mass, 4), MassText(peaks_[current_].intensity, 2));
    const std::vector<std::size_t> shown = ShownPeaks();
    QStringList list;
    for (const std::size_t i : shown)
      list << QStringLiteral("%1 %2 %").arg(MassText(peaks_[i].mass, 4), MassText(peaks_[i].intensity, 2));
    parts << QStringLiteral("ピーク %1 本: %2").arg(shown.size()).arg(list.join(QStringLiteral("、")));
  } else {
    parts << note_;
  }
  const QString description = parts.join(QStringLiteral("。"));
  if (description != accessibleDescription()) setAccessibleDescription(description);
  update();
}

void IsotopePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const PlotColors colors = PlotColorsFor(palette());
  const PlotLayout layout = Layout();
  const QRectF& area = layout.area;
  painter.setPen(colors.text);
  if (peaks_.empty()) {
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, note_);
  } else if (area.width() >= 8 && area.height() >= 8) {
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());
    for (const PlotLayout::Text& tick : layout.intensityTicks) {
      const double y = tick.box.center().y();
      painter.drawLine(QPointF(area.left() - 3, y), QPointF(area.left(), y));
      painter.drawText(tick.box, Qt::AlignRight | Qt::AlignVCenter, tick.text);
    }
    for (const PlotLayout::Text& tick : layout.massTicks) {
      const double x = X(area, tick.value);
      painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 3));
      painter.drawText(tick.box, Qt::AlignCenter, tick.text);
    }
    painter.drawText(layout.massTitle.box, Qt::AlignRight | Qt::AlignTop, layout.massTitle.text);
    if (layout.intensityTitleUpright) {
      painter.save();
      const QRectF& box = layout.intensityTitle.box;
      painter.translate(box.left(), box.bottom());
      painter.rotate(-90);
      painter.drawText(QRectF(0, 0, box.height(), box.width()), Qt::AlignCenter, layout.intensityTitle.text);
      painter.restore();
    } else {
      painter.drawText(layout.intensityTitle.box, Qt::AlignLeft | Qt::AlignTop, layout.intensityTitle.text);
    }

    painter.save();
    painter.setClipRect(area.adjusted(0, -area.top(), 0, 0));
    for (std::size_t i = 0; i < peaks_.size(); ++i) {
      const double x = X(area, peaks_[i].mass);
      const bool chosen = hasFocus() && i == current_;
      painter.setPen(QPen(chosen ? colors.text : colors.sticks, chosen ? 3 : 2));
      painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - peaks_[i].intensity / layout.top * area.height()));
    }
    PaintOver(painter, area, colors);
    if (layout.markerX) {
      painter.setPen(QPen(colors.marker, 1, Qt::DashLine));
      painter.drawLine(QPointF(*layout.markerX, area.top()), QPointF(*layout.markerX, area.bottom()));
    }
    painter.restore();
    painter.setPen(colors.marker);
    painter.drawText(layout.marker.box, Qt::AlignCenter, layout.marker.text);
    painter.setPen(colors.text);
    for (const PlotLayout::Text& label : layout.peakLabels) painter.drawText(label.box, Qt::AlignCenter, label.text);
    // Beside peaks, the note says what they stand on (a table of other
    // weights), in the top right corner above the plot area.
    if (!note_.isEmpty()) painter.drawText(QRectF(rect()).adjusted(4, 1, -4, -1), Qt::AlignRight | Qt::AlignTop, note_);
    if (dragFrom_) {
      QColor band = colors.sticks;
      band.setAlpha(60);
      painter.fillRect(QRectF(QPointF(std::min(*dragFrom_, dragTo_), area.top()),
                              QPointF(std::max(*dragFrom_, dragTo_), area.bottom())),
                       band);
    }
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = colors.background;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void IsotopePlot::keyPressEvent(QKeyEvent* event) {
  if (peaks_.empty()) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool right = event->key() == Qt::Key_Right;
      if (right ? current_ + 1 < peaks_.size() : current_ > 0) current_ += right ? 1 : -1;
      const double mass = peaks_[current_].mass;
      // The range follows the chosen peak when it leaves it.
      if (mass < low_ || mass > high_) ZoomTo(mass - (high_ - low_) / 2, mass + (high_ - low_) / 2);
      else Changed();
      break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAbout(peaks_[current_].mass, 2); break;
    case Qt::Key_Minus: ZoomAbout(peaks_[current_].mass, 0.5); break;
    case Qt::Key_0:
    case Qt::Key_Home: ShowWhole(); break;
    default: return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void IsotopePlot::wheelEvent(QWheelEvent* event) {
  if (peaks_.empty() || event->angleDelta().y() == 0) return QWidget::wheelEvent(event);
  ZoomAbout(MassAt(event->position().x()), std::pow(1.25, event->angleDelta().y() / 120.0));
  event->accept();
}

void IsotopePlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !peaks_.empty()) {
    dragFrom_ = event->position().x();
    dragTo_ = *dragFrom_;
  }
  QWidget::mousePressEvent(event);
}

void IsotopePlot::mouseMoveEvent(QMouseEvent* event) {
  if (dragFrom_) {
    dragTo_ = event->position().x();
    update();
  }
}

void IsotopePlot::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragFrom_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const double from = *dragFrom_;
  dragFrom_.reset();
  dragTo_ = event->position().x();
  if (std::fabs(dragTo_ - from) >= kLeastDrag) {
    ZoomTo(MassAt(from), MassAt(dragTo_));
  } else {
    update();
    Clicked(MassAt(from));
  }
}

void IsotopePlot::mouseDoubleClickEvent(QMouseEvent*) { ShowWhole(); }

}  // namespace pelorin
