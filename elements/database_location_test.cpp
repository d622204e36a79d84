#include "elements/database_location.h"

#include "platform/core/error.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"
#include "platform/dialogs/common_dialog.h"
#include "platform/dialogs/testing/dialog_user.h"
#include "platform/settings/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

namespace pelorin {
namespace {

const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("DataBaseFileName");

void WriteElementTable(const QString& path, const QString& tableName = QStringLiteral("ATOMS")) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  jet4::WriteDatabase(path, {jet4::Table{tableName,
                                         {{"ID", jet4::ColumnType::Long},
                                          {"SYMBOL", jet4::ColumnType::Text, 3},
                                          {"WEIGHT", jet4::ColumnType::Double}},
                                         {{int32_t{1}, QStringLiteral("H"), 1.008},
                                          {int32_t{2}, QStringLiteral("He"), 4.0026}}}});
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using dialogs::testing::DialogUser;
using dialogs::testing::FileDialogView;

// Answers `expected` open prompts the way a user would: picks `choice` by
// typing it, or cancels when there is none; notes how each was set up.
// Given a list, answers one prompt with each choice in turn.
class PromptUser {
 public:
  explicit PromptUser(std::optional<QString> choice, int expected)
      : PromptUser(QList<std::optional<QString>>(expected, choice)) {}
  explicit PromptUser(QList<std::optional<QString>> choices)
      : user_(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject,
              [this, choices](QDialog* dialog) {
                const std::optional<QString> choice = choices.value(prompts_.size());
                prompts_ << dialogs::testing::LookAt(static_cast<QFileDialog*>(dialog));
                return choice ? dialogs::testing::TypeFileName(*choice)(dialog)
                              : dialogs::testing::ClickCancel()(dialog);
              },
              int(choices.size())) {}

  const QList<FileDialogView>& prompts() const { return prompts_; }
  bool done() const { return user_.Done(); }
  QString problem() const { return user_.Problem(); }

 private:
  QList<FileDialogView> prompts_;
  DialogUser user_;
};

}  // namespace

// One run of the server, as the locating and saving steps see it: an
// executable in <home>/bin, its settings under <home>/config.
class DatabaseLocationTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> home_;
  QString exe_;
  QString defaultFile_;

  QString stored() const { return GetSetting("chemical", kSection, kKey, QStringLiteral("<nothing>")); }

  struct Run {
    QString name;
    DataControl data;
    CommonDialog dialog;
    int unloads = 0;
  };

  void locate(Run& run) {
    LocateDataBaseFile(run.name, run.data, run.dialog, [&run] { ++run.unloads; }, exe_);
  }

