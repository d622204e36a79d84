#include "platform/dialogs/common_dialog.h"

#include "platform/dialogs/testing/dialog_user.h"
#include "platform/translation/toolkit_translation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

namespace pelorin {
namespace {

const QString kDatabaseFilter = QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)|*.mdb|全てのﾌｧｲﾙ(*.*)|*.*");

using dialogs::testing::DialogUser;

// A person who looks at the open prompt, then does `answer` to it.
DialogUser PromptUser(dialogs::testing::FileDialogView& seen, DialogUser::Answer answer) {
  return DialogUser(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject,
                    [&seen, answer](QDialog* dialog) {
                      seen = dialogs::testing::LookAt(static_cast<QFileDialog*>(dialog));
                      return answer(dialog);
                    });
}

// Moves the file type box one down, by key, as a person picks the second type.
void SelectSecondType(QDialog* dialog) {
  QTest::keyClick(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
}

bool Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

QList<QMessageBox*> VisibleMessageBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes << box;
  }
  return boxes;
}

}  // namespace

class CommonDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    for (QMessageBox* box : VisibleMessageBoxes()) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void parseFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<QStringList>>("patterns");
    QTest::newRow("the database prompt's two types")
        << kDatabaseFilter << QStringList{u"ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)"_qs, u"全てのﾌｧｲﾙ(*.*)"_qs}
        << QList<QStringList>{{"*.mdb"}, {"*"}};
    QTest::newRow("several patterns of one type")
        << u"Access|*.mdb;*.accdb"_qs << QStringList{"Access"} << QList<QStringList>{{"*.mdb", "*.accdb"}};
    QTest::newRow("a label without pattern is left out")
        << u"Text|*.txt|Orphan"_qs << QStringList{"Text"} << QList<QStringList>{{"*.txt"}};
    QTest::newRow("empty filter") << QString() << QStringList{} << QList<QStringList>{};
  }
  void parseFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, labels);
    QFETCH(QList<QStringList>, patterns);
    const std::vector<FileType> types = ParseFilter(filter);
    QStringList gotLabels;
    QList<QStringList> gotPatterns;
    for (const FileType& t : types) {
      gotLabels << t.label;
      gotPatterns << t.patterns;
    }
    QCOMPARE(gotLabels, labels);
    QCOMPARE(gotPatterns, patterns);
  }

  void showOpenSetsUpTheDialog_data() {
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<int>("selected");
    QTest::newRow("first type") << 1 << 0;
    QTest::newRow("second type") << 2 << 1;
    QTest::newRow("out of range takes the first") << 7 << 0;
  }
  void showOpenSetsUpTheDialog() {
    QFETCH(int, filterIndex);
    QFETCH(int, selected);
    CommonDialog common;
    common.Filter = kDatabaseFilter;
    common.FilterIndex = filterIndex;
    common.FileName = QStringLiteral("*.mdb");
    dialogs::testing::FileDialogView seen;
    {
      DialogUser user = PromptUser(seen, dialogs::testing::ClickCancel());
      common.ShowOpen();
      QVERIFY2(user.Done(), qPrintable(user.Problem()));
    }
    QVERIFY(!seen.native);
    QCOMPARE(seen.types, (QStringList{u"ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)"_qs, u"全てのﾌｧｲﾙ(*.*)"_qs}));
    QCOMPARE(seen.nameFilters, (QStringList{u"ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb) (*.mdb)"_qs, u"全てのﾌｧｲﾙ(*.*) (*)"_qs}));
    QCOMPARE(seen.selectedType, selected);
    QCOMPARE(seen.fileNameBox, QStringLiteral("*.mdb"));
  }

  // Every column of the prompt's list is as wide as its heading, in
  // Japanese as the programs show it and in a large desktop font.
  void theListsHeadingsAreWhole() {
    const bool japanese = translation::InstallToolkitTranslation();
    const QFont saved = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    QFont large = saved;
    large.setPointSizeF(14);
    QApplication::setFont(large);
    CommonDialog common;
    common.Filter = kDatabaseFilter;
    QStringList cut;
    QStringList headings;
    DialogUser user(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject, [&](QDialog* dialog) {
      auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      if (!list) return QStringLiteral("found no list");
      list->show();  // the list as the detail view shows it
      QHeaderView* header = list->header();
      for (int i = 0; i < header->count(); ++i) {
        const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
        headings << heading;
        if (!header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i)) cut << heading;
      }
      return dialogs::testing::ClickCancel()(dialog);
    });
    common.ShowOpen();
    QVERIFY2(user.Done(), qPrintable(user.Problem()));
    if (japanese) QVERIFY2(headings.contains(QStringLiteral("タイプ")), qPrintable(headings.join(u',')));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));
  }

  void acceptTakesTheChosenFile() {
    QTemporaryDir dir;
    const QString chosen = dir.filePath(u"化学 データ/元素 表.mdb"_qs);
    QVERIFY(Touch(chosen));
    CommonDialog common;
    common.Filter = kDatabaseFilter;
    common.FileName = QStringLiteral("*.mdb");
    DialogUser user(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject,
                    [&](QDialog* dialog) {
                      SelectSecondType(dialog);
                      return QStringLiteral("chose the second type, then ") +
                             dialogs::testing::TypeFileName(chosen)(dialog);
                    });
    common.ShowOpen();
    QVERIFY2(user.Done(), qPrintable(user.Problem()));
    QCOMPARE(common.FileName, chosen);
    QCOMPARE(common.FilterIndex, 2);
  }

  void aPatternInTheNameBoxFiltersAndKeepsThePromptOpen() {
    QTemporaryDir dir;
    CommonDialog common;
    common.Filter = kDatabaseFilter;
    common.FileName = dir.filePath("*.mdb");
    bool stillOpen = false;
    QStringList modelFilters;
    DialogUser user(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject,
                    [&](QDialog* dialog) {
                      const QString typed = dialogs::testing::TypeFileName(u"*.txt"_qs)(dialog);
                      stillOpen = dialog->isVisible();
                      modelFilters = dialog->findChild<QFileSystemModel*>()->nameFilters();
                      return typed + QStringLiteral(", then ") + dialogs::testing::ClickCancel()(dialog);
                    });
    common.ShowOpen();
    QVERIFY2(user.Done(), qPrintable(user.Problem()));
    QVERIFY(stillOpen);
    QCOMPARE(modelFilters, QStringList{"*.txt"});
    QCOMPARE(common.FileName, dir.filePath("*.mdb"));
  }

  void cancelKeepsFileNameAndFilterIndex() {
    QTemporaryDir dir;
    QVERIFY(Touch(dir.filePath("a.mdb")));
    CommonDialog common;
    common.Filter = kDatabaseFilter;
    common.FileName = QStringLiteral("*.mdb");
    DialogUser user(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject,
                    [&](QDialog* dialog) {
                      SelectSecondType(dialog);
                      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                                       QStringLiteral("a.mdb"));
                      return QStringLiteral("chose the second type, typed a name, then ") +
                             dialogs::testing::ClickCancel()(dialog);
                    });
    common.ShowOpen();
    QVERIFY2(user.Done(), qPrintable(user.Problem()));
    QCOMPARE(common.FileName, QStringLiteral("*.mdb"));
    QCOMPARE(common.FilterIndex, 1);
  }

  void helpDocumentFor_data() {
    QTest::addColumn<QStringList>("present");  // files made under the temporary root
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("expected");     // relative to the root; empty: none
    QTest::newRow("beside the executable")
        << QStringList{"bin/Chemical.html", "share/pelorin/help/Chemical.html"} << "Chemical.hlp"
        << "bin/Chemical.html";
    QTest::newRow("a folder beside the executable")
        << QStringList{"bin/Chemical/index.html"} << "Chemical.hlp" << "bin/Chemical/index.html";
    QTest::newRow("the install layout")
        << QStringList{"share/pelorin/help/Chemical.html"} << "Chemical.hlp"
        << "share/pelorin/help/Chemical.html";
    QTest::newRow("the install layout, a folder")
        << QStringList{"share/pelorin/help/Chemical/index.html"} << "Chemical.hlp"
        << "share/pelorin/help/Chemical/index.html";
    QTest::newRow("a help file in a folder of its own")
        << QStringList{"docs/Chemical.html"} << "../docs/Chemical.hlp" << "docs/Chemical.html";
    QTest::newRow("an html help file is taken as it is")
        << QStringList{"bin/guide.htm"} << "guide.htm" << "bin/guide.htm";
    QTest::newRow("no document") << QStringList{"bin/Other.html"} << "Chemical.hlp" << "";
    QTest::newRow("a folder is no document")
        << QStringList{"bin/Chemical.html/x"} << "Chemical.hlp" << "";
  }
  void helpDocumentFor() {
    QFETCH(QStringList, present);
    QFETCH(QString, helpFile);
    QFETCH(QString, expected);
    QTemporaryDir root;
    for (const QString& file : present) QVERIFY(Touch(root.filePath(file)));
    const QString found = HelpDocumentFor(helpFile, root.filePath("bin/chemical"));
    QCOMPARE(found, expected.isEmpty() ? QString() : QDir::cleanPath(root.filePath(expected)));
  }

  // The program's own help window reads the document: no browser needed.
  void showHelpShowsTheDocumentInAWindowOfItsOwn() {
    QTemporaryDir dir;
    const QString document = dir.filePath(u"ヘルプ/Chemical.html"_qs);
    QVERIFY(Touch(document));
    {
      QFile file(document);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(u"<html><head><title>ヘルプの題</title></head><body><h1>目次</h1></body></html>"_qs.toUtf8());
    }
    QWidget owner;
    owner.show();
    CommonDialog common(&owner);
    common.HelpCommand = 3;
    common.HelpFile = dir.filePath(u"ヘルプ/Chemical.hlp"_qs);
    common.ShowHelp();  // returns at once
    QTextBrowser* viewer = common.helpViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QCOMPARE(viewer->source(), QUrl::fromLocalFile(document));
    QCOMPARE(viewer->windowTitle(), u"ヘルプの題"_qs);
    QVERIFY(viewer->toPlainText().contains(u"目次"_qs));
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QVERIFY(VisibleMessageBoxes().isEmpty());

    // Again: the same window, in front again.
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    common.ShowHelp();
    QCOMPARE(common.helpViewer(), viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));

    common.HelpCommand = 2;  // not a command we run
    viewer->close();
    QTRY_VERIFY(!common.helpViewer());
    common.ShowHelp();
    QVERIFY(!common.helpViewer());
  }

  void showHelpWithoutADocumentTellsTheUserWithoutBlocking() {
    QTemporaryDir dir;
    CommonDialog common;
    common.HelpCommand = 3;
    common.HelpFile = dir.filePath("Chemical.hlp");
    common.ShowHelp();  // returns at once: nothing here answers a modal box
    QVERIFY(!common.helpViewer());
    const QList<QMessageBox*> boxes = VisibleMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0]->windowModality(), Qt::NonModal);
    QCOMPARE(boxes[0]->text(), u"ヘルプファイル %1 が見つかりません。"_qs.arg(dir.filePath("Chemical.hlp")));
  }
};

}  // namespace pelorin

QTEST_MAIN(pelorin::CommonDialogTest)
#include "common_dialog_test.moc"
