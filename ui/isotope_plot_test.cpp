// The isotope plot on its own, with hand-made patterns: its scale, its
// labels and marker, its zoom by mouse and keyboard, its colours and what
// assistive technology hears of it.
#include "ui/isotope_plot.h"

#include "ui/plot_colors.h"

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>

#include <algorithm>

using namespace pelorin;

namespace {

// Glucose's pattern (M, M+1, M+2) and the cluster of insulin's largest
// peaks, where the two largest lie one unit apart.
const std::vector<IsotopePeak> kGlucose = {{180.0634, 100}, {181.0668, 6.65}, {182.0677, 1.22}};
const std::vector<IsotopePeak> kInsulin = {{5803.6377, 15.6}, {5804.6406, 49.1}, {5805.6434, 82.9},
                                           {5806.6460, 100},  {5807.6486, 96.0}, {5808.6511, 76.0},
                                           {5809.6536, 52.6}, {5810.6560, 32.5}, {5811.6584, 18.0}};

QStringList Texts(const std::vector<PlotLayout::Text>& texts) {
  QStringList list;
  for (const PlotLayout::Text& text : texts) list << text.text;
  return list;
}

// No two of the plot's texts share a pixel.
bool NothingOverlaps(const PlotLayout& layout) {
  std::vector<QRectF> boxes{layout.massTitle.box, layout.marker.box};
  if (!layout.intensityTitleUpright) boxes.push_back(layout.intensityTitle.box);
  for (const auto* texts : {&layout.massTicks, &layout.peakLabels})
    for (const PlotLayout::Text& text : *texts) boxes.push_back(text.box);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      if (!boxes[i].isEmpty() && !boxes[j].isEmpty() && boxes[i].intersects(boxes[j])) return false;
  return true;
}

// No label but the largest peak's crosses another peak's stick.
bool NoLabelCrossesAStick(const IsotopePlot& plot, const PlotLayout& layout) {
  const QRectF& area = layout.area;
  const auto& peaks = plot.peaks();
  const std::size_t largest = std::size_t(
      std::max_element(peaks.begin(), peaks.end(), [](auto& a, auto& b) { return a.intensity < b.intensity; }) -
      peaks.begin());
  for (std::size_t l = 0; l < layout.labelled.size(); ++l) {
    if (layout.labelled[l] == largest) continue;
    const QRectF& box = layout.peakLabels[l].box;
    for (std::size_t j = 0; j < peaks.size(); ++j) {
      if (j == layout.labelled[l]) continue;
      const double x = area.left() + (peaks[j].mass - plot.viewLow()) / (plot.viewHigh() - plot.viewLow()) * area.width();
      if (x >= box.left() && x <= box.right() && area.bottom() - peaks[j].intensity / layout.top * area.height() < box.bottom())
        return false;
    }
  }
  return true;
}

}  // namespace

class IsotopePlotTest : public QObject {
  Q_OBJECT

 private slots:
  // Round masses where they lie, not the outer peaks' masses at the ends
  // (one that would run into the axis's title left out); the intensity
  // from 0 to 100 %.
  void theScaleHasRoundTicksWhereTheyBelong_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("masses");
    QTest::addColumn<QStringList>("intensities");
    QTest::newRow("the page at the form's size") << QSize(187, 70) << QStringList{"180", "181", "182"}
                                                 << QStringList{"0", "50", "100"};
    QTest::newRow("enlarged") << QSize(540, 320) << QStringList{"179.5", "180.0", "180.5", "181.0", "181.5", "182.0"}
                              << QStringList{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"};
  }
  void theScaleHasRoundTicksWhereTheyBelong() {
    QFETCH(QSize, size);
    QFETCH(QStringList, masses);
    QFETCH(QStringList, intensities);
    IsotopePlot plot;
    plot.resize(size);
    plot.SetPeaks(kGlucose);
    const PlotLayout layout = plot.Layout();
    QCOMPARE(Texts(layout.massTicks), masses);
    QCOMPARE(Texts(layout.intensityTicks), intensities);
    QCOMPARE(layout.massTitle.text, QStringLiteral("m/z"));
    QCOMPARE(layout.intensityTitle.text, QStringLiteral("相対強度 (%)"));
    // Each mass label centred under its value's place on the axis, worked
    // out from the range shown; each intensity label level with its value.
    const QRectF& area = layout.area;
    for (const PlotLayout::Text& tick : layout.massTicks) {
      const double x = area.left() + (tick.value - plot.viewLow()) / (plot.viewHigh() - plot.viewLow()) * area.width();
      QVERIFY2(std::abs(tick.box.center().x() - x) < 0.5, qPrintable(tick.text));
      QVERIFY(QRectF(plot.rect()).contains(tick.box));
    }
    for (const PlotLayout::Text& tick : layout.intensityTicks)
      QVERIFY(std::abs(tick.box.center().y() - (area.bottom() - tick.value / layout.top * area.height())) < 0.5);
    QVERIFY(NothingOverlaps(layout));
  }

