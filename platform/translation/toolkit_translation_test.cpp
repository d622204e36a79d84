#include "platform/translation/toolkit_translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Whether `text` holds kana or kanji: a translated text does, Qt's English
// source text does not. The exact wording is the translators' and changes
// between Qt releases.
bool IsJapanese(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF61 && u <= 0xFF9F))
      return true;
  }
  return false;
}

}  // namespace

// Runs under C.UTF-8 (the test's environment): the toolkit's texts must be
// Japanese all the same.
class ToolkitTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(pelorin::translation::InstallToolkitTranslation(),
             "Qt's Japanese translation is not installed (qt6-translations-l10n)");
  }

  // The open prompt is Qt's own file dialog, opened to open a file. Shown
  // without a modal loop, so that nothing waits for a click.
  void theOpenPromptReadsJapanese() {
    QFileDialog prompt;
    prompt.setOption(QFileDialog::DontUseNativeDialog);
    prompt.setAcceptMode(QFileDialog::AcceptOpen);
    prompt.setFileMode(QFileDialog::AnyFile);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    auto* buttons = prompt.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY2(buttons, "the file dialog has no button box");
    const QList<QAbstractButton*> all = buttons->buttons();
    QCOMPARE(all.size(), 2);
    for (const QAbstractButton* button : all)
      QVERIFY2(IsJapanese(button->text()), qPrintable(button->text()));
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      auto* label = prompt.findChild<QLabel*>(QString::fromLatin1(name));
      QVERIFY2(label, name);
      QVERIFY2(IsJapanese(label->text()), qPrintable(label->text()));
    }
    prompt.close();
  }

  // The type column of the prompt's detail view, which Qt's catalogue leaves
  // in English for a folder.
  void theOpenPromptsTypeColumnReadsJapaneseForAFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFileDialog prompt(nullptr, QString(), dir.path());
    prompt.setOption(QFileDialog::DontUseNativeDialog);
    prompt.setViewMode(QFileDialog::Detail);
    auto* model = prompt.findChild<QFileSystemModel*>();
    QVERIFY2(model, "the file dialog has no file system model");
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    // The model reads the folder on a thread of its own.
    QString type;
    QTRY_VERIFY2_WITH_TIMEOUT(
        !(type = model->index(dir.filePath(QStringLiteral("sub")), 2).data().toString()).isEmpty(),
        "the folder's type never came", 30000);
    QVERIFY2(IsJapanese(type), qPrintable(type));
    prompt.close();
  }

  void aTextBoxContextMenuReadsJapanese() {
    QLineEdit box(QStringLiteral("H2O"));
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
      if (!action->isSeparator()) texts << action->text();
    QVERIFY(texts.size() >= 6);  // undo, redo, cut, copy, paste, delete, select all
    for (const QString& text : texts) QVERIFY2(IsJapanese(text), qPrintable(text));
  }
};

QTEST_MAIN(ToolkitTranslationTest)
#include "toolkit_translation_test.moc"
