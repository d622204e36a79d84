#include "ui/profile_plot.h"

#include "ui/plot_colors.h"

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

ProfilePlot::ProfilePlot(QWidget* parent) : IsotopePlot(parent) {}

void ProfilePlot::SetProfile(std::vector<IsotopePeak> centroids, std::vector<IsotopePeak> points, const QString& note) {
  profile_ = std::move(points);
  SetPeaks(std::move(centroids), note);
  if (profile_.empty() || peaks().empty()) return;
  // Where the profile stands above 0.5 % of its highest: at a low
  // resolving power wider than the sticks' margins.
  double low = viewLow(), high = viewHigh();
  for (const IsotopePeak& p : profile_)
    if (p.intensity >= 0.5) low = std::min(low, p.mass), high = std::max(high, p.mass);
  SetWhole(low, high);
}

void ProfilePlot::Zoom(std::optional<double> mass) {
  if (!mass || peaks().empty() || profile_.empty()) return ShowWhole();
  const std::vector<IsotopePeak>& all = peaks();
  const auto nearest = std::min_element(all.begin(), all.end(), [&](const IsotopePeak& a, const IsotopePeak& b) {
    return std::abs(a.mass - *mass) < std::abs(b.mass - *mass);
  });
  // The cluster's profile where it stands above 0.5 % of its largest
  // centroid, with a tenth of that on either side.
  double low = nearest->mass, high = nearest->mass, largest = 0;
  for (const IsotopePeak& c : all) {
    if (std::abs(c.mass - nearest->mass) > kCluster) continue;
    low = std::min(low, c.mass), high = std::max(high, c.mass);
    largest = std::max(largest, c.intensity);
  }
  for (const IsotopePeak& p : profile_)
    if (std::abs(p.mass - nearest->mass) <= kCluster + 0.3 && p.intensity >= largest / 200)
      low = std::min(low, p.mass), high = std::max(high, p.mass);
  const double margin = std::max((high - low) / 10, 1e-6 * nearest->mass);
  ZoomTo(low - margin, high + margin);
}

QString ProfilePlot::PeaksCsv() const {
  QString csv = QStringLiteral("mass,intensity\n");
  for (const IsotopePeak& peak : peaks())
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

void ProfilePlot::PaintOver(QPainter& painter, const QRectF& area, const PlotColors& colors) const {
  if (profile_.empty()) return;
  // The highest sample of each column of pixels, so that a profile of 10^5
  // samples draws as fast as one of a few hundred and no narrow peak falls
  // between two samples drawn.
  const int columns = std::max(1, int(std::ceil(area.width())));
  std::vector<double> top(std::size_t(columns) + 1, 0);
  for (const IsotopePeak& point : profile_) {
    const double x = X(area, point.mass) - area.left();
    if (x < 0 || x > area.width()) continue;
    double& t = top[std::size_t(x)];
    t = std::max(t, point.intensity);
  }
  QPainterPath path;
  for (std::size_t c = 0; c < top.size(); ++c) {
    const QPointF at(area.left() + double(c), area.bottom() - top[c] / IntensityTop() * area.height());
    if (c == 0) path.moveTo(at);
    else path.lineTo(at);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colors.text, 1));
  painter.drawPath(path);
  painter.restore();
}

void ProfilePlot::Clicked(double mass) {
  if (profile_.empty()) return;
  Zoom(zoomed() ? std::nullopt : std::optional<double>(mass));
}

void ProfilePlot::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && zoomed()) return Zoom(std::nullopt);
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !zoomed() && !profile_.empty() &&
      !peaks().empty())
    return Zoom(peaks()[currentPeak()].mass);
  IsotopePlot::keyPressEvent(event);
}

void ProfilePlot::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* peaks = menu.addAction(QStringLiteral("ピーク一覧をCSVで保存(&S)..."));
  menu.addAction(QStringLiteral("図をPNGで保存(&P)..."));  // any other choice saves the picture
  peaks->setEnabled(!this->peaks().empty());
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