  // The largest peaks get their masses where the labels leave each other
  // room: at the page's size the largest, enlarged the five largest, the
  // two largest side by side; never one label over another, nor one but the
  // largest's across another peak's stick.
  void labelsTheLargestPeaksWithoutOverlap() {
    IsotopePlot plot;
    plot.SetPeaks(kInsulin);
    plot.resize(187, 70);
    PlotLayout layout = plot.Layout();
    QVERIFY(!layout.labelled.empty());
    QVERIFY(std::find(layout.labelled.begin(), layout.labelled.end(), 3) != layout.labelled.end());
    QVERIFY(NothingOverlaps(layout));
    QVERIFY(NoLabelCrossesAStick(plot, layout));
    plot.resize(540, 320);
    layout = plot.Layout();
    QCOMPARE(layout.labelled, (std::vector<std::size_t>{2, 3, 4, 5, 6}));  // the five largest
    QCOMPARE(layout.peakLabels[1].text, QStringLiteral("5806.65"));
    QVERIFY(NothingOverlaps(layout));
    QVERIFY(NoLabelCrossesAStick(plot, layout));
  }

  // M is marked where it lies in the range shown, and said to lie beyond
  // it where it does not, also to assistive technology.
  void marksTheMonoisotopicMassOrSaysWhereItIs() {
    IsotopePlot plot;
    plot.resize(540, 320);
    plot.SetPeaks(kGlucose);
    plot.SetMonoisotopic(180.0634);
    PlotLayout layout = plot.Layout();
    QVERIFY(layout.markerX);
    QCOMPARE(layout.marker.text, QStringLiteral("M"));
    QVERIFY(NothingOverlaps(layout));
    // A protein's pattern starts above its monoisotopic mass.
    plot.SetPeaks({kInsulin.begin() + 1, kInsulin.end()});
    plot.SetMonoisotopic(5803.6377 - 1);
    layout = plot.Layout();
    QVERIFY(!layout.markerX);
    QCOMPARE(layout.marker.text, QStringLiteral("← M は範囲外"));
    QVERIFY(plot.accessibleDescription().contains(QStringLiteral("M 5802.6377 は範囲外")));
    QVERIFY(NothingOverlaps(layout));
  }

  // Zoomed, the intensity axis runs up to the largest peak in view, so that
  // a small cluster fills the plot and is labelled; the whole again, to 100.
  void zoomedTheAxisRunsToTheLargestInView() {
    IsotopePlot plot;
    plot.resize(540, 320);
    plot.SetPeaks(kGlucose);
    plot.ZoomTo(180.8, 181.3);
    PlotLayout layout = plot.Layout();
    QCOMPARE(layout.top, 6.65);
    QCOMPARE(layout.intensityTicks.front().value, 0.0);
    QVERIFY(layout.intensityTicks.back().value <= 6.65 && layout.intensityTicks.back().value >= 5);
    QCOMPARE(layout.labelled, std::vector<std::size_t>{1});
    QVERIFY(NothingOverlaps(layout));
    plot.ShowWhole();
    QCOMPARE(plot.Layout().top, 100.0);
    QCOMPARE(plot.Layout().intensityTicks.back().text, QStringLiteral("100"));
  }

  void zoomsIntoAClusterByKeyboard() {
    IsotopePlot plot;
    plot.resize(540, 320);
    plot.SetPeaks(kInsulin);
    const double whole = plot.viewHigh() - plot.viewLow();
    QCOMPARE(plot.currentPeak(), std::size_t(3));  // the largest first
    QTest::keyClick(&plot, Qt::Key_Right);
    QCOMPARE(plot.currentPeak(), std::size_t(4));
    QTest::keyClick(&plot, Qt::Key_Plus);
    QTest::keyClick(&plot, Qt::Key_Plus);
    QVERIFY(std::abs((plot.viewHigh() - plot.viewLow()) - whole / 4) < 1e-9);
    QVERIFY(plot.viewLow() < kInsulin[4].mass && kInsulin[4].mass < plot.viewHigh());
    // The chosen peak leaves the range: the range follows it.
    for (int i = 0; i < 4; ++i) QTest::keyClick(&plot, Qt::Key_Right);
    QCOMPARE(plot.currentPeak(), std::size_t(8));
    QVERIFY(plot.viewLow() < kInsulin[8].mass && kInsulin[8].mass < plot.viewHigh());
    QTest::keyClick(&plot, Qt::Key_Minus);
    QVERIFY(std::abs((plot.viewHigh() - plot.viewLow()) - whole / 2) < 1e-9);
    QTest::keyClick(&plot, Qt::Key_0);
    QVERIFY(std::abs((plot.viewHigh() - plot.viewLow()) - whole) < 1e-9);
  }

