// The window's slot: load, show, hide and unload, the window built ahead, and the hooks of the exit,
// open and frame commands.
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

class WindowSlotTest : public QObject {
  Q_OBJECT

 private:
  const fixtures::WindowTestFiles files_;

 private slots:
  // --- the slot: load, show, hide, unload and the hooks ------------------------

  void loadAfterUnloadStartsFromTheInitialState() {
    WindowSlot slot;
    QList<bool> loaded;
    slot.LoadedChanged = [&](bool on) { loaded << on; };
    QVERIFY(!slot.IsLoaded());
    FrmChemical& first = slot.Window();  // any use loads it, hidden
    QVERIFY(slot.IsLoaded());
    QVERIFY(!first.isVisible());
    BindAtoms(first.elementView(), files_.atoms);
    QTest::keyClicks(first.Text1(), QStringLiteral("H2O"));
    QPointer<FrmChemical> old = &first;
    slot.Load();  // loading a loaded window does nothing
    QCOMPARE(&slot.Window(), old.data());

    slot.Unload();
    QVERIFY(!slot.IsLoaded());
    QVERIFY(old && !old->isVisible());
    ProcessDeferredDeletes();
    QVERIFY(!old);

    FrmChemical& second = slot.Window();
    QVERIFY(second.Text1()->text().isEmpty());
    QVERIFY(second.Text2()->text().isEmpty());
    QVERIFY(!second.elementView().IsOpen());
    QVERIFY(second.elementView().DatabaseName.isEmpty());
    QCOMPARE(loaded, (QList<bool>{true, false, true}));
  }

  // A window loaded for a client serves its lookups without making what
  // only a user sees, even after the event loop's turn; shown later, it is
  // the window a user's start shows: every control at its place with its
  // text and font, in the same order, the same menus, the same frame.
  void aWindowLoadedForAClientIsTheSameWindowWhenShown() {
    WindowSlot forClient;
    forClient.Load();
    FrmChemical& served = forClient.Window();
    BindAtoms(served.elementView(), files_.atoms);
    const ElementTable table([&served]() -> DataControl& { return served.elementView(); });
    QCOMPARE(table.AtomicWeightBySymbol(u"Cu"), 63.5);
    QCoreApplication::processEvents();
    QCOMPARE(served.findChild<QLineEdit*>(QStringLiteral("Text1")), nullptr);
    QVERIFY(served.menuBar()->actions().isEmpty());
    forClient.Show();

    WindowSlot forUser;
    forUser.Show();
    FrmChemical& user = forUser.Window();
    QCOMPARE(served.geometry(), user.geometry());
    QCOMPARE(served.windowState(), user.windowState());
    QCOMPARE(served.font(), user.font());
    auto names = [](const QObject* parent) {
      QStringList list;
      for (const QObject* child : parent->children()) list << child->objectName();
      return list;
    };
    QCOMPARE(names(served.centralWidget()), names(user.centralWidget()));
    for (const QWidget* control : user.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const auto* twin = served.centralWidget()->findChild<QWidget*>(control->objectName());
      QVERIFY2(twin, qPrintable(control->objectName()));
      QCOMPARE(twin->geometry(), control->geometry());
      QCOMPARE(twin->font(), control->font());
      QCOMPARE(twin->isVisibleTo(&served), control->isVisibleTo(&user));
      if (const auto* label = qobject_cast<const QLabel*>(control))
        QCOMPARE(qobject_cast<const QLabel*>(twin)->text(), label->text());
    }
    QCOMPARE(served.Label1()->text(), QStringLiteral("Chemical Formula:"));
    QCOMPARE(served.focusWidget(), served.Text1());
    QCOMPARE(names(served.menuBar()), names(user.menuBar()));
    for (const QAction* entry : user.menuBar()->actions()) {
      QMenu* menu = entry->menu();
      auto* twin = served.menuBar()->findChild<QMenu*>(menu->objectName(), Qt::FindDirectChildrenOnly);
      QVERIFY2(twin, qPrintable(menu->objectName()));
      for (QMenu* opened : {menu, twin}) {  // each takes its width as it opens
        opened->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        opened->hide();
      }
      QCOMPARE(twin->font(), menu->font());
      QCOMPARE(twin->minimumWidth(), menu->minimumWidth());
      QCOMPARE(names(twin), names(menu));
      QCOMPARE(twin->title(), menu->title());
    }
    // And it weighs what it is given.
    QTest::keyClicks(served.Text1(), QStringLiteral("CuCl"));
    QCOMPARE(served.Text2()->text(), QStringLiteral("99"));
  }

