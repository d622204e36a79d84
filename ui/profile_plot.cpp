#include "ui/profile_plot.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

// A nominal mass's cluster: the centroids within this of the one clicked.
constexpr double kCluster = 0.45;

}  // namespace

ProfilePlot::ProfilePlot(QWidget* parent) : IsotopePlot(parent) { setFocusPolicy(Qt::ClickFocus); }

void ProfilePlot::SetProfile(std::vector<IsotopePeak> centroids, std::vector<IsotopePeak> points, const QString& note) {
  all_ = std::move(centroids);
  profile_ = std::move(points);
  zoom_.reset();
  SetPeaks(all_, note);
}

std::pair<double, double> ProfilePlot::MassRange() const {
  if (zoom_) return *zoom_;
  if (profile_.empty() || peaks().empty()) return IsotopePlot::MassRange();
  // Where the profile stands above 0.5 % of its highest: at a low
  // resolving power wider than the sticks' margins.
  auto [low, high] = IsotopePlot::MassRange();
  for (const IsotopePeak& p : profile_)
    if (p.intensity >= 0.5) low = std::min(low, p.mass), high = std::max(high, p.mass);
  return {low, high};
}

double ProfilePlot::MassAt(double x) const {
  const QRectF area = Area();
  const auto [low, high] = MassRange();
  return low + (x - area.left()) / area.width() * (high - low);
}

void ProfilePlot::Zoom(std::optional<double> mass) {
  zoom_.reset();
  if (!mass || all_.empty() || profile_.empty()) {
    SetPeaks(all_, note());
    return;
  }
  const auto nearest = std::min_element(all_.begin(), all_.end(), [&](const IsotopePeak& a, const IsotopePeak& b) {
    return std::abs(a.mass - *mass) < std::abs(b.mass - *mass);
  });
  std::vector<IsotopePeak> cluster;
  for (const IsotopePeak& c : all_)
    if (std::abs(c.mass - nearest->mass) <= kCluster) cluster.push_back(c);
  // The cluster's profile where it stands above 0.5 % of its largest,
  // with a tenth of that on either side.
  double largest = 0;
  for (const IsotopePeak& c : cluster) largest = std::max(largest, c.intensity);
  double low = cluster.front().mass, high = cluster.back().mass;
  for (const IsotopePeak& p : profile_)
    if (std::abs(p.mass - nearest->mass) <= kCluster + 0.3 && p.intensity >= largest / 200)
      low = std::min(low, p.mass), high = std::max(high, p.mass);
  const double margin = std::max((high - low) / 10, 1e-6 * nearest->mass);
  SetPeaks(cluster, note());
  zoom_ = std::pair(low - margin, high + margin);
  update();
}

QString ProfilePlot::PeaksCsv() const {
  QString csv = QStringLiteral("mass,intensity\n");
  for (const IsotopePeak& peak : all_)
    csv += QString::number(peak.mass, 'f', 6) + u',' + QString::number(peak.intensity, 'f', 4) + u'\n';
  return csv;
}

QString ProfilePlot::SavePeaks(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(PeaksCsv().toUtf8()) < 0 || !file.commit())
    return QStringLiteral("「%1」に保存できません: %2").arg(path, file.errorString());
  return QString();
}

QString ProfilePlot::SavePicture(const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !grab().save(&file, "PNG") || !file.commit())
    return QStringLiteral("「%1」に保存できません: %2").arg(path, file.errorString());
  return QString();
}

