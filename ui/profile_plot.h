#pragma once

#include "ui/isotope_plot.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;

namespace pelorin {

// The resolving powers the page offers, m over the peak width at half
// height; 0 is unit resolution, one peak for each nominal mass.
inline constexpr double kOfferedResolvingPowers[] = {0, 10'000, 60'000, 120'000, 500'000, 1'000'000};

// An isotope pattern as an instrument of a resolving power records it: the
// profile drawn as a line over the centroids' sticks, the main centroids
// labelled with their mass. A click (or Enter) zooms into the cluster of one
// nominal mass under it, where the fine structure stands apart; another
// click (or Escape) shows the whole again. Without a profile it is the
// stick plot alone. Its context menu saves the peaks as CSV and the plot
// as a PNG picture.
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
  bool zoomed() const { return zoom_.has_value(); }

  // Every peak, one line "mass,intensity" each under a header line, the
  // mass to 6 places and the intensity to 4, with "." for the point.
  QString PeaksCsv() const;
  // Writes PeaksCsv to `path`; the reason, in Japanese, where it cannot.
  QString SavePeaks(const QString& path) const;
  // Writes the plot as it stands, as a PNG picture; likewise.
  QString SavePicture(const QString& path);

 protected:
  std::pair<double, double> MassRange() const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  double MassAt(double x) const;

  std::vector<IsotopePeak> all_;      // every centroid; peaks() holds those in view
  std::vector<IsotopePeak> profile_;
  std::optional<std::pair<double, double>> zoom_;
};

}  // namespace pelorin