  // A window built ahead while another is loaded and used is, once loaded,
  // a fresh one: empty texts, nothing bound, the focus in Text1, and its
  // first show minimized.
  void aWindowBuiltAheadLoadsInTheInitialState() {
    WindowSlot slot;
    slot.Show();
    FrmChemical& used = slot.Window();
    slot.BuildAhead();
    QCOMPARE(&slot.Window(), &used);  // building ahead loads nothing
    BindAtoms(used.elementView(), files_.atoms);
    QTest::keyClicks(used.Text1(), QStringLiteral("H2O"));
    slot.Window().showNormal();
    slot.Unload();
    ProcessDeferredDeletes();

    FrmChemical& next = slot.Window();
    QVERIFY(!next.isVisible());
    QVERIFY(next.Text1()->text().isEmpty());
    QVERIFY(next.Text2()->text().isEmpty());
    QVERIFY(!next.elementView().IsOpen());
    QVERIFY(next.elementView().DatabaseName.isEmpty());
    QCOMPARE(next.focusWidget(), next.Text1());
    slot.Show();
    QVERIFY(next.windowState() & Qt::WindowMinimized);
  }

  void showAfterHideKeepsTheWindowLoaded() {
    WindowSlot slot;
    slot.Hide();
    QVERIFY(slot.IsLoaded());
    QVERIFY(!slot.Window().isVisible());
    slot.Show();
    QVERIFY(slot.Window().isVisible());
    QVERIFY(slot.Window().windowState() & Qt::WindowMinimized);
    slot.Hide();
    QVERIFY(slot.IsLoaded());
    QVERIFY(!slot.Window().isVisible());
  }

  void exitEntryRunsOnlyTheExitHook_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the entry") << false;
    QTest::newRow("Ctrl+Q in Text1") << true;
  }
  void exitEntryRunsOnlyTheExitHook() {
    QFETCH(bool, byKey);
    WindowSlot slot;
    int exits = 0, frameCloses = 0, opens = 0;
    // The server's exit unloads the window from inside the menu's handler.
    slot.ExitCommand = [&] {
      ++exits;
      slot.Unload();
    };
    slot.ClosedByFrame = [&] { ++frameCloses; };
    slot.OpenCommand = [&] { ++opens; };
    slot.Show();
    QPointer<FrmChemical> window = &slot.Window();
    if (byKey) {
      window->showNormal();
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window));
      QTest::keyClick(window->Text1(), Qt::Key_Q, Qt::ControlModifier);
      QVERIFY2(!window || window->Text1()->text().isEmpty(), "the key was typed into Text1");
    } else {
      window->findChild<QAction*>(QStringLiteral("mnuFileExitItem"))->trigger();
    }
    QCOMPARE(exits, 1);
    QCOMPARE(frameCloses, 0);
    QCOMPARE(opens, 0);
    QVERIFY(!slot.IsLoaded());
    ProcessDeferredDeletes();
    QVERIFY(!window);
  }

  void openEntryRunsOnlyTheOpenHook_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the entry") << false;
    QTest::newRow("Ctrl+O in Text1") << true;
  }
  void openEntryRunsOnlyTheOpenHook() {
    QFETCH(bool, byKey);
    WindowSlot slot;
    int exits = 0, opens = 0;
    slot.ExitCommand = [&] { ++exits; };
    slot.OpenCommand = [&] { ++opens; };
    slot.Show();
    FrmChemical& window = slot.Window();
    if (byKey) {
      window.showNormal();
      window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      QTest::keyClick(window.Text1(), Qt::Key_O, Qt::ControlModifier);
      QVERIFY2(window.Text1()->text().isEmpty(), "the key was typed into Text1");
    } else {
      window.findChild<QAction*>(QStringLiteral("mnuFileOpenItem"))->trigger();
    }
    QCOMPARE(opens, 1);
    QCOMPARE(exits, 0);
    QVERIFY(slot.IsLoaded());
  }

  void exitEntryAloneLeavesTheWindowLoaded() {
    WindowSlot slot;
    slot.Show();
    slot.Window().findChild<QAction*>(QStringLiteral("mnuFileExitItem"))->trigger();
    QVERIFY(slot.IsLoaded());
    QVERIFY(slot.Window().isVisible());
  }

  void closingByTheFrameUnloadsAndTellsTheServer() {
    WindowSlot slot;
    int exits = 0, frameCloses = 0;
    bool loadedWhenTold = true;
    slot.ExitCommand = [&] { ++exits; };
    slot.ClosedByFrame = [&] {
      ++frameCloses;
      loadedWhenTold = slot.IsLoaded();
    };
    slot.Show();
    QPointer<FrmChemical> window = &slot.Window();
    QVERIFY(window->close());
    QCOMPARE(frameCloses, 1);
    QCOMPARE(exits, 0);
    QVERIFY(!loadedWhenTold);
    QVERIFY(!slot.IsLoaded());
    ProcessDeferredDeletes();
    QVERIFY(!window);
  }
};

QTEST_MAIN(WindowSlotTest)
#include "window_slot_test.moc"
