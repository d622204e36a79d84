// The composition table and the note on skipped characters as a user meets
// them in the window: typed into Text1, shown below the navigation bar.
#include "ui/formula_details_area.h"

#include "elements/testing/atoms_file.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/data/data_control.h"
#include "platform/forms/twips.h"
#include "ui/composition_table.h"
#include "ui/data_navigator.h"
#include "ui/finder_page.h"
#include "ui/frm_chemical.h"
#include "ui/isotope_page.h"
#include "ui/isotope_plot.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorin;

class FormulaDetailsAreaTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString atomsPath_;

  void Bind(FrmChemical& window) { fixtures::BindAtoms(window.elementView(), atomsPath_); }
  // An element table written beside the others as `name`.
  QString Written(const QString& name, const jet4::Table& atoms) const {
    const QString path = dir_.filePath(name);
    jet4::WriteDatabase(path, {atoms});
    return path;
  }

  static QStringList Rows(const CompositionTable& table) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
      rows << table.item(r, 0)->text() + u' ' + table.item(r, 1)->text() + u' ' + table.item(r, 2)->text();
    return rows;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    atomsPath_ = dir_.filePath(QStringLiteral("atoms.mdb"));
    jet4::WriteDatabase(atomsPath_, {fixtures::OrdinaryAtoms()});
  }

  // The expanded uncertainties by hand, from u(Cu) = 0.003/√3, u(S) =
  // 0.017/√12, u(O) = 0.00074/√12, u(H) = 0.00027/√12, u(Co) = 0.000003/√3,
  // u(N) = 0.00085/√12, u(Cl) = 0.011/√12: 2 × 0.0056024 for the hydrate,
  // 2 × 0.0097410 for the complex, 2 × 0.0053374 with O 5.5, 2 × 0.0053149
  // without the 5H2O; about the weights from the standard atomic weights'
  // own values (Cu 63.546, S 32.0675, O 15.9994, H 1.007975, Co 58.933194,
  // N 14.006855, Cl 35.4515): 249.68785, 267.472374, 185.62615, 177.62645.
  void followsText1_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");  // symbol, amount, percent
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("uncertainty");
    QTest::addColumn<QString>("hint");
    const QString expanded = QStringLiteral("\n標準原子量の値（区間は中央）と拡張不確かさ");
    QTest::newRow("hydrate") << QStringLiteral("CuSO4･5H2O")
                             << QStringList{"Cu 1 25.45", "S 1 12.84", "O 9 57.67", "H 10 4.04"}
                             << QStringLiteral("CuH10O9S") << QStringLiteral("249.688 ± 0.011 (k = 2)") + expanded
                             << QString();
    QTest::newRow("complex") << QStringLiteral("[Co(NH3)6]Cl3")
                             << QStringList{"Co 1 22.03", "N 6 31.42", "H 18 6.78", "Cl 3 39.76"}
                             << QStringLiteral("Cl3CoH18N6")
                             << QStringLiteral("267.472 ± 0.019 (k = 2)") + expanded << QString();
    QTest::newRow("hydrate with a point")
        << QStringLiteral("CuSO4.5H2O") << QStringList{"Cu 1 34.24", "S 1 17.27", "O 5.5 47.41", "H 2 1.09"}
        << QStringLiteral("CuH2O5.5S") << QStringLiteral("185.626 ± 0.011 (k = 2)") + expanded
        << QStringLiteral("「4.5」の「.」は小数点と読みました（水和物なら「CuSO4･5H2O」、249.677）。");
    QTest::newRow("input method's dot")
        << QStringLiteral("CuSO4・5H2O") << QStringList{"Cu 1 35.78", "S 1 18.05", "O 5 45.04", "H 2 1.14"}
        << QStringLiteral("CuH2O5S") << QStringLiteral("177.626 ± 0.011 (k = 2)") + expanded
        << QStringLiteral("「・5」は読み飛ばしました。"
                          "「・」は全角の中黒で区切りではありません（半角中黒「･」なら「CuSO4･5H2O」、249.677）。");
    QTest::newRow("nothing readable") << QStringLiteral("・") << QStringList{} << QString() << QString()
                                      << QStringLiteral("「・」は読み飛ばしました。"
                                                        "「・」は全角の中黒で区切りではありません（区切りは半角中黒「･」か「+」）。");
    // The weight is the rules'; the note says what the exact figures read.
    QTest::newRow("ion") << QStringLiteral("NH4+") << QStringList{"N 1 77.65", "H 4 22.35"} << QStringLiteral("H4N")
                         << QStringLiteral("18.0388 ± 0.0008 (k = 2)") + expanded
                         << QStringLiteral("精密な値は「NH4+」を、電荷⁺は電子を数えて読みます：単同位体質量18.033826、"
                                           "モル質量18.038。式量は規則どおりの読みです。");
    QTest::newRow("empty") << QString() << QStringList{} << QString() << QString() << QString();
  }
  void followsText1() {
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(QString, counted);
    QFETCH(QString, uncertainty);
    QFETCH(QString, hint);
    FrmChemical window;
    Bind(window);
    window.showNormal();
    window.Text1()->setText(QStringLiteral("H2O"));  // a change, also for the empty row
    window.Text1()->setText(typed);
    CompositionTable* table = window.detailsArea().table();
    QLabel* note = window.detailsArea().hint();
    QCOMPARE(Rows(*table), rows);
    QCOMPARE(table->isVisible(), !rows.isEmpty());
    QCOMPARE(window.detailsArea().uncertainty()->text(), uncertainty);
    QCOMPARE(window.detailsArea().uncertainty()->isVisible(), !uncertainty.isEmpty());
    QCOMPARE(note->text(), hint);
    QCOMPARE(note->isVisible(), !hint.isEmpty());
    QLineEdit* text3 = window.detailsArea().counted();
    QCOMPARE(text3->text(), counted);
    QCOMPARE(text3->isVisible(), !rows.isEmpty());
    QCOMPARE(window.detailsArea().countedCaption()->isVisible(), !rows.isEmpty());
    QCOMPARE(window.Text1()->text(), typed);  // Text1 keeps what was typed
  }

  // What the note says and what the counted formula is reach assistive
  // technology, and the table is one of the controls a keyboard reaches.
  void isHeardAsShown() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    window.Text1()->setText(QStringLiteral("Xx2"));
    auto heard = [](QObject* object, QAccessible::Text text) {
      return QAccessible::queryAccessibleInterface(object)->text(text);
    };
    QLabel* note = window.detailsArea().hint();
    QCOMPARE(heard(note, QAccessible::Name), QStringLiteral("化学式についての注意"));
    QCOMPARE(heard(note, QAccessible::Description),
             QStringLiteral("「Xx2」は読み飛ばしました。元素表に「Xx」という元素はありません。"));
    window.Text1()->setText(QStringLiteral("H2O"));
    QCOMPARE(heard(note, QAccessible::Description), QString());
    QCOMPARE(heard(window.detailsArea().counted(), QAccessible::Name), QStringLiteral("読み取った式:"));
    QCOMPARE(heard(window.detailsArea().counted(), QAccessible::Value), QStringLiteral("H2O"));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.detailsArea().table());
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("組成"));
    QVERIFY(table->state().focusable);
  }

  // Tab goes in reading order, Text1, Text2, then the counted formula, the
  // tabs, the table and the uncertainty, and leaves the table again either
  // way; the arrows move inside it.
  void tabReachesAndLeavesTheTable() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Text1()->setFocus();
    QTest::keyClicks(window.Text1(), QStringLiteral("H2O"));
    CompositionTable* table = window.detailsArea().table();
    QWidget* const forward[] = {window.Text2(), window.detailsArea().counted(), window.detailsArea().pages()->tabBar(),
                                table, window.detailsArea().uncertainty(), window.Text1()};
    for (QWidget* next : forward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
      if (next == table) {
        table->setCurrentCell(0, 0);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(QApplication::focusWidget(), table);
      }
    }
    QTest::keyClick(window.Text1(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.detailsArea().uncertainty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.detailsArea().pages()->tabBar());
  }

  // A table whose H is not the shipped one, and Tc, which has no standard
  // atomic weight: the window says so, and the weight stands.
  void saysWhyTheUncertaintyIsUnknown() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("older.mdb"));
    jet4::Table atoms = fixtures::OrdinaryAtoms();
    atoms.rows = {{int32_t{1}, QStringLiteral("H"), 1.0079}, {int32_t{8}, QStringLiteral("O"), 15.999},
                  {int32_t{43}, QStringLiteral("Tc"), 97.0}};
    jet4::WriteDatabase(path, {atoms});
    FrmChemical window;
    fixtures::BindAtoms(window.elementView(), path);
    window.showNormal();
    window.Text1()->setText(QStringLiteral("H2O"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("18.0148"));
    QLabel* uncertainty = window.detailsArea().uncertainty();
    QCOMPARE(uncertainty->text(),
             QStringLiteral("不確かさ: 不明\n元素表の H の原子量 1.0079 は、付属の元素表の 1.008 と異なります。"));
    // Tc's weight is a mass number, and the weight stands as the rules give
    // it, to eight places.
    window.Text1()->setText(QStringLiteral("TcO2"));
    QCOMPARE(uncertainty->text(), QStringLiteral("不確かさ: 不明\nTc には標準原子量がありません。"
                                                 "原子量 97 は最も長寿命の同位体の質量数で、測った値ではないため不確かさがありません。"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("128.998"));
    QVERIFY(uncertainty->isVisible());
    // Heard as shown.
    QCOMPARE(QAccessible::queryAccessibleInterface(uncertainty)->text(QAccessible::Description), uncertainty->text());
  }

  void hiddenWhileNoWeightCanBeWorkedOut() {
    FrmChemical window;
    window.showNormal();
    window.Text1()->setText(QStringLiteral("CuSO4・5H2O"));  // nothing bound
    QVERIFY(window.Text2()->text().isEmpty());
    QVERIFY(!window.detailsArea().table()->isVisible());
    QVERIFY(!window.detailsArea().uncertainty()->isVisible());
    QVERIFY(!window.detailsArea().hint()->isVisible());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("Label3"))->isVisible());

    Bind(window);
    window.Text1()->setText(QStringLiteral("H2O"));
    QVERIFY(window.detailsArea().table()->isVisible());
    window.Text1()->setText(QStringLiteral("H") + QString(400, u'9'));  // overflow
    QVERIFY(!window.detailsArea().table()->isVisible());
    QVERIFY(!window.detailsArea().uncertainty()->isVisible());
  }

  void ctrlCCopiesTabSeparatedText() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Text1()->setText(QStringLiteral("H2O"));
    CompositionTable* table = window.detailsArea().table();
    QApplication::clipboard()->clear();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("元素\t数\t質量%\nH\t2\t11.19\nO\t1\t88.81\n"));
  }

  // The page beside the table: the monoisotopic mass or an ion's m/z and
  // the pattern's sticks, at every keystroke while it is shown.
  void showsTheExactMassAndPatternOnThePageBesideTheTable() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Text1()->setText(QStringLiteral("C6H12O6"));
    QTabWidget* pages = window.detailsArea().pages();
    QCOMPARE(pages->tabText(0), QStringLiteral("組成"));
    QCOMPARE(pages->tabText(1), QStringLiteral("同位体"));
    QCOMPARE(pages->currentIndex(), 0);
    pages->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    QVERIFY(page->isVisible());
    QCOMPARE(page->ion()->currentText(), QStringLiteral("中性"));
    QCOMPARE(page->mass()->text(), QStringLiteral("M 180.063388"));
    QCOMPARE(page->plot()->peaks().size(), std::size_t(3));  // M to M+2: M+3 lies under 0.1 %
    QCOMPARE(page->plot()->peaks().front().intensity, 100.0);
    QCOMPARE(page->plot()->LabelledPeaks(), std::vector<std::size_t>{0});

    page->ion()->setCurrentText(QStringLiteral("[M+Na]+"));
    QCOMPARE(page->mass()->text(), QStringLiteral("m/z 203.052609"));
    QVERIFY(qAbs(page->plot()->peaks().front().mass - 203.052609) < 1e-6);

    // Any ion may be typed; it weighs as typed and joins no list.
    const int listed = page->ion()->count();
    QTest::keyClick(page->ion()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->ion()->lineEdit(), QStringLiteral("[2M+Na]+"));
    QCOMPARE(page->mass()->text(), QStringLiteral("m/z 383.115997"));
    QTest::keyClick(page->ion()->lineEdit(), Qt::Key_Return);
    QCOMPARE(page->ion()->count(), listed);
    QTest::keyClick(page->ion()->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(page->mass()->text(), QStringLiteral("このイオンはできません"));

    // The next keystroke, with the ion kept.
    page->ion()->setCurrentText(QStringLiteral("[M+Na]+"));
    window.Text1()->setText(QStringLiteral("C6H12O6Cl"));
    QCOMPARE(page->ion()->currentText(), QStringLiteral("[M+Na]+"));
    QVERIFY(page->plot()->peaks().size() > 4);

    // A charged formula is its own ion, and takes no other.
    window.Text1()->setText(QStringLiteral("SO4^2-"));
    QCOMPARE(page->mass()->text(), QStringLiteral("イオンの式には付加イオンを選べません"));
    page->ion()->setCurrentIndex(0);
    QCOMPARE(page->mass()->text(), QStringLiteral("M 95.952827"));
    QVERIFY(qAbs(page->plot()->peaks().front().mass - 95.952827 / 2) < 1e-6);  // m/z

    page->ion()->setCurrentIndex(0);
    window.Text1()->setText(QStringLiteral("CH1.5"));
    QCOMPARE(page->mass()->text(), QStringLiteral("M 13.511738"));
    QVERIFY(page->plot()->peaks().empty());
    QCOMPARE(page->plot()->note(), QStringLiteral("小数の数にはパターンがありません"));

    // Nothing to show: the tabs go with the table.
    window.Text1()->setText(QString());
    QVERIFY(!pages->isVisible());
  }

  // Every part of the page 同位体 is heard by what it shows: the ion by its
  // caption, which labels it (a chooser's name is its choice on this
  // desktop), the mass by its figure and what the figure is, the plot as a
  // chart of its peaks; each takes focus.
  void theIsotopePageIsHeard() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Text1()->setText(QStringLiteral("C6H12O6"));
    window.detailsArea().pages()->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    struct Heard {
      QWidget* control;
      QAccessible::Role role;
      QString name;
      QString description;
    };
    const Heard rows[] = {
        {page->ion(), QAccessible::ComboBox, QStringLiteral("中性"), QString()},
        {page->mass(), QAccessible::StaticText, QStringLiteral("M 180.063388"), QStringLiteral("単同位体質量")},
        {page->plot(), QAccessible::Chart, QStringLiteral("同位体パターンのグラフ"), page->plot()->accessibleDescription()},
    };
    for (const Heard& row : rows) {
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(row.control);
      QCOMPARE(heard->role(), row.role);
      QCOMPARE(heard->text(QAccessible::Name), row.name);
      QCOMPARE(heard->text(QAccessible::Description), row.description);
      QVERIFY2(heard->state().focusable, qPrintable(row.name));
    }
    QVERIFY(page->plot()->accessibleDescription().contains(QStringLiteral("180.0634 100.00 %")));
    const auto labels = QAccessible::queryAccessibleInterface(page->ion())->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->text(QAccessible::Name), QStringLiteral("イオン"));
    page->ion()->setCurrentText(QStringLiteral("[M+Na]+"));
    QCOMPARE(QAccessible::queryAccessibleInterface(page->mass())->text(QAccessible::Name),
             QStringLiteral("m/z 203.052609"));
  }

  // What the page says where it has no figures: an element of the user's
  // own, an ion of atoms the formula lacks, a pattern too broad to draw.
  void saysWhyThePageHasNoFigures() {
    jet4::Table atoms = fixtures::OrdinaryAtoms();
    atoms.rows.push_back({100, QStringLiteral("Me"), 15.035});
    FrmChemical window;
    fixtures::BindAtoms(window.elementView(), Written(QStringLiteral("own.mdb"), atoms));
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Text1()->setText(QStringLiteral("MeOH"));
    window.detailsArea().pages()->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    QCOMPARE(page->mass()->text(), QStringLiteral("同位体表に「Me」がないため不明です"));
    QVERIFY(page->plot()->peaks().empty());

    window.Text1()->setText(QStringLiteral("NaCl"));
    page->ion()->setCurrentText(QStringLiteral("[M-H]-"));
    // No ion of NaCl loses an H: no m/z for it either, and the plot says why.
    QCOMPARE(page->mass()->text(), QStringLiteral("このイオンになる原子がありません"));
    QCOMPARE(page->plot()->note(), QStringLiteral("このイオンになる原子がありません"));
    QVERIFY(page->plot()->peaks().empty());

    page->ion()->setCurrentIndex(0);
    window.Text1()->setText(QStringLiteral("Cl100000"));
    QCOMPARE(page->plot()->note(), QStringLiteral("パターンが広すぎて描けません"));
  }

  // A table whose H weighs 2.016: the exact figures are the isotope
  // table's, and the page says they do not follow the table.
  void theExactFiguresSayWhenTheTableHasOtherWeights() {
    jet4::Table atoms = fixtures::OrdinaryAtoms();
    for (auto& row : atoms.rows)
      if (std::get<QString>(row[1]) == QLatin1String("H")) row[2] = 2.016;
    FrmChemical window;
    fixtures::BindAtoms(window.elementView(), Written(QStringLiteral("heavy.mdb"), atoms));
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.detailsArea().pages()->setCurrentIndex(1);
    IsotopePage* page = window.detailsArea().isotopes();
    window.Text1()->setText(QStringLiteral("H2O"));
    QCOMPARE(page->mass()->text(), QStringLiteral("M 18.010565"));
    QCOMPARE(page->plot()->note(), QStringLiteral("※元素表の原子量によらない値"));
    QVERIFY(!page->plot()->peaks().empty());
    QVERIFY(page->mass()->toolTip().contains(QStringLiteral("元素表の H の原子量 2.016 (付属の表では 1.008) には従いません。")));
    window.Text1()->setText(QStringLiteral("NaCl"));
    QCOMPARE(page->mass()->text(), QStringLiteral("M 57.958622"));
    QCOMPARE(page->plot()->note(), QString());
  }

  // On the page 同位体, Tab reaches the ion, the resolving power, the mass
  // and the plot where it reaches the table on the other page, though they
  // are made after the column; on the tabs the arrows turn the page, and
  // Ctrl+Tab from inside it.
  void tabReachesTheIonOnItsPage() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Text1()->setText(QStringLiteral("C6H12O6"));
    window.detailsArea().pages()->setCurrentIndex(1);
    QVERIFY(window.detailsArea().isotopes()->isVisible());
    window.Text1()->setFocus();
    IsotopePage* page = window.detailsArea().isotopes();
    QTabBar* tabs = window.detailsArea().pages()->tabBar();
    QWidget* const forward[] = {window.Text2(), window.detailsArea().counted(), tabs, page->ion(),
                                page->resolvingPower(), page->mass(), page->plot(),
                                window.detailsArea().uncertainty(), window.Text1()};
    for (QWidget* next : forward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Up);
    QCOMPARE(window.detailsArea().pages()->currentIndex(), 0);
    QTest::keyClick(tabs, Qt::Key_Down);
    QCOMPARE(window.detailsArea().pages()->currentIndex(), 1);
    window.detailsArea().isotopes()->ion()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window.detailsArea().pages()->currentIndex(), 2);
    window.detailsArea().finder()->massToCharge()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window.detailsArea().pages()->currentIndex(), 3);
    window.detailsArea().pages()->setCurrentIndex(0);
    window.detailsArea().table()->setFocus();
    // Back from the first page to the last, 実験.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(window.detailsArea().pages()->currentIndex(), 3);
  }

  // The page 検索: a measured m/z lists the formulas that fit, best first;
  // picking one weighs it in Text1; what cannot be searched says why.
  void finderPutsThePickedFormulaIntoText1() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    window.Text1()->setText(QStringLiteral("H2O"));
    window.detailsArea().pages()->setCurrentIndex(2);
    FinderPage* const page = window.detailsArea().finder();
    QVERIFY(page->isVisible());
    QCOMPARE(page->massToCharge()->accessibleName(), QStringLiteral("測定した m/z"));
    QCOMPARE(page->ranges()->text(), QStringLiteral("C0-80 H0-160 N0-15 O0-25 P0-4 S0-4"));

    page->massToCharge()->setText(QStringLiteral("195.0877"));
    QVERIFY(page->candidates()->count() >= 2);
    QCOMPARE(page->candidates()->item(0)->text(), QStringLiteral("C8H10N4O2   195.0877   -0.25 ppm"));
    QCOMPARE(page->status()->text(), QStringLiteral("候補 %1 件").arg(page->candidates()->count()));
    page->candidates()->setCurrentRow(0);
    page->candidates()->setFocus();
    QTest::keyClick(page->candidates(), Qt::Key_Return);
    QCOMPARE(window.Text1()->text(), QStringLiteral("C8H10N4O2"));
    QCOMPARE(window.Text2()->text(), QStringLiteral("194.194"));  // 8 × 12.011 + 10 × 1.008 + 4 × 14.007 + 2 × 15.999
    // The page stays while it is turned to, with nothing in Text1 too.
    window.Text1()->clear();
    QVERIFY(page->isVisible());

    struct Bad {
      QString mz, ion, ranges, says;
    };
    const Bad bad[] = {
        {QStringLiteral("-5"), QStringLiteral("[M+H]+"), QStringLiteral("C0-9"), QStringLiteral("m/z を正の数で入れてください")},
        {QStringLiteral("195"), QStringLiteral("[M+H]+"), QStringLiteral("C9-0"),
         QStringLiteral("元素の範囲が読めません (例: C0-80 H0-160 N0-15)")},
        {QStringLiteral("1950"), QStringLiteral("[M+H]+"), QStringLiteral("C0-9 H0-9"),
         QStringLiteral("この範囲の式はこの m/z に届きません")},
        {QStringLiteral("195"), QStringLiteral("[M-H]-"), QStringLiteral("C0-20 O0-9"),
         QStringLiteral("このイオンになる原子が範囲にありません")},
        {QStringLiteral("15.5"), QStringLiteral("[M+H]+"), QStringLiteral("C0-1 H0-4"), QStringLiteral("候補はありません")},
    };
    for (const Bad& b : bad) {
      page->ion()->setCurrentText(b.ion);
      page->ranges()->setText(b.ranges);
      page->massToCharge()->setText(b.mz);
      QCOMPARE(page->status()->text(), b.says);
      QCOMPARE(page->status()->accessibleDescription(), b.says);
      QCOMPARE(page->candidates()->count(), 0);
    }
  }

  // The table and the note take the free area below the navigation bar and
  // leave every other control, and the client area, as they are.
  void movesNoOtherControl() {
    FrmChemical window;
    Bind(window);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal dpi = forms::LogicalDpi(&window);
    QWidget* const fixed[] = {window.Label1(), window.Text1(), window.Label2(), window.Text2(), window.dbChemical()};
    QList<QRect> before;
    for (QWidget* w : fixed) before << w->geometry();
    const QSize client = window.centralWidget()->size();
    window.Text1()->setText(QStringLiteral("CuSO₄·5H₂O"));
    QVERIFY(window.detailsArea().table()->isVisible());
    QVERIFY(window.detailsArea().hint()->isVisible());
    QVERIFY(window.detailsArea().uncertainty()->isVisible());
    for (int i = 0; i < int(std::size(fixed)); ++i) QCOMPARE(fixed[i]->geometry(), before[i]);
    QCOMPARE(window.centralWidget()->size(), client);
    QCOMPARE(client, QSize(forms::TwipsToPixels(6780, dpi), forms::TwipsToPixels(4125, dpi)));
    const QRect inside = window.centralWidget()->rect();
    const int barBottom = window.dbChemical()->geometry().bottom();
    // The table is a page of the tabs that take its place.
    const QList<QWidget*> added = {window.detailsArea().pages(), window.detailsArea().uncertainty(),
                                   window.detailsArea().hint()};
    for (QWidget* a : added) {
      QVERIFY(inside.contains(a->geometry()));
      QVERIFY(a->geometry().top() > barBottom);
      for (QWidget* w : fixed) QVERIFY(!a->geometry().intersects(w->geometry()));
      for (QWidget* b : added) QVERIFY(a == b || !a->geometry().intersects(b->geometry()));
    }
    // The uncertainty fits its place, whatever the lines it takes.
    QLabel* uncertainty = window.detailsArea().uncertainty();
    QVERIFY(uncertainty->heightForWidth(uncertainty->width()) <= uncertainty->height());
    // The four rows of the hydrate fit without scrolling.
    QVERIFY(!window.detailsArea().table()->verticalScrollBar()->isVisible());
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  FormulaDetailsAreaTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "formula_details_area_test.moc"