void ProfilePlot::paintEvent(QPaintEvent* event) {
  if (profile_.empty() || peaks().empty()) {
    IsotopePlot::paintEvent(event);
    return;
  }
  QPainter painter(this);
  PaintCornerNote(painter);
  const QRectF area = Area();
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
  painter.save();
  painter.setClipRect(area.adjusted(-1, -1, 1, 1));
  // Zoomed into a cluster, its largest centroid stands full height.
  double largest = 0;
  for (const IsotopePeak& p : peaks()) largest = std::max(largest, p.intensity);
  const auto y = [&](double intensity) { return area.bottom() - intensity / largest * area.height(); };
  painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
  for (const IsotopePeak& peak : peaks()) {
    const double x = X(peak.mass);
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, y(peak.intensity)));
  }
  // The highest sample of each column of pixels, so that a profile of 10^5
  // samples draws as fast as one of a few hundred and no narrow peak falls
  // between two samples drawn. Its highest sample in view stands full
  // height too.
  const int columns = std::max(1, int(std::ceil(area.width())));
  std::vector<double> top(std::size_t(columns) + 1, 0);
  double highest = 0;
  for (const IsotopePeak& point : profile_) {
    const double x = X(point.mass) - area.left();
    if (x < 0 || x > area.width()) continue;
    double& t = top[std::size_t(x)];
    t = std::max(t, point.intensity);
    highest = std::max(highest, point.intensity);
  }
  QPainterPath path;
  for (std::size_t c = 0; c < top.size(); ++c) {
    const QPointF at(area.left() + double(c), area.bottom() - (highest > 0 ? top[c] / highest : 0) * area.height());
    if (c == 0) path.moveTo(at);
    else path.lineTo(at);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Text), 1));
  painter.drawPath(path);
  painter.restore();

  // Labels and the axis' ends to as many places as the span asks.
  const auto [low, high] = MassRange();
  const int decimals = std::clamp(int(std::ceil(-std::log10((high - low) / 20))), 0, 6);
  const int labelDecimals = std::max(2, decimals + 1);
  painter.setPen(palette().color(QPalette::Text));
  const qreal line = fontMetrics().height();
  for (const std::size_t i : LabelledPeaks(labelDecimals)) {
    const double x = X(peaks()[i].mass);
    painter.drawText(QRectF(x - 60, y(peaks()[i].intensity) - line - 1, 120, line), Qt::AlignHCenter | Qt::AlignBottom,
                     MassText(peaks()[i].mass, labelDecimals));
  }
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const QRectF axis(rect().left() + 2, area.bottom() + 1, rect().width() - 4, line);
  painter.drawText(axis, Qt::AlignLeft | Qt::AlignTop, MassText(low, decimals));
  painter.drawText(axis, Qt::AlignRight | Qt::AlignTop, MassText(high, decimals));
}

void ProfilePlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return IsotopePlot::mousePressEvent(event);
  Zoom(zoomed() ? std::nullopt : std::optional<double>(MassAt(event->position().x())));
}

void ProfilePlot::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && zoomed()) return Zoom(std::nullopt);
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !zoomed() && !all_.empty()) {
    const auto largest = std::max_element(
        all_.begin(), all_.end(), [](const IsotopePeak& a, const IsotopePeak& b) { return a.intensity < b.intensity; });
    return Zoom(largest->mass);
  }
  IsotopePlot::keyPressEvent(event);
}

void ProfilePlot::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* peaks = menu.addAction(QStringLiteral("ピーク一覧をCSVで保存(&S)..."));
  QAction* picture = menu.addAction(QStringLiteral("図をPNGで保存(&P)..."));
  peaks->setEnabled(!all_.empty());
  QAction* chosen = menu.exec(event->globalPos());
  if (!chosen) return;
  const bool csv = chosen == peaks;
  const QString title = csv ? QStringLiteral("ピーク一覧の保存") : QStringLiteral("図の保存");
  const QString path =
      QFileDialog::getSaveFileName(this, title, csv ? QStringLiteral("peaks.csv") : QStringLiteral("pattern.png"),
                                   csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("PNG (*.png)"));
  if (path.isEmpty()) return;
  const QString failed = csv ? SavePeaks(path) : SavePicture(path);
  if (!failed.isEmpty()) QMessageBox::warning(this, title, failed);
}

}  // namespace pelorin
