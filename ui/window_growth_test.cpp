// The window at its form's size and made larger by the user: at the form's
// size every control stands at its twips; larger, the boxes widen and the
// details take the rest of the room, and nothing of the size is kept.
#include "ui/frm_chemical.h"

#include "elements/testing/atoms_file.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/data/data_control.h"
#include "platform/forms/twips.h"
#include "ui/data_navigator.h"
#include "ui/formula_details_area.h"
#include "ui/isotope_page.h"
#include "ui/isotope_plot.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorin;

namespace {

// Insulin, which Text1 cuts at the form's size.
const QString kInsulin = QStringLiteral("C257H383N65O77S6");
// The form's client area at 96 DPI, and the size a user drags it to.
const QSize kForm(452, 275);
const QSize kEnlarged(800, 520);

// Whether a single-line box shows all of its text: the text's advance
// within the box less its frame and the margins around the text.
bool ShowsWhole(const QLineEdit* box) {
  return box->fontMetrics().horizontalAdvance(box->text()) <= box->contentsRect().width() - 4;
}

}  // namespace

class WindowGrowthTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString atomsPath_;

  // A window showing every control: a hydrate typed with characters the
  // note names, so that the counted formula, the table, the uncertainty
  // and the note are all there.
  void Open(FrmChemical& window, const QString& formula) {
    fixtures::BindAtoms(window.elementView(), atomsPath_);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Text1()->setText(formula);
  }

  static QWidget* Control(FrmChemical& window, const QString& name) {
    return window.centralWidget()->findChild<QWidget*>(name);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    atomsPath_ = dir_.filePath(QStringLiteral("atoms.mdb"));
    jet4::WriteDatabase(atomsPath_, {fixtures::OrdinaryAtoms()});
  }

  // Every control of the window and of its details, in twips; the notes'
  // heights follow what they say, so their left, top and width are checked.
  void atTheFormsSizeEveryControlStandsAtItsTwips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("wholeHeight");
    QTest::newRow("Label1") << "Label1" << QRect(240, 360, 1815, 255) << true;
    QTest::newRow("Text1") << "Text1" << QRect(2040, 360, 1815, 375) << true;
    QTest::newRow("Label2") << "Label2" << QRect(240, 840, 1455, 255) << true;
    QTest::newRow("Text2") << "Text2" << QRect(2040, 840, 1815, 375) << true;
    QTest::newRow("Label5, the counted formula's caption") << "Label5" << QRect(240, 1320, 1815, 255) << true;
    QTest::newRow("Text3, the counted formula") << "Text3" << QRect(2040, 1320, 4620, 375) << true;
    QTest::newRow("dbChemical") << "dbChemical" << QRect(120, 1920, 3135, 375) << true;
    QTest::newRow("the pages") << "tabDetails" << QRect(120, 2415, 3135, 1590) << true;
    QTest::newRow("Label6, the uncertainty") << "Label6" << QRect(3375, 2415, 3285, 1590) << false;
  }
  void atTheFormsSizeEveryControlStandsAtItsTwips() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, wholeHeight);
    FrmChemical window;
    Open(window, QStringLiteral("CuSO₄·5H₂O"));
    QCOMPARE(window.centralWidget()->size(), kForm);
    QWidget* control = Control(window, name);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    const QRect expected = forms::TwipsToPixels(twips, 96.0);
    if (wholeHeight) {
      QCOMPARE(control->geometry(), expected);
    } else {
      QCOMPARE(control->geometry().topLeft(), expected.topLeft());
      QCOMPARE(control->width(), expected.width());
    }
    // Insulin's formula is more than Text1 holds at this size.
    window.Text1()->setText(kInsulin);
    QVERIFY(!ShowsWhole(window.Text1()));
  }

  // Larger: the three boxes widen by the room gained, the pages take the
  // rest of the width and the height, the column keeps its width beside
  // them, and the captions and the bar stay where they were.
  void enlargedTheBoxesAndTheDetailsGrow() {
    FrmChemical window;
    Open(window, kInsulin);
    window.detailsArea().pages()->setCurrentIndex(1);
    const auto place = [&](const char* name) { return Control(window, QLatin1String(name))->geometry(); };
    const QRect label1 = place("Label1"), label2 = place("Label2"), label5 = place("Label5");
    const QRect bar = place("dbChemical"), text1 = place("Text1"), text2 = place("Text2"), text3 = place("Text3");
    const QRect pages = place("tabDetails"), column = place("Label6");
    IsotopePage* page = window.detailsArea().isotopes();
    const QSize plot = page->plot()->size();

    window.resize(window.width() + kEnlarged.width() - kForm.width(), window.height() + kEnlarged.height() - kForm.height());
    QTRY_COMPARE_WITH_TIMEOUT(window.centralWidget()->size(), kEnlarged, 5000);
    const int wider = kEnlarged.width() - kForm.width();
    const int taller = kEnlarged.height() - kForm.height();
    QCOMPARE(place("Label1"), label1);
    QCOMPARE(place("Label2"), label2);
    QCOMPARE(place("Label5"), label5);
    QCOMPARE(place("dbChemical"), bar);
    QCOMPARE(place("Text1"), text1.adjusted(0, 0, wider, 0));
    QCOMPARE(place("Text2"), text2.adjusted(0, 0, wider, 0));
    QCOMPARE(place("Text3"), text3.adjusted(0, 0, wider, 0));
    QCOMPARE(place("tabDetails"), pages.adjusted(0, 0, wider, taller));
    QCOMPARE(place("Label6").topLeft(), column.topLeft() + QPoint(wider, 0));
    QCOMPARE(place("Label6").width(), column.width());
    QVERIFY(ShowsWhole(window.Text1()));
    // The plot fills the page's new room (and the line the mass no longer
    // needs, once it fits beside the ion).
    QCOMPARE(page->plot()->width(), plot.width() + wider);
    QVERIFY(page->plot()->height() >= plot.height() + taller);
    QCOMPARE(page->plot()->geometry().bottom(), page->height() - 1);
  }

  // Every page, whoever added it, fills the room its tab gives it, at the
  // form's size and enlarged: its lowest and its widest control reach its
  // bottom and its right edge.
  void everyPageFillsItsRoom_data() {
    QTest::addColumn<int>("index");
    FrmChemical window;
    for (int i = 0; i < window.detailsArea().pages()->count(); ++i)
      QTest::newRow(qPrintable(window.detailsArea().pages()->tabText(i))) << i;
  }
  void everyPageFillsItsRoom() {
    QFETCH(int, index);
    FrmChemical window;
    Open(window, kInsulin);
    QTabWidget* pages = window.detailsArea().pages();
    pages->setCurrentIndex(index);
    QWidget* page = pages->currentWidget();
    const auto reach = [&] {
      QPoint far(page->width() - 1, page->height() - 1);
      if (qobject_cast<QAbstractScrollArea*>(page)) return far;  // the page is the control, the table
      const QList<QWidget*> controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      far = QPoint(-1, -1);
      for (const QWidget* control : controls)
        if (control->isVisibleTo(page))
          far = QPoint(std::max(far.x(), control->geometry().right()), std::max(far.y(), control->geometry().bottom()));
      return far;
    };
    QTRY_COMPARE_WITH_TIMEOUT(reach(), QPoint(page->width() - 1, page->height() - 1), 5000);
    const QSize before = page->size();
    window.resize(window.width() + kEnlarged.width() - kForm.width(), window.height() + kEnlarged.height() - kForm.height());
    QTRY_COMPARE_WITH_TIMEOUT(window.centralWidget()->size(), kEnlarged, 5000);
    QCOMPARE(page->size(), before + (kEnlarged - kForm));
    QTRY_COMPARE_WITH_TIMEOUT(reach(), QPoint(page->width() - 1, page->height() - 1), 5000);
  }

  // Never smaller than the form; and no size is kept: the next window
  // opens at the form's size, and nothing is written but the path.
  void neitherShrinksNorRemembersItsSize() {
    const QStringList before = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    {
      FrmChemical window;
      Open(window, QStringLiteral("H2O"));
      window.resize(100, 100);
      QTRY_COMPARE_WITH_TIMEOUT(window.centralWidget()->size(), kForm, 5000);
      window.resize(900, 700);
      QTRY_VERIFY_WITH_TIMEOUT(window.centralWidget()->width() > kForm.width(), 5000);
    }
    FrmChemical again;
    Open(again, QStringLiteral("H2O"));
    QCOMPARE(again.centralWidget()->size(), kForm);
    QCOMPARE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  WindowGrowthTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "window_growth_test.moc"
