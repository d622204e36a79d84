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
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <QStyle>
#include <QToolButton>

using namespace pelorin;
using fixtures::BindAtoms;
using fixtures::ProcessDeferredDeletes;
using fixtures::Type;

class FrmChemicalTest : public QObject {
  Q_OBJECT

 private:
  const fixtures::WindowTestFiles files_;

 private slots:
  // --- the window's place, size and controls --------------------------------

  void firstShowIsMinimizedAndRestoresToTheClientArea() {
    WindowSlot slot;
    slot.Show();
    FrmChemical& window = slot.Window();
    QVERIFY(window.windowState() & Qt::WindowMinimized);
    window.showNormal();
    window.activateWindow();  // no window manager under a bare X server
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const qreal dpi = forms::LogicalDpi(&window);
    QCOMPARE(dpi, 96.0);
    const QWidget* client = window.centralWidget();
    QCOMPARE(client->size(), QSize(forms::TwipsToPixels(6780, dpi), forms::TwipsToPixels(4125, dpi)));
    QCOMPARE(client->mapToGlobal(QPoint(0, 0)),
             QPoint(forms::TwipsToPixels(1140, dpi), forms::TwipsToPixels(1800, dpi)));
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora"));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.windowIcon().availableSizes().contains(QSize(32, 32)));
    QCOMPARE(QApplication::focusWidget(), window.Text1());
    QVERIFY(window.Text1()->text().isEmpty());
    QVERIFY(window.Text2()->text().isEmpty());
  }

