#include "platform/forms/twips.h"

#include "platform/forms/font_warm_up.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

using pelorin::forms::PlaceClientArea;
using pelorin::forms::TwipsToPixels;

class TwipsTest : public QObject {
  Q_OBJECT

 private slots:
  // First, before anything of the test has measured text: the toolkit
  // finds fontconfig read by the warm-up, and waiting again returns at once.
  void theToolkitTakesTheWarmedUpFonts() {
    pelorin::forms::WarmUpFonts();
    pelorin::forms::WaitForWarmFonts();
    pelorin::forms::WaitForWarmFonts();
    QVERIFY(!QFontDatabase::families().isEmpty());
    QVERIFY(QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Chemical Formula:")) > 0);
  }

  void convertsWithRounding_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("96 DPI: 15 twips a pixel") << 6780 << 96.0 << 452;
    QTest::newRow("96 DPI: 4125 high") << 4125 << 96.0 << 275;
    QTest::newRow("96 DPI: 255 rounds up from 17") << 255 << 96.0 << 17;
    QTest::newRow("96 DPI: 7 twips round down to 0") << 7 << 96.0 << 0;
    QTest::newRow("96 DPI: 8 twips round up to 1") << 8 << 96.0 << 1;
    QTest::newRow("120 DPI: 12 twips a pixel") << 1815 << 120.0 << 151;
    QTest::newRow("144 DPI: 10 twips a pixel") << 1815 << 144.0 << 182;
    QTest::newRow("negative place") << -150 << 96.0 << -10;
  }
  void convertsWithRounding() {
    QFETCH(int, twips);
    QFETCH(qreal, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips, dpi), pixels);
  }

  void convertsRects() {
    QCOMPARE(TwipsToPixels(QRect(120, 1920, 3135, 375), 96.0), QRect(8, 128, 209, 25));
  }

  // The client area, not the frame and not the menu bar, gets the twips rect.
  void placesTheClientAreaBelowTheMenuBar() {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    auto* client = new QWidget;
    window.setCentralWidget(client);
    PlaceClientArea(&window, client, QRect(1140, 1800, 6780, 4125));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(client->size(), QSize(452, 275));
    QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(76, 120));
    QVERIFY(window.menuBar()->height() > 0);
    QCOMPARE(window.geometry().top(), 120 - window.menuBar()->height());
    // Larger at the user's hand, never smaller than the form.
    window.resize(window.width() + 100, window.height() + 50);
    QTRY_COMPARE_WITH_TIMEOUT(client->size(), QSize(552, 325), 5000);
    window.resize(100, 100);
    QTRY_COMPARE_WITH_TIMEOUT(client->size(), QSize(452, 275), 5000);
  }

  // On a larger client area only the edges that follow it move.
  void placesControlsOnALargerClientArea_data() {
    QTest::addColumn<int>("following");
    QTest::addColumn<QSize>("extra");
    QTest::addColumn<QRect>("pixels");
    const QRect form(8, 128, 209, 25);
    QTest::newRow("no extra room: the form's place") << int(Qt::RightEdge | Qt::BottomEdge) << QSize() << form;
    QTest::newRow("nothing follows") << 0 << QSize(100, 40) << form;
    QTest::newRow("widens") << int(Qt::RightEdge) << QSize(100, 40) << QRect(8, 128, 309, 25);
    QTest::newRow("moves across") << int(Qt::LeftEdge | Qt::RightEdge) << QSize(100, 40) << QRect(108, 128, 209, 25);
    QTest::newRow("takes the rest") << int(Qt::RightEdge | Qt::BottomEdge) << QSize(100, 40)
                                    << QRect(8, 128, 309, 65);
  }
  void placesControlsOnALargerClientArea() {
    QFETCH(int, following);
    QFETCH(QSize, extra);
    QFETCH(QRect, pixels);
    QWidget control;
    pelorin::forms::PlaceControl(&control, QRect(120, 1920, 3135, 375), extra.isValid() ? extra : QSize(0, 0),
                                 Qt::Edges(following));
    QCOMPARE(control.geometry(), pixels);
  }

};

QTEST_MAIN(TwipsTest)
#include "twips_test.moc"