  void zoomsIntoAClusterByMouse() {
    IsotopePlot plot;
    plot.resize(540, 320);
    plot.SetPeaks(kInsulin);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    const QRectF area = plot.Layout().area;
    const auto xOf = [&](double mass) {
      return int(std::lround(area.left() + (mass - plot.viewLow()) / (plot.viewHigh() - plot.viewLow()) * area.width()));
    };
    const int y = int(area.center().y());
    // A drag across the two largest peaks shows those two.
    QTest::mousePress(&plot, Qt::LeftButton, {}, QPoint(xOf(5806.2), y));
    QTest::mouseMove(&plot, QPoint(xOf(5808.1), y));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, QPoint(xOf(5808.1), y));
    QVERIFY2(std::abs(plot.viewLow() - 5806.2) < 0.05 && std::abs(plot.viewHigh() - 5808.1) < 0.05,
             qPrintable(QStringLiteral("%1 – %2").arg(plot.viewLow()).arg(plot.viewHigh())));
    QVERIFY(plot.accessibleDescription().contains(QStringLiteral("ピーク 2 本")));
    // The wheel zooms about the pointer: the mass under it stays there.
    const double under = 5807.6486;
    const QPoint at(xOf(under), y);
    const double span = plot.viewHigh() - plot.viewLow();
    QWheelEvent wheel(at, plot.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    QVERIFY(std::abs((plot.viewHigh() - plot.viewLow()) - span / 1.25) < 1e-9);
    QVERIFY(std::abs(xOf(under) - at.x()) <= 1);
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, at);
    QCOMPARE(plot.viewLow(), kInsulin.front().mass - 0.6);
  }

  // Text, sticks and marker stand out from the base by at least 4.5:1 in a
  // light and a dark palette, also where the theme's highlight does not.
  void coloursReadInLightAndDarkPalettes_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light, the style's own") << QApplication::style()->standardPalette();
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
    dark.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::LinkVisited, QColor(0x80, 0x30, 0x80));
    QTest::newRow("dark") << dark;
    QPalette pale = QApplication::style()->standardPalette();
    pale.setColor(QPalette::Highlight, QColor(0xa3, 0xa3, 0xa3));
    pale.setColor(QPalette::Text, QColor(0xb0, 0xb0, 0xb0));
    QTest::newRow("a theme of pale text and highlight") << pale;
  }
  void coloursReadInLightAndDarkPalettes() {
    QFETCH(QPalette, palette);
    const PlotColors colors = PlotColorsFor(palette);
    QCOMPARE(colors.background, palette.color(QPalette::Base));
    for (const QColor& color : {colors.text, colors.sticks, colors.marker})
      QVERIFY2(ContrastRatio(color, colors.background) >= 4.5, qPrintable(color.name()));
  }

  void contrastRatioAsWcagDefinesIt() {
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
    // The axis grey the plot once drew, and the lightest grey that reads.
    QVERIFY(std::abs(ContrastRatio(QColor(0xa3, 0xa3, 0xa3), Qt::white) - 2.52) < 0.01);
    QVERIFY(std::abs(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
  }

  // Heard as a chart named for what it is, its description the range, the
  // chosen peak and every peak shown; it takes focus.
  void isHeardAsAChartOfItsPeaks() {
    IsotopePlot plot;
    plot.resize(540, 320);
    plot.SetPeaks(kGlucose);
    plot.SetMonoisotopic(180.0634);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(&plot);
    QCOMPARE(heard->role(), QAccessible::Chart);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("同位体パターンのグラフ"));
    QCOMPARE(heard->text(QAccessible::Description),
             QStringLiteral("表示範囲 179.4634 – 182.6677。M 180.0634。選択 180.0634 100.00 %。"
                            "ピーク 3 本: 180.0634 100.00 %、181.0668 6.65 %、182.0677 1.22 %"));
    QVERIFY(heard->state().focusable);
    plot.SetPeaks({}, QStringLiteral("小数の数にはパターンがありません"));
    QCOMPARE(heard->text(QAccessible::Description), QStringLiteral("小数の数にはパターンがありません"));
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  IsotopePlotTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "isotope_plot_test.moc"
