#pragma once

#include "calc/weighing.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace pelorin {

struct PlotColors;

// A mass to `decimals` places in the user's number form, without group
// separators: "5803.637650".
QString MassText(double mass, int decimals);

// Where everything of an isotope plot goes in its widget's rect.
struct PlotLayout {
  struct Text {
    QString text;
    QRectF box;
    double value = 0;  // the mass or intensity it stands for
  };
  QRectF area;                      // inside the axes
  double top = 100;                 // the intensity at the top of the axis
  std::vector<Text> massTicks;      // under the mass axis
  std::vector<Text> intensityTicks; // left of the intensity axis
  Text massTitle;                   // "m/z", at the right end of the ticks' row
  Text intensityTitle;              // "相対強度 (%)"
  bool intensityTitleUpright = true;  // turned to run up the axis
  std::vector<std::size_t> labelled;  // the peaks labelled, by index
  std::vector<Text> peakLabels;       // their masses above their sticks
  std::optional<double> markerX;      // the monoisotopic mass's line
  Text marker;                        // "M" over it, or where it lies when not shown
};

// An isotope pattern as a stick plot: mass (or m/z) across on a scale of
// round values, the intensity relative to the largest peak up from 0 to
// 100 %, the five largest peaks labelled with their mass wherever their
// labels leave each other room, and the monoisotopic mass marked when it lies in
// the range shown (said in words when it does not). It takes focus; its
// accessible description lists the peaks shown.
//
// Zooming into a cluster: the mouse wheel about the pointer, a drag across
// a range, a double click back to the whole pattern; from the keyboard, ←
// and → choose a peak, + and - zoom about it, 0 or Home show the whole.
class IsotopePlot : public QWidget {
  Q_OBJECT

 public:
  explicit IsotopePlot(QWidget* parent = nullptr);

  // The peaks to plot, all of them shown; with none, `note` says why in the
  // plot's place, and with some it stands in the top right corner.
  void SetPeaks(std::vector<IsotopePeak> peaks, const QString& note = QString());
  // The monoisotopic mass or m/z, marked "M" where it lies in the range
  // shown; none when there is none to mark.
  void SetMonoisotopic(std::optional<double> mass);
  const std::vector<IsotopePeak>& peaks() const { return peaks_; }
  const QString& note() const { return note_; }

  // The range of masses shown, and the peak the keyboard has chosen.
  double viewLow() const { return low_; }
  double viewHigh() const { return high_; }
  std::size_t currentPeak() const { return current_; }
  // Shows the masses from `low` to `high`, within the whole pattern's.
  void ZoomTo(double low, double high);
  void ShowWhole();
  // Whether less than the whole pattern is shown.
  bool zoomed() const { return low_ > wholeLow_ || high_ < wholeHigh_; }
  // The peaks in the range shown, by index, the largest first.
  std::vector<std::size_t> ShownPeaks() const;

  PlotLayout Layout() const;
  // The peaks whose mass the plot writes above them.
  std::vector<std::size_t> LabelledPeaks() const { return Layout().labelled; }

 protected:
  // The whole pattern's range, where a plot draws more than the sticks;
  // shows it.
  void SetWhole(double low, double high);
  // The intensity at the top of the axis: 100 for the whole pattern, the
  // largest peak in view when zoomed, so that a small cluster fills the
  // plot.
  double IntensityTop() const;
  // Where a mass falls across `area`, and the mass at a point across the
  // widget.
  double X(const QRectF& area, double mass) const;
  double MassAt(double x) const;
  // What a plot draws over the sticks, clipped to the plot's area.
  virtual void PaintOver(QPainter&, const QRectF& /*area*/, const PlotColors&) const {}
  // A click, a press and release with no drag between, at `mass`.
  virtual void Clicked(double /*mass*/) {}
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ZoomAbout(double mass, double factor);
  void Changed();

  std::vector<IsotopePeak> peaks_;
  QString note_;
  std::optional<double> monoisotopic_;
  double wholeLow_ = 0, wholeHigh_ = 1;
  double low_ = 0, high_ = 1;
  std::size_t current_ = 0;
  std::optional<double> dragFrom_;  // the x a drag began at
  double dragTo_ = 0;
};

}  // namespace pelorin
