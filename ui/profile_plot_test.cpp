// The resolving power on the page 同位体 as a user meets it: chosen beside
// the ion, the profile and its centroids drawn, a cluster zoomed into, the
// peaks saved as CSV and the plot as a picture.
#include "ui/profile_plot.h"

#include "elements/testing/atoms_file.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/data/data_control.h"
#include "ui/formula_details_area.h"
#include "ui/frm_chemical.h"
#include "ui/isotope_page.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorin;

class ProfilePlotTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString atomsPath_;

  // The page of a shown window with `formula` typed, at the resolving power
  // the chooser names `power`.
  IsotopePage* Page(FrmChemical& window, const QString& formula, const QString& power) {
    fixtures::BindAtoms(window.elementView(), atomsPath_);
    window.show();
    window.Text1()->setText(formula);
    window.detailsArea().pages()->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    page->resolvingPower()->setCurrentText(power);
    return page;
  }

  static std::vector<IsotopePeak> Between(const std::vector<IsotopePeak>& peaks, double lo, double hi) {
    std::vector<IsotopePeak> in;
    for (const IsotopePeak& p : peaks)
      if (p.mass >= lo && p.mass < hi) in.push_back(p);
    return in;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    atomsPath_ = dir_.filePath(QStringLiteral("atoms.mdb"));
    jet4::WriteDatabase(atomsPath_, {fixtures::OrdinaryAtoms()});
  }

  void offersTheResolvingPowers() {
    FrmChemical window;
    QComboBox* chooser = Page(window, QStringLiteral("C6H12O6"), QStringLiteral("単位"))->resolvingPower();
    QCOMPARE(chooser->accessibleName(), QStringLiteral("分解能"));
    QStringList offered;
    for (int i = 0; i < chooser->count(); ++i) offered << chooser->itemText(i);
    QCOMPARE(offered, QStringList({"単位", "10k", "60k", "120k", "500k", "1M"}));
  }

  // Glucose's M+1: one centroid at 10k, the unit pattern's; 13C, 17O and 2H
  // apart at 1M, each with its profile.
  void mergesOrSplitsByTheResolvingPowerChosen() {
    FrmChemical window;
    IsotopePage* page = Page(window, QStringLiteral("C6H12O6"), QStringLiteral("単位"));
    const std::vector<IsotopePeak> unit = page->profilePlot()->peaks();
    QVERIFY(page->profilePlot()->profile().empty());
    page->resolvingPower()->setCurrentText(QStringLiteral("10k"));
    QCOMPARE(page->profilePlot()->peaks().size(), unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i)
      QVERIFY(std::abs(page->profilePlot()->peaks()[i].intensity - unit[i].intensity) < 0.01);
    QVERIFY(!page->profilePlot()->profile().empty());
    page->resolvingPower()->setCurrentText(QStringLiteral("1M"));
    QCOMPARE(Between(page->profilePlot()->peaks(), 181, 182).size(), std::size_t(3));
  }

  void zoomsIntoAClusterAndOutAgain() {
    FrmChemical window;
    ProfilePlot* plot = Page(window, QStringLiteral("C6H12O6"), QStringLiteral("1M"))->profilePlot();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::size_t all = plot->peaks().size();
    plot->Zoom(181.07);
    QVERIFY(plot->zoomed());
    QCOMPARE(plot->ShownPeaks().size(), std::size_t(3));
    QTest::keyClick(plot, Qt::Key_Escape);
    QVERIFY(!plot->zoomed());
    QCOMPARE(plot->ShownPeaks().size(), all);
    // A click zooms into the cluster under it, the next one out.
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(plot->width() / 10, plot->height() / 2));
    QVERIFY(plot->zoomed());
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(plot->width() / 2, plot->height() / 2));
    QVERIFY(!plot->zoomed());
  }

  // Heard as the stick plot is: a chart, named, whose description lists the
  // centroids in view; Enter zooms into the cluster of the peak the arrows
  // chose, and the description follows.
  void isHeardAsAChartOfTheCentroidsInView() {
    FrmChemical window;
    ProfilePlot* plot = Page(window, QStringLiteral("C6H12O6"), QStringLiteral("1M"))->profilePlot();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(plot->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(plot);
    QVERIFY(heard);
    QCOMPARE(heard->role(), QAccessible::Chart);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("同位体パターンのグラフ"));
    QVERIFY(heard->text(QAccessible::Description)
                .contains(QStringLiteral("ピーク %1 本").arg(plot->peaks().size())));
    QTest::keyClick(plot, Qt::Key_Right);  // from M to the lightest of M+1
    QTest::keyClick(plot, Qt::Key_Return);
    QVERIFY(plot->zoomed());
    const QString description = heard->text(QAccessible::Description);
    QVERIFY2(description.contains(QStringLiteral("ピーク 3 本: ")), qPrintable(description));
    for (const IsotopePeak& c : Between(plot->peaks(), 181, 182))
      QVERIFY2(description.contains(MassText(c.mass, 4)), qPrintable(description));
  }

  void savesThePeaksAsCsv() {
    FrmChemical window;
    ProfilePlot* plot = Page(window, QStringLiteral("H2O"), QStringLiteral("単位"))->profilePlot();
    const QString path = dir_.filePath(QStringLiteral("peaks.csv"));
    QCOMPARE(plot->SavePeaks(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("mass,intensity\n18.010565,100.0000\n20.014810,0.2055\n"));
    const QString refused = QStringLiteral("「%1」に保存できません: ").arg(dir_.path());
    QVERIFY(plot->SavePeaks(dir_.path()).startsWith(refused));
  }

  void savesThePlotAsAPicture() {
    FrmChemical window;
    ProfilePlot* plot = Page(window, QStringLiteral("C6H12O6"), QStringLiteral("1M"))->profilePlot();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString path = dir_.filePath(QStringLiteral("pattern.png"));
    QCOMPARE(plot->SavePicture(path), QString());
    const QImage picture(path);
    QCOMPARE(picture.size(), plot->grab().size());
    const QString refused = QStringLiteral("「%1」に保存できません: ").arg(dir_.path());
    QVERIFY(plot->SavePicture(dir_.path()).startsWith(refused));
  }
};

QTEST_MAIN(ProfilePlotTest)
#include "profile_plot_test.moc"
