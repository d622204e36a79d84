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

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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

namespace {

// Round weights, so that every expected text is exact.
std::vector<jet4::Table> AtomsTable() {
  jet4::Table atoms{QStringLiteral("ATOMS"),
                    {{QStringLiteral("ID"), jet4::ColumnType::Long},
                     {QStringLiteral("SYMBOL"), jet4::ColumnType::Text, 3},
                     {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
                    {}};
  const std::pair<const char*, double> rows[] = {
      {"H", 1}, {"C", 12}, {"N", 14}, {"O", 16}, {"S", 32}, {"Cl", 35.5}, {"Co", 59}, {"Cu", 63.5}};
  int32_t id = 1;
  for (const auto& [symbol, weight] : rows)
    atoms.rows.push_back({id++, QString::fromLatin1(symbol), weight});
  return {atoms};
}

// An ATOMS that opens but has no SYMBOL column: every lookup fails in the engine.
std::vector<jet4::Table> AtomsWithoutSymbols() {
  return {{QStringLiteral("ATOMS"),
           {{QStringLiteral("ID"), jet4::ColumnType::Long},
            {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
           {{int32_t{1}, 1.0}}}};
}

// QTest::keyClicks takes Latin-1 only; "･" and other characters beyond it
// arrive as a key press carrying the text, as an input method delivers them.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
      QApplication::sendEvent(widget, &release);
    }
  }
}

void ProcessDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class FrmChemicalTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString atomsPath_;
  QString brokenPath_;

  void Bind(FrmChemical& window, const QString& path) {
    window.elementView().DatabaseName = path;
    window.elementView().RecordSource = QStringLiteral("ATOMS");
    window.elementView().Refresh();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    atomsPath_ = dir_.filePath(QStringLiteral("atoms.mdb"));
    brokenPath_ = dir_.filePath(QStringLiteral("no_symbols.mdb"));
    jet4::WriteDatabase(atomsPath_, AtomsTable());
    jet4::WriteDatabase(brokenPath_, AtomsWithoutSymbols());
  }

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
    Bind(window, atomsPath_);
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
    window.detailsArea().pages()->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    page->ion()->setCurrentText(u"[M+NH4]+"_qs);
    window.Text1()->setText(u"C257H383N65O77S6"_qs);
    QVERIFY2(page->ion()->sizeHint().width() <= page->ion()->width(), "the ion is cut");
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
                                     << QKeySequence(Qt::ALT | Qt::Key_O) << QKeySequence();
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
    const QFont original = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
    QFont desktop = original;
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
    QVERIFY(!viewer->toPlainText().isEmpty());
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
    Bind(window, atomsPath_);
    Type(window.Text1(), typed);
    QCOMPARE(window.Text1()->text(), typed);  // brackets as typed
    QCOMPARE(window.Text2()->text(), weight);
    QVERIFY(window.Text2()->toolTip().isEmpty());
  }

  void everyCharacterWeighsAgain() {
    FrmChemical window;
    Bind(window, atomsPath_);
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
    Bind(window, atomsPath_);
    QTest::keyClicks(window.Text1(), QStringLiteral("H2"));
    QTest::keyClicks(window.Text2(), QStringLiteral("abc"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("2abc"));
    QCOMPARE(window.Text1()->text(), QStringLiteral("H2"));
    QTest::keyClicks(window.Text1(), QStringLiteral("O"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("18"));
  }

  void theNavigationBarChangesNoWeight() {
    FrmChemical window;
    Bind(window, atomsPath_);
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
    if (!file.isEmpty()) Bind(window, brokenPath_);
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
    Bind(window, atomsPath_);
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
    Bind(window, atomsPath_);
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

  // --- the slot: load, show, hide, unload and the hooks ------------------------

  void loadAfterUnloadStartsFromTheInitialState() {
    WindowSlot slot;
    QList<bool> loaded;
    slot.LoadedChanged = [&](bool on) { loaded << on; };
    QVERIFY(!slot.IsLoaded());
    FrmChemical& first = slot.Window();  // any use loads it, hidden
    QVERIFY(slot.IsLoaded());
    QVERIFY(!first.isVisible());
    Bind(first, atomsPath_);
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
    Bind(served, atomsPath_);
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
    Bind(used, atomsPath_);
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

  void openEntryRunsOnlyTheOpenHook() {
    WindowSlot slot;
    int exits = 0, opens = 0;
    slot.ExitCommand = [&] { ++exits; };
    slot.OpenCommand = [&] { ++opens; };
    slot.Show();
    slot.Window().findChild<QAction*>(QStringLiteral("mnuFileOpenItem"))->trigger();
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

QTEST_MAIN(FrmChemicalTest)
#include "frm_chemical_test.moc"
