#pragma once

#include "ui/isotope_plot.h"

#include <QString>

#include <optional>
#include <vector>

class QContextMenuEvent;
class QKeyEvent;

namespace pelorin {

// The resolving powers the page offers, m over the peak width at half
// height; 0 is unit resolution, one peak for each nominal mass.
inline constexpr double kOfferedResolvingPowers[] = {0, 10'000, 60'000, 120'000, 500'000, 1'000'000};

// An isotope pattern as an instrument of a resolving power records it: the
// profile drawn as a line over the centroids' sticks, on the isotope plot's
// axes, the main centroids labelled and every one in view heard. A click
// (or Enter, on the peak the arrows chose) zooms into the cluster of one
// nominal mass, where the fine structure stands apart; another click (or
// Escape) shows the whole again. Without a profile it is the stick plot
// alone. Its context menu saves the peaks as CSV and the plot as a PNG
// picture.
class ProfilePlot : public IsotopePlot {
  Q_OBJECT

 public:
  explicit ProfilePlot(QWidget* parent = nullptr);

  // The centroids and the profile's samples (by mass, the highest 100);
  // no samples for a stick plot of `centroids`. Shows the whole.
  void SetProfile(std::vector<IsotopePeak> centroids, std::vector<IsotopePeak> points, const QString& note = {});
  const std::vector<IsotopePeak>& profile() const { return profile_; }

  // Zooms into the nominal mass nearest `mass`, or out with none.
  void Zoom(std::optional<double> mass);

  // Every peak, one line "mass,intensity" each under a header line, the
  // mass to 6 places and the intensity to 4, with "." for the point.
  QString PeaksCsv() const;
  // Writes PeaksCsv to `path`; the reason, in Japanese, where it cannot.
  QString SavePeaks(const QString& path) const;
  // Writes the plot as it stands, as a PNG picture; likewise.
  QString SavePicture(const QString& path);

 protected:
  void PaintOver(QPainter& painter, const QRectF& area, const PlotColors& colors) const override;
  void Clicked(double mass) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::vector<IsotopePeak> profile_;
};

}  // namespace pelorin