 private slots:
  void init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    qputenv("XDG_CONFIG_HOME", home_->filePath("config").toUtf8());
    exe_ = home_->filePath("bin/chemical");
    defaultFile_ = home_->filePath("bin/chemical.mdb");
  }
  void cleanup() {
    qunsetenv("XDG_CONFIG_HOME");
    home_.reset();
  }

  void fileExists_data() {
    QTest::addColumn<QString>("name");  // relative to the temporary home
    QTest::addColumn<bool>("expected");
    QTest::newRow("a file") << "bin/chemical.mdb" << true;
    QTest::newRow("a file of length zero") << "empty.mdb" << true;
    QTest::newRow("a folder") << "bin" << false;
    QTest::newRow("a missing file") << "gone.mdb" << false;
    QTest::newRow("a pattern is no file") << "bin/*.mdb" << false;
    QTest::newRow("a file whose name is a pattern") << "odd/*.mdb" << true;
    QTest::newRow("a link to a file") << "link.mdb" << true;
    QTest::newRow("a dangling link") << "dangling.mdb" << false;
    QTest::newRow("a pipe") << "pipe.mdb" << false;
  }
  void fileExists() {
    QFETCH(QString, name);
    QFETCH(bool, expected);
    WriteElementTable(defaultFile_);
    QVERIFY(WriteBytes(home_->filePath("empty.mdb"), QByteArray()));
    QVERIFY(WriteBytes(home_->filePath("odd/*.mdb"), QByteArray("x")));
    QVERIFY(QFile::link(defaultFile_, home_->filePath("link.mdb")));
    QVERIFY(QFile::link(home_->filePath("gone.mdb"), home_->filePath("dangling.mdb")));
    QCOMPARE(::mkfifo(QFile::encodeName(home_->filePath("pipe.mdb")).constData(), 0600), 0);
    QCOMPARE(FileExists(home_->filePath(name)), expected);
  }

  void fileExistsOfNothing() {
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(home_->filePath("bin/chemical.mdb") + QChar(0) + "x"));
  }

  void defaultPath_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("defaultFile");
    QTest::newRow("the deliverable") << "/opt/pelorin/bin/chemical" << "chemical"
                                     << "/opt/pelorin/bin/chemical.mdb";
    QTest::newRow("an extension is dropped") << "/opt/chemical.bin" << "chemical" << "/opt/chemical.mdb";
    QTest::newRow("only the last extension") << "/opt/my.tool.bin" << "my.tool" << "/opt/my.tool.mdb";
    QTest::newRow("at the root, one slash") << "/chemical" << "chemical" << "/chemical.mdb";
    QTest::newRow("japanese and blanks") << u"/home/化学 者/chemical"_qs << "chemical"
                                         << u"/home/化学 者/chemical.mdb"_qs;
  }
  void defaultPath() {
    QFETCH(QString, executable);
    QFETCH(QString, application);
    QFETCH(QString, defaultFile);
    QCOMPARE(DatabaseSettingsApplication(executable), application);
    QCOMPARE(DefaultDataBaseFileName(executable), defaultFile);
  }

  void nothingStoredAndTheDefaultPresentBindsWithoutAPrompt() {
    WriteElementTable(defaultFile_);
    PromptUser user(std::nullopt, 0);
    Run run;
    locate(run);
    QCOMPARE(user.prompts().size(), 0);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(run.unloads, 0);
    QCOMPARE(run.name, defaultFile_);
    QVERIFY(run.data.IsOpen());
    QCOMPARE(run.data.DatabaseName, defaultFile_);
    QCOMPARE(run.data.RecordSource, QStringLiteral("ATOMS"));
    run.data.FindFirst(u"SYMBOL", u"he");
    QVERIFY(!run.data.NoMatch());
    QCOMPARE(stored(), QStringLiteral("<nothing>"));  // nothing is stored before the release
  }

  void aGoneFileIsAskedForAndTheChoiceStoredOnlyAtTheRelease() {
    WriteElementTable(defaultFile_);  // the default would do, but a path is stored
    SaveSetting("chemical", kSection, kKey, home_->filePath("gone/chemical.mdb"));
    const QString chosen = home_->filePath(u"化学 データ/元素;表 = #1 'x' \\ [Settings] .mdb"_qs);
    WriteElementTable(chosen);

    Run run;
    {
      PromptUser user(chosen, 1);
      locate(run);
      QCOMPARE(user.prompts().size(), 1);
    QVERIFY2(user.done(), qPrintable(user.problem()));
      const FileDialogView& seen = user.prompts().first();
      QCOMPARE(seen.types, (QStringList{u"ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)"_qs, u"全てのﾌｧｲﾙ(*.*)"_qs}));
      QCOMPARE(seen.selectedType, 0);
      QCOMPARE(seen.fileNameBox, QStringLiteral("*.mdb"));
    }
    // Bound at once ...
    QCOMPARE(run.name, chosen);
    QCOMPARE(run.unloads, 0);
    QVERIFY(run.data.IsOpen());
    QCOMPARE(run.data.DatabaseName, chosen);
    // ... stored only by the saving step.
    QCOMPARE(stored(), home_->filePath("gone/chemical.mdb"));
    SaveDataBaseFileName(run.name, exe_);
    QCOMPARE(stored(), chosen);

    // The next creation finds it without asking.
    PromptUser user(std::nullopt, 0);
    Run next;
    locate(next);
    QCOMPARE(user.prompts().size(), 0);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(next.name, chosen);
    QVERIFY(next.data.IsOpen());
  }

  void aStoredPathWithAnyCharacterIsFoundAgain() {
    // Quotes and line feeds: characters the prompt's name box cannot take,
    // yet a path may hold.
    const QString odd = home_->filePath(u" 化学/\"quoted\" a=b;c#d\nline ' \\ .mdb "_qs);
    WriteElementTable(odd);
    SaveDataBaseFileName(odd, exe_);
    PromptUser user(std::nullopt, 0);
    Run run;
    locate(run);
    QCOMPARE(user.prompts().size(), 0);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(run.name, odd);
    QVERIFY(run.data.IsOpen());
    QCOMPARE(run.data.DatabaseName, odd);
  }

  void aCancelUnloadsAndStoresThePatternSoTheNextRunAsksAgain() {
    PromptUser user(std::nullopt, 2);
    Run run;
    locate(run);
    QCOMPARE(user.prompts().size(), 1);
    QCOMPARE(run.unloads, 1);
    QCOMPARE(run.name, QStringLiteral("*.mdb"));
    QVERIFY(!run.data.IsOpen());
    SaveDataBaseFileName(run.name, exe_);
    QCOMPARE(stored(), QStringLiteral("*.mdb"));

    WriteElementTable(defaultFile_);  // the stored pattern wins over the default
    Run next;
    locate(next);
    QCOMPARE(user.prompts().size(), 2);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(next.unloads, 1);
  }

  void aChosenNameThatIsNoFileUnloads() {
    PromptUser user(home_->filePath("typed but missing.mdb"), 1);
    Run run;
    locate(run);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(run.name, home_->filePath("typed but missing.mdb"));
    QCOMPARE(run.unloads, 1);
    QVERIFY(!run.data.IsOpen());
  }

  void aFileTheEngineCannotReadFailsWithTheEnginesError_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("length zero") << 0;
    QTest::newRow("no Access file") << 1;
    QTest::newRow("no table ATOMS") << 2;
  }
  void aFileTheEngineCannotReadFailsWithTheEnginesError() {
    QFETCH(int, kind);
    const QString file = home_->filePath("bad.mdb");
    if (kind == 0) QVERIFY(WriteBytes(file, QByteArray()));
    if (kind == 1) QVERIFY(WriteBytes(file, QByteArray("Standard Jet DB? no, a text file\n").repeated(200)));
    if (kind == 2) WriteElementTable(file, QStringLiteral("ELEMENTS"));
    SaveSetting("chemical", kSection, kKey, file);

    PromptUser user(std::nullopt, 0);
    Run run;
    try {
      locate(run);
      QFAIL("no error");
    } catch (const Error& e) {
      QCOMPARE(e.code(), ErrorCode::Database);
      QVERIFY2(e.message().contains(file), e.what());
    }
    QCOMPARE(user.prompts().size(), 0);  // the file is there: no prompt
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(run.unloads, 0);
    QCOMPARE(run.name, file);
    QVERIFY(!run.data.IsOpen());
  }

  // Told of and asked again, with the same prompt, for as long as the user
  // names files the engine cannot open as an element table: a stored one
  // or one picked. The prompt's cancel unloads as at the first prompt.
  void aFileThatIsNoElementTableIsToldOfAndAskedForAgain_data() {
    QTest::addColumn<QString>("storedFile");      // relative to the home
    QTest::addColumn<QStringList>("picks");       // each prompt's answer; "" cancels
    QTest::addColumn<QStringList>("told");        // the files whose errors were told
    QTest::addColumn<QString>("bound");           // empty: unloaded
    QTest::newRow("stored, then a good pick") << "bad.mdb" << QStringList{"good.mdb"} << QStringList{"bad.mdb"}
                                              << "good.mdb";
    QTest::newRow("stored, then a cancel") << "bad.mdb" << QStringList{""} << QStringList{"bad.mdb"} << "";
    QTest::newRow("gone, two bad picks, a good one")
        << "gone.mdb" << QStringList{"bad.mdb", "empty.mdb", "good.mdb"} << QStringList{"bad.mdb", "empty.mdb"}
        << "good.mdb";
    QTest::newRow("stored, then a name of no file") << "bad.mdb" << QStringList{"typed.mdb"}
                                                    << QStringList{"bad.mdb"} << "";
  }
  void aFileThatIsNoElementTableIsToldOfAndAskedForAgain() {
    QFETCH(QString, storedFile);
    QFETCH(QStringList, picks);
    QFETCH(QStringList, told);
    QFETCH(QString, bound);
    WriteElementTable(home_->filePath("good.mdb"));
    WriteElementTable(home_->filePath("bad.mdb"), QStringLiteral("ELEMENTS"));
    QVERIFY(WriteBytes(home_->filePath("empty.mdb"), QByteArray()));
    SaveSetting("chemical", kSection, kKey, home_->filePath(storedFile));
    QList<std::optional<QString>> choices;
    for (const QString& pick : picks)
      choices << (pick.isEmpty() ? std::nullopt : std::optional<QString>(home_->filePath(pick)));

    PromptUser user(choices);
    Run run;
    QStringList tellings;
    LocateDataBaseFile(run.name, run.data, run.dialog, [&run] { ++run.unloads; }, exe_, [&](const Error& e) {
      QCOMPARE(e.code(), ErrorCode::Database);
      tellings << e.message();
    });
    QVERIFY2(user.done(), qPrintable(user.problem()));
    for (const FileDialogView& seen : user.prompts()) {
      QCOMPARE(seen.types, (QStringList{u"ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)"_qs, u"全てのﾌｧｲﾙ(*.*)"_qs}));
      QCOMPARE(seen.selectedType, 0);
      QCOMPARE(seen.fileNameBox, QStringLiteral("*.mdb"));
    }
    QCOMPARE(tellings.size(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i)
      QVERIFY2(tellings[i].contains(home_->filePath(told[i])), qPrintable(tellings[i]));
    QCOMPARE(run.unloads, bound.isEmpty() ? 1 : 0);
    QCOMPARE(run.data.IsOpen(), !bound.isEmpty());
    if (!bound.isEmpty()) QCOMPARE(run.name, home_->filePath(bound));
    if (bound.isEmpty()) QVERIFY(!FileExists(run.name));
    QCOMPARE(stored(), home_->filePath(storedFile));  // nothing is stored before the release
  }

  // The user's own pick: bound at once when it is an element table; a bad
  // pick is told of and asked again, and a cancel keeps the table bound.
  void choosingAFileBindsItOrKeepsTheTableBound_data() {
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<int>("tellings");
    QTest::addColumn<QString>("chosen");  // empty: nothing chosen, the old table stays
    QTest::newRow("a good pick") << QStringList{"other.mdb"} << 0 << "other.mdb";
    QTest::newRow("a bad pick, then a good one") << QStringList{"bad.mdb", "other.mdb"} << 1 << "other.mdb";
    QTest::newRow("a bad pick, then a cancel") << QStringList{"bad.mdb", ""} << 1 << "";
    QTest::newRow("a cancel") << QStringList{""} << 0 << "";
  }
  void choosingAFileBindsItOrKeepsTheTableBound() {
    QFETCH(QStringList, picks);
    QFETCH(int, tellings);
    QFETCH(QString, chosen);
    WriteElementTable(defaultFile_);
    WriteElementTable(home_->filePath("other.mdb"));
    WriteElementTable(home_->filePath("bad.mdb"), QStringLiteral("ELEMENTS"));
    QList<std::optional<QString>> choices;
    for (const QString& pick : picks)
      choices << (pick.isEmpty() ? std::nullopt : std::optional<QString>(home_->filePath(pick)));
    Run run;
    locate(run);
    PromptUser user(choices);
    int told = 0;
    const std::optional<QString> answer =
        ChooseDataBaseFile(run.data, run.dialog, [&](const Error&) { ++told; });
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(told, tellings);
    QVERIFY(run.data.IsOpen());
    const QString expected = chosen.isEmpty() ? defaultFile_ : home_->filePath(chosen);
    QCOMPARE(run.data.DatabaseName, expected);
    QCOMPARE(answer.has_value(), !chosen.isEmpty());
    if (answer) QCOMPARE(*answer, expected);
    run.data.FindFirst(u"SYMBOL", u"he");
    QVERIFY(!run.data.NoMatch());
    QCOMPARE(stored(), QStringLiteral("<nothing>"));
  }

  void aDamagedSettingsFileReadsAsNothingStored() {
    WriteElementTable(defaultFile_);
    QVERIFY(WriteBytes(SettingsFilePath("chemical"), QByteArray("[Settings\n\x01\x02garbage\n")));
    PromptUser user(std::nullopt, 0);
    Run run;
    locate(run);
    QCOMPARE(user.prompts().size(), 0);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(run.name, defaultFile_);
    QVERIFY(run.data.IsOpen());
    SaveDataBaseFileName(run.name, exe_);
    QCOMPARE(stored(), defaultFile_);
  }

  void theSavingStepStoresWhateverTheNameHolds() {
    for (const QString& name : {QString(), QStringLiteral("*.mdb"), u" /no/such \n file.mdb "_qs}) {
      SaveDataBaseFileName(name, exe_);
      QCOMPARE(GetSetting("chemical", kSection, kKey, QStringLiteral("<nothing>")), name);
    }
  }

  void installedDataPath_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("installedFile");
    QTest::newRow("a package") << "/usr/bin/chemical" << "/usr/share/pelorin/chemical.mdb";
    QTest::newRow("another prefix") << u"/opt/化学 者/bin/chemical"_qs
                                    << u"/opt/化学 者/share/pelorin/chemical.mdb"_qs;
    QTest::newRow("the application name") << "/usr/local/bin/my.tool.bin"
                                          << "/usr/local/share/pelorin/my.tool.mdb";
  }
  void installedDataPath() {
    QFETCH(QString, executable);
    QFETCH(QString, installedFile);
    QCOMPARE(InstalledDataBaseFileName(executable), installedFile);
  }

  // Nothing stored: which file the locating steps take, beside the program
  // (bin/) or in the installed data folder (share/pelorin/), and whether they ask.
  void nothingStoredTakesTheFileBesideThenTheInstalledOne_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("taken");  // relative to the home; empty: the prompt's cancel
    QTest::newRow("only beside, as in a build tree") << true << false << "bin/chemical.mdb";
    QTest::newRow("only installed, as in a package") << false << true << "share/pelorin/chemical.mdb";
    QTest::newRow("both: the one beside wins") << true << true << "bin/chemical.mdb";
    QTest::newRow("neither: the prompt") << false << false << "";
  }
  void nothingStoredTakesTheFileBesideThenTheInstalledOne() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, taken);
    if (beside) WriteElementTable(defaultFile_);
    if (installed) WriteElementTable(home_->filePath("share/pelorin/chemical.mdb"));
    PromptUser user(std::nullopt, taken.isEmpty() ? 1 : 0);
    Run run;
    locate(run);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(user.prompts().size(), taken.isEmpty() ? 1 : 0);
    QCOMPARE(run.name, taken.isEmpty() ? QStringLiteral("*.mdb") : home_->filePath(taken));
    QCOMPARE(run.data.IsOpen(), !taken.isEmpty());
    QCOMPARE(stored(), QStringLiteral("<nothing>"));
  }

  // Nobody to ask (a server for a client that no user has seen): no prompt;
  // the remembered path is told and kept, so that the release stores it
  // unchanged, and the window is unloaded.
  void aMissingFileNobodyIsAskedForKeepsTheRememberedPath_data() {
    QTest::addColumn<QString>("storedPath");  // relative to the home; empty: nothing stored
    QTest::newRow("a stored path that is gone") << "unmounted/chemical.mdb";
    QTest::newRow("nothing stored and no file") << "";
  }
  void aMissingFileNobodyIsAskedForKeepsTheRememberedPath() {
    QFETCH(QString, storedPath);
    if (!storedPath.isEmpty()) SaveSetting("chemical", kSection, kKey, home_->filePath(storedPath));
    const QString remembered = storedPath.isEmpty() ? defaultFile_ : home_->filePath(storedPath);
    PromptUser user(std::nullopt, 0);
    Run run;
    QStringList told;
    LocateDataBaseFile(run.name, run.data, run.dialog, [&run] { ++run.unloads; }, exe_, {},
                       [&told](const QString& missing) { told << missing; });
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(user.prompts().size(), 0);
    QCOMPARE(told, QStringList{remembered});
    QCOMPARE(run.name, remembered);
    QCOMPARE(run.unloads, 1);
    QVERIFY(!run.data.IsOpen());
    QCOMPARE(stored(), storedPath.isEmpty() ? QStringLiteral("<nothing>") : remembered);
  }

  void aStoredPathThatIsGoneIsNotReplacedByTheInstalledFile() {
    WriteElementTable(home_->filePath("share/pelorin/chemical.mdb"));
    SaveSetting("chemical", kSection, kKey, home_->filePath("gone/chemical.mdb"));
    PromptUser user(std::nullopt, 1);
    Run run;
    locate(run);
    QVERIFY2(user.done(), qPrintable(user.problem()));
    QCOMPARE(user.prompts().size(), 1);
    QCOMPARE(run.unloads, 1);
    QCOMPARE(stored(), home_->filePath("gone/chemical.mdb"));
  }
};

}  // namespace pelorin

QTEST_MAIN(pelorin::DatabaseLocationTest)
#include "database_location_test.moc"