  void controlsStandAtTheirTwips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << "Label1" << QRect(240, 360, 1815, 255) << "Chemical Formula:";
    QTest::newRow("Text1") << "Text1" << QRect(2040, 360, 1815, 375) << "";
    QTest::newRow("Label2") << "Label2" << QRect(240, 840, 1455, 255) << "Molecular Weight:";
    QTest::newRow("Text2") << "Text2" << QRect(2040, 840, 1815, 375) << "";
    QTest::newRow("dbChemical") << "dbChemical" << QRect(120, 1920, 3135, 375) << "ChemicalFormula";
  }
  void controlsStandAtTheirTwips() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    FrmChemical window;
    window.ensurePolished();  // its controls and menus, as at its first show
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), window.centralWidget());
    QCOMPARE(control->geometry(), forms::TwipsToPixels(twips, 96.0));
    if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), text);
      QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());  // not cut off
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) QCOMPARE(box->text(), text);
    if (auto* bar = qobject_cast<DataNavigator*>(control)) {
      QCOMPARE(bar->caption(), text);
      QVERIFY(!bar->control().IsOpen());
      QCOMPARE(bar->control().RecordSource, QStringLiteral("ATOMS"));
      QVERIFY(bar->control().DatabaseName.isEmpty());
      QVERIFY(bar->control().ReadOnly);
    }
  }

  // The fonts are worked out once for each starting font; every later window
  // must still get the fonts it would have got alone, and a change of the
  // application's font must be fitted afresh. The captions get the largest
  // font that fits their places; the text boxes the application's size
  // where its line fits the box, else the largest that fits, and one whose
  // digits read clearly whenever a size that fits the box has them so; both
  // are of one family.
  void tabGoesFromText1ToText2AndBack() {
    FrmChemical window;
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.Text1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Text2());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Text1());
    QCOMPARE(window.Label1()->focusPolicy(), Qt::NoFocus);
    for (auto* button : window.dbChemical()->findChildren<QToolButton*>())
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
  }

  // --- menus -----------------------------------------------------------------

  void menuEntriesHaveTheirCaptionsAndKeys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("accessKey");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("mnuFile") << "mnuFile" << "ﾌｧｲﾙ(&F)" << QKeySequence(Qt::ALT | Qt::Key_F)
                             << QKeySequence();
    QTest::newRow("mnuFileOpenItem") << "mnuFileOpenItem" << "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(&O)..."
                                     << QKeySequence(Qt::ALT | Qt::Key_O) << QKeySequence(Qt::CTRL | Qt::Key_O);
    // Ctrl+Q belongs to the window, not to the entry.
    QTest::newRow("mnuFileExitItem") << "mnuFileExitItem" << "Velmoraの終了(&X)"
                                     << QKeySequence(Qt::ALT | Qt::Key_X) << QKeySequence();
    QTest::newRow("mnuHelp") << "mnuHelp" << "ﾍﾙﾌﾟ(&H)" << QKeySequence(Qt::ALT | Qt::Key_H)
                             << QKeySequence();
    QTest::newRow("mnuHelpIndexItem") << "mnuHelpIndexItem" << "目次(&C)"
                                      << QKeySequence(Qt::ALT | Qt::Key_C) << QKeySequence(Qt::Key_F1);
    QTest::newRow("mnuHelpAboutItem") << "mnuHelpAboutItem" << "ﾊﾞｰｼﾞｮﾝ情報(&A)..."
                                      << QKeySequence(Qt::ALT | Qt::Key_A) << QKeySequence();
  }
  void menuEntriesHaveTheirCaptionsAndKeys() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, accessKey);
    QFETCH(QKeySequence, shortcut);
    FrmChemical window;
    window.ensurePolished();  // its controls and menus, as at its first show
    auto* action = window.findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(QKeySequence::mnemonic(action->text()), accessKey);
    QCOMPARE(action->shortcut(), shortcut);
  }

  void menusHoldTheirEntriesInOrder() {
    FrmChemical window;
    window.ensurePolished();  // its controls and menus, as at its first show
    auto names = [](const QList<QAction*>& actions) {
      QStringList list;
      for (const QAction* a : actions) list << a->objectName();
      return list;
    };
    QCOMPARE(names(window.menuBar()->actions()), (QStringList{"mnuFile", "mnuHelp"}));
    auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    auto* help = window.findChild<QMenu*>(QStringLiteral("mnuHelp"));
    QCOMPARE(names(file->actions()), (QStringList{"mnuFile1", "mnuFileOpenItem", "mnuFileExitItem"}));
    QCOMPARE(names(help->actions()), (QStringList{"mnuHelpIndexItem", "mnuHelp1", "mnuHelpAboutItem"}));
    // Separators: no caption, and nothing to choose.
    QVERIFY(file->actions().at(0)->text().isEmpty());
    QVERIFY(!file->actions().at(0)->isEnabled());
    QVERIFY(help->actions().at(1)->isSeparator());
  }

  // The file menu begins with a separator; Qt would hide one in that place.
  void theLeadingSeparatorOfTheFileMenuIsDrawn() {
    FrmChemical window;
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    file->popup(window.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    const QRect separator = file->actionGeometry(file->actions().at(0));
    const QRect below = file->actionGeometry(file->actions().at(1));
    // Taller than the menu's frame, so the line is not hidden under it.
    QVERIFY(separator.height() > file->style()->pixelMetric(QStyle::PM_MenuPanelWidth) + 2);
    QVERIFY(separator.bottom() < below.top());
    // The line is a widget of its own, in the separator's place.
    const QList<QWidget*> children = file->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(std::any_of(children.begin(), children.end(), [&](const QWidget* w) {
      return w->isVisible() && w->geometry() == separator;
    }));
    // Hovering it and pressing Return chooses nothing.
    int exits = 0;
    connect(&window, &FrmChemical::exitChosen, this, [&] { ++exits; });
    QTest::mouseClick(file, Qt::LeftButton, {}, separator.center());
    QCOMPARE(exits, 0);
    file->hide();
  }

  // A menu takes its width as it opens: at a large desktop font it leaves
  // its widest caption the room the style keeps beside it, as the window
  // shown at once and the one shown after serving a client both do.
  void aMenuOpensWideEnoughForItsCaptions() {
    const QFont saved = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    QFont desktop = saved;
    desktop.setPointSizeF(14);
    QApplication::setFont(desktop);
    FrmChemical window;
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {"mnuFile", "mnuHelp"}) {
      auto* menu = window.findChild<QMenu*>(QString::fromLatin1(name));
      const int qtsOwn = menu->sizeHint().width();
      menu->popup(window.mapToGlobal(QPoint(0, 0)));
      QVERIFY(QTest::qWaitForWindowExposed(menu));
      QVERIFY2(menu->width() >= qtsOwn + 2 * menu->fontMetrics().averageCharWidth(), name);
      menu->hide();
    }
  }

  // The menu bar's extension button, drawn only when the entries do not fit,
  // has the style's own icon, though it is decoded only when asked for.
  void theMenuBarsExtensionButtonHasTheStylesIcon() {
    FrmChemical window;
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* extension = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    QVERIFY(!extension->icon().isNull());
    const QIcon own = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QCOMPARE(extension->icon().availableSizes(), own.availableSizes());
    for (const QSize& size : own.availableSizes())
      QCOMPARE(extension->icon().pixmap(size).toImage(), own.pixmap(size).toImage());
  }

  // --- what assistive technology hears ----------------------------------------

  void assistiveTechnologyHearsCaptionsNotControlNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<int>("role");
    QTest::newRow("the window by its title") << "frmChemical" << "Velmora" << int(QAccessible::Window);
    QTest::newRow("Text1 by its label") << "Text1" << "Chemical Formula:" << int(QAccessible::EditableText);
    QTest::newRow("Text2 by its label") << "Text2" << "Molecular Weight:" << int(QAccessible::EditableText);
    QTest::newRow("Label1 by its caption") << "Label1" << "Chemical Formula:" << int(QAccessible::StaticText);
    QTest::newRow("Label2 by its caption") << "Label2" << "Molecular Weight:" << int(QAccessible::StaticText);
    QTest::newRow("the file menu") << "mnuFile" << "ﾌｧｲﾙ(F)" << int(QAccessible::PopupMenu);
    QTest::newRow("the help menu") << "mnuHelp" << "ﾍﾙﾌﾟ(H)" << int(QAccessible::PopupMenu);
  }
  void assistiveTechnologyHearsCaptionsNotControlNames() {
    QFETCH(QString, name);
    QFETCH(QString, heard);
    QFETCH(int, role);
    FrmChemical window;
    window.ensurePolished();  // its controls and menus, as at its first show
    QWidget* widget = window.objectName() == name ? &window : window.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), heard);
    QCOMPARE(int(face->role()), role);
  }

  // The window starts minimized, and a minimized window is named anew.
  void theMinimizedWindowIsHeardByItsTitle() {
    WindowSlot slot;
    slot.Show();
    QVERIFY(slot.Window().windowState() & Qt::WindowMinimized);
    QCOMPARE(QAccessible::queryAccessibleInterface(&slot.Window())->text(QAccessible::Name),
             QStringLiteral("Velmora"));
  }

  // Each entry as assistive technology lists it: its role, and its caption
  // without the ampersand; a separator is a separator, never a nameless item.
  void menuEntriesAreHeardByTheirCaptions() {
    FrmChemical window;
    window.ensurePolished();  // its controls and menus, as at its first show
    auto entries = [](QAccessibleInterface* face) {
      QStringList list;
      for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        list << (child->role() == QAccessible::Separator ? QStringLiteral("-")
                 : child->role() == QAccessible::MenuItem ? child->text(QAccessible::Name)
                                                           : QStringLiteral("role %1").arg(child->role()));
      }
      return list;
    };
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window.menuBar());
    QCOMPARE(bar->childCount(), 2);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("ﾌｧｲﾙ(F)"));
    QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("ﾍﾙﾌﾟ(H)"));
    auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    auto* help = window.findChild<QMenu*>(QStringLiteral("mnuHelp"));
    QCOMPARE(entries(QAccessible::queryAccessibleInterface(file)),
             (QStringList{"-", "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(O)...", "Velmoraの終了(X)"}));
    QCOMPARE(entries(QAccessible::queryAccessibleInterface(help)),
             (QStringList{"目次(C)", "-", "ﾊﾞｰｼﾞｮﾝ情報(A)..."}));
  }

  // --- commands --------------------------------------------------------------

  void f1RunsTheSameCommandAsTheContentsEntry_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("entry 目次(&C)") << false;
    QTest::newRow("F1 in Text1") << true;
  }
  void f1RunsTheSameCommandAsTheContentsEntry() {
    QFETCH(bool, byKey);
    FrmChemical window;
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (byKey)
      QTest::keyClick(window.Text1(), Qt::Key_F1);
    else
      window.findChild<QAction*>(QStringLiteral("mnuHelpIndexItem"))->trigger();
    QCOMPARE(window.commonDialog().HelpCommand, int16_t{3});
    QCOMPARE(window.commonDialog().HelpFile, QStringLiteral("Chemical.hlp"));
    // The shipped document, in the program's own help window.
    QTextBrowser* viewer = window.commonDialog().helpViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->source().fileName(), QStringLiteral("Chemical.html"));
    // The document credits the data it ships and states the licence.
    const QString help = viewer->toPlainText();
    for (const char* credit : {"CIAAW", "2021", "AME 2020", "NIST", "MIT ライセンス"})
      QVERIFY2(help.contains(QString::fromUtf8(credit)), credit);
    QVERIFY(window.isVisible());
  }

  void aboutBoxHasTwoLinesAndOneOkButton() {
    FrmChemical window;
    window.showNormal();
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*> buttons;
    bool okIsOk = false;
    dialogs::testing::DialogUser user(
        QStringLiteral("the about box"), QMessageBox::staticMetaObject, [&](QDialog* dialog) {
          auto* box = static_cast<QMessageBox*>(dialog);
          text = box->text();
          title = box->windowTitle();
          icon = box->icon();
          buttons = box->buttons();
          okIsOk = box->button(QMessageBox::Ok) != nullptr;
          return dialogs::testing::ClickButton(QDialogButtonBox::Ok, QStringLiteral("OK"))(dialog);
        });
    window.findChild<QAction*>(QStringLiteral("mnuHelpAboutItem"))->trigger();
    QVERIFY2(user.Done(), qPrintable(user.Problem()));
    QCOMPARE(text.split(QStringLiteral("\r\n")).size(), 2);
    QCOMPARE(text.split(QStringLiteral("\r\n")).at(0), QStringLiteral("Velmora Version 2.0"));
    QVERIFY(text.split(QStringLiteral("\r\n")).at(1).startsWith(QStringLiteral("Copyright")));
    QCOMPARE(text, FrmChemical::AboutText());
    QCOMPARE(title, QStringLiteral("Pelorin"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
    QVERIFY(okIsOk);
    QVERIFY(window.Text2()->text().isEmpty());
  }

};

QTEST_MAIN(FrmChemicalTest)
#include "frm_chemical_test.moc"
