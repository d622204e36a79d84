// The page 実験 as a user meets it: quantities typed for the formula, a
// dilution, and a reaction table filled by balancing and edited cell by cell.
#include "ui/bench_page.h"

#include "elements/testing/ordinary_atoms.h"
#include "ui/dilution_panel.h"
#include "ui/formula_details_area.h"
#include "ui/frm_chemical.h"
#include "ui/reaction_sheet.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

using namespace pelorin;

class BenchPageTest : public QObject {
  Q_OBJECT

 private:
  fixtures::AtomsFile atoms_{fixtures::OrdinaryAtoms()};

  static QString Cell(const ReactionSheet& sheet, int row, int column) {
    return sheet.grid()->item(row, column)->text();
  }

 private slots:
  void amounts_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("typed");  // mass, moles, molarity, volume, density
    QTest::addColumn<QString>("figures");
    // Na 22.98976928 + Cl 35.45; by hand 0.1 × 0.025 × 58.43976928 g.
    QTest::newRow("mass to weigh") << QStringLiteral("NaCl") << QStringList{"", "", "0.1 M", "25 mL", ""}
                                   << QStringLiteral("モル質量: 58.4398 g/mol\n物質量: 2.5 mmol\n質量: 146.099 mg\n"
                                                     "粒子数: 1.50554e+21");
    QTest::newRow("unknown unit") << QStringLiteral("NaCl") << QStringList{"3 oz", "", "", "", ""}
                                  << QStringLiteral("モル質量: 58.4398 g/mol\n単位が分かりません (mg、mmol、M、mL、g/mL などで書きます)");
    QTest::newRow("volume alone") << QStringLiteral("NaCl") << QStringList{"", "", "", "25 mL", ""}
                                  << QStringLiteral("モル質量: 58.4398 g/mol\n体積には密度かモル濃度を添えてください");
    QTest::newRow("read in part") << QStringLiteral("NaCl?") << QStringList{"1 g", "", "", "", ""}
                                  << QStringLiteral("化学式に読めない文字があります");
  }
  void amounts() {
    QFETCH(QString, formula);
    QFETCH(QStringList, typed);
    QFETCH(QString, figures);
    BenchPage page(nullptr, QApplication::font());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetFormula(formula, &atoms_.table());
    const Dimension order[] = {Dimension::Mass, Dimension::Amount, Dimension::Molarity, Dimension::Volume,
                               Dimension::Density};
    for (int i = 0; i < 5; ++i) page.quantity(order[i])->setText(typed[i]);
    QCOMPARE(page.figures()->toPlainText(), figures);
  }

  // OpenStax Chemistry: Atoms First, Example 6.14: 11 mL of 0.45 M HBr
  // make 41 mL of 0.12 M (41.25 mL by hand, 30.25 mL of it water).
  void dilution_data() {
    QTest::addColumn<QStringList>("typed");  // C1, V1, C2, V2
    QTest::addColumn<QString>("answer");
    QTest::newRow("the fourth") << QStringList{"0.45 M", "11 mL", "0.12 M", ""}
                                << QStringLiteral("V2 = 41.25 mL、溶媒を 30.25 mL 加えます");
    QTest::newRow("two given") << QStringList{"0.45 M", "", "0.12 M", ""}
                               << QStringLiteral("4 つのうち 3 つを入れてください");
    QTest::newRow("two kinds") << QStringList{"0.45 M", "11 mL", "5 g/L", ""}
                               << QStringLiteral("C1 と C2 は同じ種類の濃度 (M どうし、g/L どうし) にしてください");
    QTest::newRow("concentrating") << QStringList{"0.12 M", "11 mL", "0.45 M", ""}
                                   << QStringLiteral("薄めた後の濃度が元より高くなっています");
  }
  void dilution() {
    QFETCH(QStringList, typed);
    QFETCH(QString, answer);
    BenchPage page(nullptr, QApplication::font());
    for (int i = 0; i < 4; ++i) page.dilution()->field(i)->setText(typed[i]);
    QCOMPARE(page.dilution()->answer()->text(), answer);
  }

  // Balanced, the reference's mass typed, and every other figure worked
  // out in the cells left empty: by hand, 1 g C3H8 (44.097 g/mol) is
  // 22.6773 mmol, and takes 5 × that of O2 (3.62814 g).
  void reactionFromAnEquation() {
    ReactionSheet sheet(nullptr);
    sheet.SetTable(&atoms_.table());
    sheet.equation()->setText(QStringLiteral("C3H8 + O2 = CO2 + H2O"));
    QTest::mouseClick(sheet.balance(), Qt::LeftButton);
    QCOMPARE(sheet.grid()->rowCount(), 5);  // and one empty row to type a new one in
    QCOMPARE(Cell(sheet, 1, ReactionSheet::Coefficient), QStringLiteral("5"));
    QCOMPARE(sheet.grid()->item(3, ReactionSheet::Product)->checkState(), Qt::Checked);
    QCOMPARE(sheet.status()->text(), QStringLiteral("C3H8 + 5 O2 = 3 CO2 + 4 H2O (基準にする試薬の量を入れてください)"));

    sheet.grid()->item(0, ReactionSheet::Mass)->setText(QStringLiteral("1 g"));
    QCOMPARE(Cell(sheet, 0, ReactionSheet::Moles), QStringLiteral("22.6773 mmol"));
    QCOMPARE(Cell(sheet, 1, ReactionSheet::Mass), QStringLiteral("3.62814 g"));
    QCOMPARE(Cell(sheet, 0, ReactionSheet::Note), QStringLiteral("基準・限定試薬"));
    QCOMPARE(Cell(sheet, 2, ReactionSheet::Note), QStringLiteral("理論収量"));

    // A mass obtained gives the percent yield; clearing it gives the cell back.
    sheet.grid()->item(2, ReactionSheet::Obtained)->setText(QStringLiteral("2.5 g"));
    const double theoretical = 3 * 1 / 44.097 * 44.009;
    QCOMPARE(Cell(sheet, 2, ReactionSheet::Yield), QuantityText(2.5 / theoretical * 100, Dimension::Percent));
    sheet.grid()->item(2, ReactionSheet::Obtained)->setText(QString());
    QCOMPARE(Cell(sheet, 2, ReactionSheet::Yield), QString());

    // Delete clears a typed cell, and the table fills it again.
    sheet.grid()->setCurrentCell(1, ReactionSheet::Coefficient);
    sheet.grid()->item(1, ReactionSheet::Coefficient)->setSelected(true);
    QTest::keyClick(sheet.grid(), Qt::Key_Delete);
    QCOMPARE(Cell(sheet, 1, ReactionSheet::Coefficient), QStringLiteral("1"));
    QCOMPARE(Cell(sheet, 1, ReactionSheet::Mass), QStringLiteral("725.628 mg"));
    sheet.grid()->item(1, ReactionSheet::Coefficient)->setText(QStringLiteral("5"));

    // Less O2 than the equation asks makes it the limiting reagent.
    sheet.grid()->item(1, ReactionSheet::Equivalents)->setText(QStringLiteral("4"));
    QCOMPARE(Cell(sheet, 1, ReactionSheet::Note), QStringLiteral("限定試薬"));
    QCOMPARE(Cell(sheet, 0, ReactionSheet::Note), QStringLiteral("基準"));

    const QStringList tsv = sheet.Tsv().split(u'\n');
    QCOMPARE(tsv[0], QStringLiteral("化学式\t係数\t当量\t物質量\t質量\t体積\t密度\tモル濃度\t生成物\t得た質量\t収率\t備考"));
    QCOMPARE(tsv[2], QStringLiteral("O2\t5\t4\t90.7091 mmol\t2.90251 g\t\t\t\t\t\t\t限定試薬"));
    QCOMPARE(tsv.size(), 6);  // the header, four rows and the end of the last line
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("cmdCopyTsv")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), sheet.Tsv());
    // As text, every column starts where its header does in a fixed-width
    // font, where a kanji takes two columns: 物質量 and 90.7091 both at the
    // 21st, behind 化学式 (6 columns), 係数 and 当量 (4 each) and three gaps
    // of 2, in 13 characters of the header and 20 of the row.
    const QStringList text = sheet.Text().split(u'\n');
    QCOMPARE(text[0].indexOf(QStringLiteral("物質量")), 13);
    QCOMPARE(text[2].indexOf(QStringLiteral("90.7091")), 20);
  }

  void reactionRefusals() {
    ReactionSheet sheet(nullptr);
    sheet.SetTable(&atoms_.table());
    sheet.equation()->setText(QStringLiteral("NaCl = Na + Cl2 + O2"));
    QTest::keyClick(sheet.equation(), Qt::Key_Return);
    QCOMPARE(sheet.status()->text(), QStringLiteral("片側にしかない元素があるため、釣り合わせられません"));
    QCOMPARE(sheet.status()->toolTip(), QStringLiteral("O appears only among the products, so the equation cannot be balanced"));
    sheet.grid()->item(0, ReactionSheet::Formula)->setText(QStringLiteral("NaCl"));
    sheet.grid()->item(0, ReactionSheet::Volume)->setText(QStringLiteral("10 mL"));
    QCOMPARE(sheet.status()->text(), QStringLiteral("体積には密度かモル濃度を添えてください"));
    sheet.grid()->item(0, ReactionSheet::Density)->setText(QStringLiteral("1,2 g/mL"));
    QCOMPARE(sheet.status()->text(), QStringLiteral("1行目 密度: 小数点は「.」で書きます (2.5 g のように)"));
    sheet.grid()->item(0, ReactionSheet::Density)->setText(QStringLiteral("2.16 g/mL"));
    QCOMPARE(sheet.status()->text(), QString());
    QCOMPARE(Cell(sheet, 0, ReactionSheet::Mass), QStringLiteral("21.6 g"));
  }

  // The last of the details' pages in the window, and every field heard by its name.
  void inTheWindowAndHeard() {
    FrmChemical window;
    window.elementView().DatabaseName = atoms_.view().DatabaseName;
    window.elementView().RecordSource = QStringLiteral("ATOMS");
    window.elementView().Refresh();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Text1()->setText(QStringLiteral("C6H12O6"));
    QTabWidget* pages = window.detailsArea().pages();
    BenchPage* page = window.detailsArea().bench();
    QCOMPARE(pages->tabText(pages->indexOf(page)), QStringLiteral("実験"));
    QCOMPARE(pages->indexOf(page), pages->count() - 1);
    pages->setCurrentWidget(page);
    page->quantity(Dimension::Mass)->setText(QStringLiteral("250 mg"));
    QVERIFY2(page->figures()->toPlainText().contains(QStringLiteral("物質量: 1.38769 mmol")),
             qPrintable(page->figures()->toPlainText()));
    for (QWidget* widget : page->findChildren<QWidget*>()) {
      if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
          !qobject_cast<QTableWidget*>(widget) && !qobject_cast<QPlainTextEdit*>(widget))
        continue;
      if (widget->objectName().startsWith(QLatin1String("qt_"))) continue;  // the toolkit's own parts
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(widget);
      QVERIFY(heard);
      QVERIFY2(!heard->text(QAccessible::Name).isEmpty(),
               qPrintable(QStringLiteral("a nameless %1 in %2")
                              .arg(QLatin1String(widget->metaObject()->className()),
                                   widget->parentWidget()->objectName())));
    }
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  BenchPageTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "bench_page_test.moc"
