// The window's two fonts at the desktop fonts people use: captions fitted to their places, boxes that
// keep the digits readable, every text whole.
#include "ui/frm_chemical.h"

#include "platform/core/error.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"
#include "platform/dialogs/common_dialog.h"
#include "platform/forms/twips.h"
#include "ui/composition_table.h"
#include "ui/data_navigator.h"
#include "ui/formula_details_area.h"
#include "ui/isotope_page.h"
#include "ui/window_fonts.h"
#include "ui/window_slot.h"

#include "platform/dialogs/testing/dialog_user.h"
#include "elements/testing/atoms_file.h"
#include "ui/testing/window_test_files.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <QStyle>
#include <QToolButton>

using namespace pelorin;
using fixtures::BindAtoms;
using fixtures::ProcessDeferredDeletes;
using fixtures::Type;

class WindowFontsTest : public QObject {
  Q_OBJECT

 private:
  const fixtures::WindowTestFiles files_;

 private slots:
  void windowFontsFitCaptionsAndKeepTheBoxesReadable_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("pointSize");
    QTest::newRow("small enough already") << QString() << 7.0;
    QTest::newRow("the default") << QString() << 0.0;
    QTest::newRow("a large desktop font") << QString() << 14.0;
    QTest::newRow("needs shrinking") << QString() << 24.0;
    // A Japanese face whose Latin letters have one width, O and 0 one oval,
    // and whose point hinting puts a pixel below the baseline at 8.5 points:
    // its proportional twin serves.
    QTest::newRow("IPAGothic at 8.5 points") << "IPAGothic" << 8.5;
  }
  void windowFontsFitCaptionsAndKeepTheBoxesReadable() {
    QFETCH(QString, family);
    QFETCH(qreal, pointSize);
    const QFont original = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
    QFont start = original;
    if (!family.isEmpty()) {
      if (!QFontDatabase::hasFamily(family)) QSKIP("the face is not installed");
      start.setFamily(family);
    }
    if (pointSize > 0) start.setPointSizeF(pointSize);
    QApplication::setFont(start);
    const QFont expected = QApplication::font();
    QList<QFont> fonts;
    for (int load = 0; load < 2; ++load) {
      FrmChemical window;
      const QFont font = window.Label1()->font();
      QCOMPARE(window.dbChemical()->font(), font);
      auto fits = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const QLabel* label : {window.Label1(), window.Label2()})
          if (metrics.horizontalAdvance(label->text()) > label->width() || metrics.height() > label->height())
            return false;
        return true;
      };
      QCOMPARE(window.Label2()->font(), font);
      QVERIFY(fits(font));
      if (font.pointSizeF() < expected.pointSizeF()) {
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() + 0.5);
        // The bar's caption may be what holds the captions back.
        const auto* caption = window.dbChemical()->findChild<QLabel*>(QStringLiteral("caption"));
        QVERIFY(!fits(larger) || QFontMetrics(larger).horizontalAdvance(caption->text()) >
                                     caption->contentsRect().width() - 2 * caption->margin());
      } else {
        QCOMPARE(font.pointSizeF(), expected.pointSizeF());
      }
      const QFont box = window.Text2()->font();
      QCOMPARE(window.Text1()->font(), box);
      QCOMPARE(QFontInfo(box).family(), QFontInfo(font).family());
      const int lineRoom = window.Text2()->height() - 6;
      QVERIFY2(QFontMetrics(box).height() <= lineRoom, qPrintable(box.toString()));
      if (QFontMetrics(expected).height() <= lineRoom) {
        QVERIFY2(box.pointSizeF() >= expected.pointSizeF(), "the result's font is smaller than the desktop's");
        QVERIFY2(DigitsReadClearly(box), qPrintable(box.toString()));
      } else {
        QFont larger = box;
        larger.setPointSizeF(box.pointSizeF() + 0.5);
        QVERIFY2(QFontMetrics(larger).height() > lineRoom, "the boxes' font could be larger");
      }
      if (!family.isEmpty()) QVERIFY2(QFontInfo(box).family() != QFontInfo(start).family(), "kept IPAGothic");
      fonts << font << box;
    }
    QCOMPARE(fonts.mid(2), fonts.mid(0, 2));
  }

  // Every text the window shows fits its place, at the desktop fonts people
  // use: the captions, the bar's caption, the boxes' line, every row of the
  // composition table that is shown, the uncertainty and the note on
  // skipped characters, the tabs of its pages, and on the page 同位体 the
  // widest ion and a protein's m/z.
  void everyTextFitsAtDesktopFonts_data() {
    QTest::addColumn<qreal>("pointSize");
    for (const qreal size : {9.0, 10.5, 12.0, 14.0}) QTest::newRow(qPrintable(QString::number(size))) << size;
  }
  void everyTextFitsAtDesktopFonts() {
    QFETCH(qreal, pointSize);
    const QFont original = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
    QFont desktop = original;
    desktop.setPointSizeF(pointSize);
    QApplication::setFont(desktop);
    FrmChemical window;
    BindAtoms(window.elementView(), files_.atoms);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Four elements, as a hydrate has, and characters the note names.
    Type(window.Text1(), u"CuSO4・5H2O (Ｈ２Ｏ)"_qs);

    auto* caption = window.dbChemical()->findChild<QLabel*>(QStringLiteral("caption"));
    const QRect captionRoom = caption->contentsRect().marginsRemoved(QMargins(caption->margin(), caption->margin(),
                                                                              caption->margin(), caption->margin()));
    QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= captionRoom.width(), "the bar's caption is cut");
    QVERIFY2(caption->fontMetrics().height() <= captionRoom.height(), "the bar's caption is cut below");
    for (const QLabel* label : {window.Label1(), window.Label2(), window.detailsArea().countedCaption()})
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width() &&
                   label->fontMetrics().height() <= label->height(),
               qPrintable(label->objectName()));

    auto* table = window.detailsArea().table();
    QVERIFY(table->isVisible());
    QCOMPARE(table->rowCount(), 4);
    const QRect viewport = table->viewport()->rect();
    int whole = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
      const QRect row = table->visualRect(table->model()->index(r, 0));
      if (!row.intersects(viewport)) continue;
      QVERIFY2(viewport.contains(row), qPrintable(QStringLiteral("row %1 is cut").arg(r + 1)));
      QVERIFY(table->fontMetrics().height() <= row.height());
      ++whole;
    }
    QVERIFY2(whole >= 4, qPrintable(QStringLiteral("only %1 of a hydrate's 4 elements shown").arg(whole)));

    for (QLabel* note : {window.detailsArea().uncertainty(), window.detailsArea().hint()}) {
      QVERIFY2(note->isVisible(), qPrintable(note->objectName()));
      QVERIFY2(note->heightForWidth(note->width()) <= note->height(), qPrintable(note->text()));
    }

    const QTabBar* tabs = window.detailsArea().pages()->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
      QVERIFY2(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) <= tabs->tabRect(i).height(),
               qPrintable(tabs->tabText(i)));
    // Every tab within the pages' height, the last one too.
    QVERIFY2(tabs->tabRect(tabs->count() - 1).bottom() < window.detailsArea().pages()->height(),
             qPrintable(tabs->tabText(tabs->count() - 1)));
    window.detailsArea().pages()->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    page->ion()->setCurrentText(u"[M+NH4]+"_qs);
    window.Text1()->setText(u"C257H383N65O77S6"_qs);
    QVERIFY2(page->ion()->sizeHint().width() <= page->ion()->width(), "the ion is cut");
    QVERIFY2(page->resolvingPower()->sizeHint().width() <= page->resolvingPower()->width(),
             "the resolving power is cut");
    QVERIFY2(page->mass()->fontMetrics().horizontalAdvance(page->mass()->text()) <= page->mass()->width(),
             qPrintable(page->mass()->text()));
  }

  // The measure of the test above, on its own, with the faces set-up installs.
  void digitsAreMeasuredAsDrawn_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("clear");
    QTest::newRow("IPAGothic 8.5: point below the baseline, O as 0") << "IPAGothic" << 8.5 << false;
    QTest::newRow("IPAGothic 9: O as 0") << "IPAGothic" << 9.0 << false;
    QTest::newRow("IPAPGothic 8.5") << "IPAPGothic" << 8.5 << true;
    QTest::newRow("IPAPGothic 9") << "IPAPGothic" << 9.0 << true;
    QTest::newRow("DejaVu Sans 9") << "DejaVu Sans" << 9.0 << true;
  }
  void digitsAreMeasuredAsDrawn() {
    QFETCH(QString, family);
    QFETCH(qreal, pointSize);
    QFETCH(bool, clear);
    QFont font(family);
    font.setPointSizeF(pointSize);
    if (!QFontDatabase::hasFamily(family)) QSKIP("the face is not installed");
    QCOMPARE(DigitsReadClearly(font), clear);
  }

};

QTEST_MAIN(WindowFontsTest)
#include "window_fonts_test.moc"
