// Live recalculation: every change of Text1 weighs again, and a weight that cannot be worked out is
// said in the window, never thrown.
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

class LiveWeighingTest : public QObject {
  Q_OBJECT

 private:
  const fixtures::WindowTestFiles files_;

 private slots:
  // --- live recalculation ----------------------------------------------------

  void typingWeighsTheFormula_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("weight");
    QTest::newRow("water") << "H2O" << "18";
    QTest::newRow("hydrate with ･") << "CuSO4･5H2O" << "249.5";
    QTest::newRow("hydrate with +") << "CuSO4+5H2O" << "249.5";
    QTest::newRow("square brackets") << "[Co(NH3)6]Cl3" << "267.5";
    QTest::newRow("braces") << "{Co(NH3)6}Cl3" << "267.5";
    QTest::newRow("round brackets") << "(Co(NH3)6)Cl3" << "267.5";
    QTest::newRow("unknown characters skipped") << "?" << "0";
  }
  void typingWeighsTheFormula() {
    QFETCH(QString, typed);
    QFETCH(QString, weight);
    FrmChemical window;
    BindAtoms(window.elementView(), files_.atoms);
    Type(window.Text1(), typed);
    QCOMPARE(window.Text1()->text(), typed);  // brackets as typed
    QCOMPARE(window.Text2()->text(), weight);
    QVERIFY(window.Text2()->toolTip().isEmpty());
  }

  void everyCharacterWeighsAgain() {
    FrmChemical window;
    BindAtoms(window.elementView(), files_.atoms);
    QStringList seen;
    connect(window.Text2(), &QLineEdit::textChanged, this, [&](const QString& t) { seen << t; });
    QTest::keyClicks(window.Text1(), QStringLiteral("H2O"));
    QCOMPARE(seen, (QStringList{"1", "2", "18"}));
    QTest::keyClick(window.Text1(), Qt::Key_Backspace);
    QCOMPARE(window.Text2()->text(), QStringLiteral("2"));
    window.Text1()->selectAll();
    QTest::keyClick(window.Text1(), Qt::Key_Delete);
    QCOMPARE(window.Text2()->text(), QStringLiteral("0"));
  }

  void textTypedIntoText2StaysUntilText1Changes() {
    FrmChemical window;
    BindAtoms(window.elementView(), files_.atoms);
    QTest::keyClicks(window.Text1(), QStringLiteral("H2"));
    QTest::keyClicks(window.Text2(), QStringLiteral("abc"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("2abc"));
    QCOMPARE(window.Text1()->text(), QStringLiteral("H2"));
    QTest::keyClicks(window.Text1(), QStringLiteral("O"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("18"));
  }

  void theNavigationBarChangesNoWeight() {
    FrmChemical window;
    BindAtoms(window.elementView(), files_.atoms);
    Type(window.Text1(), QStringLiteral("CuSO4･5H2O"));
    for (const char* name : {"last", "previous", "first", "next", "next"}) {
      window.dbChemical()->findChild<QToolButton*>(QString::fromLatin1(name))->click();
      QTest::keyClick(window.Text1(), Qt::Key_Backspace);
      QTest::keyClicks(window.Text1(), QStringLiteral("O"));
      QCOMPARE(window.Text2()->text(), QStringLiteral("249.5"));
    }
    QCOMPARE(window.elementView().AbsolutePosition() >= 0, true);
  }

  void navigationButtonsDoNothingWhenUnbound() {
    FrmChemical window;
    for (auto* button : window.dbChemical()->findChildren<QToolButton*>()) button->click();
    QVERIFY(!window.elementView().IsOpen());
    QVERIFY(window.Text2()->text().isEmpty());
  }

  // --- when no weight can be worked out ---------------------------------------

  void aFailedWeightLeavesText2EmptyWithTheReason_data() {
    QTest::addColumn<QString>("file");  // "" for nothing bound
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::newRow("nothing bound") << "" << "H" << int(ErrorCode::NoElementTable);
    QTest::newRow("table without SYMBOL") << "broken" << "H" << int(ErrorCode::Database);
  }
  void aFailedWeightLeavesText2EmptyWithTheReason() {
    QFETCH(QString, file);
    QFETCH(QString, typed);
    QFETCH(int, code);
    FrmChemical window;
    window.showNormal();
    if (!file.isEmpty()) BindAtoms(window.elementView(), files_.noSymbols);
    Type(window.Text1(), typed);
    const QString reason = WeightFailureText(Error(ErrorCode(code), QStringLiteral("x")));
    QVERIFY(window.Text2()->text().isEmpty());
    QCOMPARE(window.Text2()->toolTip(), reason);
    QCOMPARE(window.Text2()->accessibleDescription(), reason);
    auto* label3 = window.findChild<QLabel*>(QStringLiteral("Label3"));
    QVERIFY(label3->isVisible());
    QCOMPARE(label3->text(), reason);
    // The client area keeps its size for the message.
    QCOMPARE(window.centralWidget()->size(), QSize(452, 275));

    // The next change that can be weighed clears it all.
    BindAtoms(window.elementView(), files_.atoms);
    QTest::keyClicks(window.Text1(), QStringLiteral("2"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("2"));
    QVERIFY(window.Text2()->toolTip().isEmpty());
    QVERIFY(window.Text2()->accessibleDescription().isEmpty());
    QVERIFY(!label3->isVisible());
  }

  void overflowIsReportedNotThrown_data() {
    QTest::addColumn<QString>("typed");
    // A subscript of 400 nines lies beyond the range of a double.
    QTest::newRow("a subscript beyond a double") << QStringLiteral("H") + QString(400, QLatin1Char('9'));
    // More characters than a count holds, none of them cut by the box.
    QTest::newRow("a paste of 40,000 characters") << QString(40000, u'H');
  }
  void overflowIsReportedNotThrown() {
    QFETCH(QString, typed);
    FrmChemical window;
    BindAtoms(window.elementView(), files_.atoms);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::clipboard()->setText(typed);
    window.Text1()->setFocus();
    QTest::keyClick(window.Text1(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.Text1()->text().size(), typed.size());
    QVERIFY(window.Text2()->text().isEmpty());
    QCOMPARE(window.Text2()->toolTip(),
             WeightFailureText(Error(ErrorCode::Overflow, QStringLiteral("x"))));
  }

};

QTEST_MAIN(LiveWeighingTest)
#include "live_weighing_test.moc"
