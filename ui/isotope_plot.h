#pragma once

#include "calc/weighing.h"

#include <QWidget>

#include <vector>

namespace pelorin {

// A mass to `decimals` places in the user's number form, without group
// separators: "5803.637650".
QString MassText(double mass, int decimals);

// An isotope pattern as a stick plot: mass (or m/z) across, the intensity
// relative to the largest peak up, the main peaks labelled with their mass.
// Its tool tip lists every peak.
class IsotopePlot : public QWidget {
  Q_OBJECT

 public:
  explicit IsotopePlot(QWidget* parent = nullptr);

  // The peaks to plot; with none, `note` says why in the plot's place.
  void SetPeaks(std::vector<IsotopePeak> peaks, const QString& note = QString());
  const std::vector<IsotopePeak>& peaks() const { return peaks_; }
  const QString& note() const { return note_; }
  // The peaks whose mass the plot writes above them: the largest, and the
  // others of at least a fifth of it that leave room for their label.
  std::vector<std::size_t> LabelledPeaks() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The plot area inside the margins, and where a mass falls across it.
  QRectF Area() const;
  double X(double mass) const;

  std::vector<IsotopePeak> peaks_;
  QString note_;
};

}  // namespace pelorin
