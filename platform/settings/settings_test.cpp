#include "platform/settings/settings.h"

#include "platform/core/error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

extern char** environ;

namespace pelorin {
namespace {

const QString kApp = QStringLiteral("chemical");
const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("DataBaseFileName");

// Every test gets its own empty configuration home.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
  }
  void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

  QString storePath() const { return home_.path() + QStringLiteral("/Pelorin/chemical.ini"); }

  void writeStore(const QByteArray& contents) {
    ASSERT_TRUE(QDir().mkpath(home_.path() + QStringLiteral("/Pelorin")));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }

  // A settings_save_loop saving into this test's store, its values padded
  // by `padding` characters; its pid, or 0 when it cannot be started.
  pid_t startSaveLoop(int padding = 0) {
    // The child's scratch files go into the test's home, not the shared /tmp.
    const QByteArray tmp = (home_.path() + QStringLiteral("/tmp")).toUtf8();
    if (!QDir().mkpath(QString::fromUtf8(tmp))) return 0;
    const QByteArray xdgEnv = "XDG_CONFIG_HOME=" + home_.path().toUtf8();
    const QByteArray tmpEnv = "TMPDIR=" + tmp;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
      if (strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && strncmp(*e, "TMPDIR=", 7) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(xdgEnv.constData()));
    env.push_back(const_cast<char*>(tmpEnv.constData()));
    env.push_back(nullptr);
    char program[] = SAVE_LOOP_PATH;
    char app[] = "chemical";
    char prefix[] = "/child";
    QByteArray paddingText = QByteArray::number(padding);
    char* argv[] = {program, app, prefix, paddingText.data(), nullptr};
    pid_t child = 0;
    return posix_spawn(&child, program, nullptr, nullptr, argv, env.data()) == 0 ? child : 0;
  }

  // The files beside the store, hidden ones too, by name.
  QStringList filesBesideTheStore() const {
    return QDir(QFileInfo(storePath()).absolutePath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QTemporaryDir home_;
};

TEST_F(SettingsTest, TheStoreIsOneIniFilePerApplicationUnderTheConfigHome) {
  EXPECT_EQ(SettingsFilePath(kApp), storePath());
  SaveSetting(kApp, kSection, kKey, QStringLiteral("/data/chemical.mdb"));
  QFile file(storePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Settings]\nDataBaseFileName=/data/chemical.mdb\n"));
}

TEST_F(SettingsTest, NothingStoredReadsAsTheDefault) {
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("fallback")), QStringLiteral("fallback"));
  EXPECT_EQ(GetSetting(kApp, kSection, kKey), QString());
  SaveSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("x"));
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("fallback")), QStringLiteral("fallback"));
  EXPECT_EQ(GetSetting(QStringLiteral("Tovrin"), kSection, QStringLiteral("Other"), QStringLiteral("d")),
            QStringLiteral("d"));
}

TEST_F(SettingsTest, TheConfigHomeIsReadAtEveryCall) {
  SaveSetting(kApp, kSection, kKey, QStringLiteral("first"));
  QTemporaryDir other;
  qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("none")), QStringLiteral("none"));
  SaveSetting(kApp, kSection, kKey, QStringLiteral("second"));
  EXPECT_TRUE(QFile::exists(other.path() + QStringLiteral("/Pelorin/chemical.ini")));

  // Unset, the store lies under ~/.config.
  const QByteArray oldHome = qgetenv("HOME");
  qunsetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home_.path().toUtf8());
  EXPECT_EQ(SettingsFilePath(kApp), home_.path() + QStringLiteral("/.config/Pelorin/chemical.ini"));
  qputenv("HOME", oldHome);
}

struct RoundTripCase {
  const char* name;
  const char16_t* value;
};

class RoundTrip : public SettingsTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, AValueReadsBackUnchanged) {
  const QString value = QString::fromUtf16(GetParam().value);
  SaveSetting(kApp, kSection, kKey, value);
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("<none>")), value);
}

const RoundTripCase kRoundTripCases[] = {
    {"plain", u"/home/user/chemical.mdb"},
    {"japanese_and_blanks", u"/home/ユーザー/化学 データ/ﾃﾞｰﾀﾍﾞｰｽ 1.mdb"},
    {"ini_specials", u"/tmp/a=b;c#d[e]f\\g\"h'i`j,k.mdb"},
    {"comma_and_blank", u"/tmp/a, b.mdb"},
    {"leading_and_trailing_blanks", u"  /tmp/x.mdb  "},
    {"line_feeds_and_controls", u"/tmp/a\nb\r\nc\td\x01" u"e\x7f.mdb\n"},
    {"qt_variant_marker", u"@Variant(\\0\\0\\0\\x7f)"},
    {"at_signs", u"@@x@"},
    {"section_like", u"[General]\n[Settings]\nDataBaseFileName=/evil.mdb"},
    {"percent", u"%General%U0041"},
    {"empty", u""},
    {"pattern_after_cancel", u"*.mdb"},
    {"non_bmp", u"/tmp/\U0001F9EA.mdb"},
};

INSTANTIATE_TEST_SUITE_P(Values, RoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The store stays the file QSettings reads and writes: what one writes, the
// other reads back unchanged, in either direction, with other keys beside it.
TEST_P(RoundTrip, QSettingsReadsWhatASaveWritesAndTheOtherWayRound) {
  const QString value = QString::fromUtf16(GetParam().value);
  SaveSetting(kApp, QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("120"));
  SaveSetting(kApp, kSection, kKey, value);
  {
    QSettings qt(storePath(), QSettings::IniFormat);
    EXPECT_EQ(qt.status(), QSettings::NoError);
    EXPECT_EQ(qt.value(kSection + QStringLiteral("/") + kKey).toString(), value);
    EXPECT_EQ(qt.value(QStringLiteral("Window/Left")).toString(), QStringLiteral("120"));
  }

  QTemporaryDir other;
  qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
  ASSERT_TRUE(QDir().mkpath(other.path() + QStringLiteral("/Pelorin")));
  {
    QSettings qt(other.path() + QStringLiteral("/Pelorin/chemical.ini"), QSettings::IniFormat);
    qt.setValue(QStringLiteral("Window/Left"), QStringLiteral("120"));
    qt.setValue(kSection + QStringLiteral("/") + kKey, value);
  }
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("<none>")), value);
  SaveSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("x"));
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("<none>")), value);
  EXPECT_EQ(GetSetting(kApp, QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("120"));
}

TEST_F(SettingsTest, ASaveKeepsTheOtherKeysAndSections) {
  SaveSetting(kApp, kSection, kKey, QStringLiteral("old"));
  SaveSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("keep me"));
  SaveSetting(kApp, QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("120"));
  SaveSetting(QStringLiteral("Tovrin"), kSection, kKey, QStringLiteral("tovrin's"));
  SaveSetting(kApp, kSection, kKey, QStringLiteral("new"));

  EXPECT_EQ(GetSetting(kApp, kSection, kKey), QStringLiteral("new"));
  EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Other")), QStringLiteral("keep me"));
  EXPECT_EQ(GetSetting(kApp, QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("120"));
  EXPECT_EQ(GetSetting(QStringLiteral("Tovrin"), kSection, kKey), QStringLiteral("tovrin's"));
}

TEST_F(SettingsTest, AValueSavedAMomentAgoWithTheSameLengthIsReadBack) {
  // Same length, same second: a reader that trusts size and time reads stale.
  for (const char* value : {"/tmp/a.mdb", "/tmp/b.mdb", "/tmp/c.mdb"}) {
    SaveSetting(kApp, kSection, kKey, QString::fromLatin1(value));
    EXPECT_EQ(GetSetting(kApp, kSection, kKey), QString::fromLatin1(value));
  }
}

// The file's identity: a replace by rename gives the store a new inode.
ino_t Inode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(SettingsTest, ASaveOfTheValueStoredAlreadyLeavesTheFileAlone) {
  SaveSetting(kApp, kSection, kKey, QStringLiteral("/data/chemical.mdb"));
  const ino_t first = Inode(storePath());
  ASSERT_NE(first, 0u);
  SaveSetting(kApp, kSection, kKey, QStringLiteral("/data/chemical.mdb"));
  EXPECT_EQ(Inode(storePath()), first) << "an identical save replaced the file";
  SaveSetting(kApp, kSection, kKey, QStringLiteral("/data/other.mdb"));
  EXPECT_NE(Inode(storePath()), first) << "a changed value was not written";
  EXPECT_EQ(GetSetting(kApp, kSection, kKey), QStringLiteral("/data/other.mdb"));
}

TEST_F(SettingsTest, ASaveKeepsTheStoresPermissionsAndOneLockFileAndLeavesNothingElse) {
  SaveSetting(kApp, kSection, kKey, QStringLiteral("a"));
  ASSERT_TRUE(QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup));
  const ino_t lock = Inode(storePath() + QStringLiteral(".lock"));
  ASSERT_NE(lock, 0u);
  for (const char* value : {"b", "c"}) SaveSetting(kApp, kSection, kKey, QString::fromLatin1(value));
  EXPECT_EQ(QFile::permissions(storePath()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadUser |
                QFileDevice::WriteUser);
  EXPECT_EQ(Inode(storePath() + QStringLiteral(".lock")), lock) << "the lock file was made anew";
  EXPECT_EQ(QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("chemical.ini"), QStringLiteral("chemical.ini.lock")}));
}

TEST_F(SettingsTest, ASaveThroughASymbolicLinkReplacesTheFileItNames) {
  const QString real = home_.path() + QStringLiteral("/real.ini");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(storePath()).absolutePath()));
  {
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nOther=keep\n");
  }
  ASSERT_TRUE(QFile::link(real, storePath()));
  SaveSetting(kApp, kSection, kKey, QStringLiteral("linked"));
  EXPECT_TRUE(QFileInfo(storePath()).isSymLink());
  QFile file(real);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Settings]\nOther=keep\nDataBaseFileName=linked\n"));
}

struct DamagedCase {
  const char* name;
  QByteArray contents;
};

class DamagedStore : public SettingsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStore, ReadsAsNothingStoredAndASaveRepairsIt) {
  writeStore(GetParam().contents);
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("default")), QStringLiteral("default"));
  SaveSetting(kApp, kSection, kKey, QStringLiteral("/tmp/x.mdb"));
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("default")), QStringLiteral("/tmp/x.mdb"));
}

const DamagedCase kDamagedCases[] = {
    {"unclosed_section", QByteArray("[Settings\nDataBaseFileName=/tmp/old.mdb\n")},
    {"line_without_equals", QByteArray("[Settings]\nDataBaseFileName=/tmp/old.mdb\ngarbage line\n")},
    {"binary", QByteArray("\x00\xff\xfe[\x01\x02\nDataBase\x00FileName\xc3", 18)},
};

INSTANTIATE_TEST_SUITE_P(Contents, DamagedStore, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AnEmptyStoreReadsAsNothingStored) {
  writeStore(QByteArray());
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("default")), QStringLiteral("default"));
}

TEST_F(SettingsTest, AFailedSaveNamesTheFileAndTheReason) {
  // The store's folder cannot be made: a file stands in its place.
  QFile blocker(home_.path() + QStringLiteral("/Pelorin"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    SaveSetting(kApp, kSection, kKey, QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Settings);
    EXPECT_EQ(e.message(), QStringLiteral("Cannot save the setting to %1: cannot create the folder %2: %3")
                               .arg(storePath(), home_.path() + QStringLiteral("/Pelorin"),
                                    QString::fromLocal8Bit(std::strerror(EEXIST))));
  }
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("default")), QStringLiteral("default"));
}

// A save into the store fails with the Settings error that names the store.
void ExpectSaveFailsNamingTheStore() {
  try {
    SaveSetting(kApp, kSection, kKey, QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Settings);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot save the setting to ") +
                                       SettingsFilePath(kApp) + QStringLiteral(": ")))
        << e.what();
  }
}

TEST_F(SettingsTest, AnUnreadableStoreReadsAsNothingStoredAndIsNotOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  SaveSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("keep"));
  ASSERT_TRUE(QFile::setPermissions(storePath(), QFileDevice::WriteOwner));
  EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("d")), QStringLiteral("d"));
  ExpectSaveFailsNamingTheStore();
  ASSERT_TRUE(QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Other")), QStringLiteral("keep"));
}

TEST_F(SettingsTest, AReadOnlyFolderFailsTheSaveWithTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  const QString folder = QFileInfo(storePath()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  try {
    SaveSetting(kApp, kSection, kKey, QStringLiteral("x"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Cannot save the setting to %1: cannot create the lock file %1.lock: %2")
                               .arg(storePath(), QString::fromLocal8Bit(std::strerror(EACCES))));
  }
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

TEST_F(SettingsTest, AFolderInPlaceOfTheStoreReadsAsNothingStoredAndFailsToSave) {
  ASSERT_TRUE(QDir().mkpath(storePath()));
  EXPECT_EQ(GetSetting(kApp, kSection, kKey, QStringLiteral("d")), QStringLiteral("d"));
  ExpectSaveFailsNamingTheStore();
  EXPECT_TRUE(QFileInfo(storePath()).isDir());
}

TEST_F(SettingsTest, AnApplicationNameThatIsNoFileNameIsRefused) {
  EXPECT_EQ(GetSetting(QStringLiteral("../evil"), kSection, kKey, QStringLiteral("d")), QStringLiteral("d"));
  try {
    SaveSetting(QStringLiteral("../evil"), kSection, kKey, QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Settings);
  }
  EXPECT_FALSE(QFile::exists(home_.path() + QStringLiteral("/evil.ini")));
}

// What saves killed before their rename leave, beside what others keep
// there: a save removes the first, whose writer is gone, and nothing else.
TEST_F(SettingsTest, ASaveRemovesOnlyTheTemporaryFilesOfItsStoreWhoseWriterIsGone) {
  SaveSetting(kApp, kSection, kKey, QStringLiteral("a"));
  const QString folder = QFileInfo(storePath()).absolutePath();
  const QStringList kept = {
      QStringLiteral("chemical.ini.ABC.new"),        // no name a save makes
      QStringLiteral("chemical.ini.abc12345.new"),   // nor this: too long
      QStringLiteral("chemical.ini.abc.new.orig"),   // a user's copy
      QStringLiteral("chemical.ini.live.new"),       // its writer still lives
      QStringLiteral("other.ini.abc.new"),           // another store's
  };
  for (const QString& name : kept + QStringList{QStringLiteral("chemical.ini.x7.new"), QStringLiteral("chemical.ini.1a2b3c.new")}) {
    QFile file(folder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write("[Settings]\nDataBaseFileName=half");
  }
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("chemical.ini.d1r.new")));
  // A writer that lives holds the lock on its temporary file.
  const int live = ::open(QFile::encodeName(folder + QStringLiteral("/chemical.ini.live.new")).constData(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  SaveSetting(kApp, kSection, kKey, QStringLiteral("b"));
  ::close(live);

  QStringList expected = kept + QStringList{QStringLiteral("chemical.ini"), QStringLiteral("chemical.ini.d1r.new"),
                                            QStringLiteral("chemical.ini.lock")};
  expected.sort();
  EXPECT_EQ(filesBesideTheStore(), expected);
  EXPECT_EQ(GetSetting(kApp, kSection, kKey), QStringLiteral("b"));
}

// A save caught between making its temporary file and the rename, and
// killed there: the file stays until the next save removes it.
TEST_F(SettingsTest, ASaveKilledBeforeItsRenameLeavesAFileTheNextSaveRemoves) {
  SaveSetting(kApp, kSection, kKey, QStringLiteral("a"));
  const auto temporaries = [this] {
    return filesBesideTheStore().filter(QRegularExpression(QStringLiteral("^chemical\\.ini\\.[0-9a-z]+\\.new$")));
  };
  // Values of megabytes, so that each save spends a while on its
  // temporary file.
  const pid_t child = startSaveLoop(4 << 20);
  ASSERT_GT(child, 0);
  // Killed whichever way the test ends, so that no stopped child is left.
  struct Killed {
    pid_t pid;
    ~Killed() { Now(); }
    void Now() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = 0;
    }
  } killed{child};
  bool caught = false;
  for (QDeadlineTimer deadline(60000); !caught && !deadline.hasExpired();) {
    if (temporaries().isEmpty()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    // Stopped, the child stays where it is: still before its rename if the
    // file is still there.
    ASSERT_EQ(::kill(child, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    caught = !temporaries().isEmpty();
    if (!caught) {
      ASSERT_EQ(::kill(child, SIGCONT), 0);
    }
  }
  killed.Now();
  ASSERT_TRUE(caught) << "no save was caught before its rename within a minute";
  ASSERT_EQ(temporaries().size(), 1) << "the killed save left its temporary file";

  SaveSetting(kApp, kSection, kKey, QStringLiteral("after"));
  EXPECT_EQ(filesBesideTheStore(), QStringList({QStringLiteral("chemical.ini"), QStringLiteral("chemical.ini.lock")}));
  EXPECT_EQ(GetSetting(kApp, kSection, kKey), QStringLiteral("after"));
}

// A child saves in a loop and is killed at random moments; after every kill
// the store must read back as one whole value that the child wrote, or the
// one before, with the other key intact.
TEST_F(SettingsTest, AProcessKilledWhileSavingLeavesAWholeStore) {
  const QString initial = QStringLiteral("/initial/0//end");
  SaveSetting(kApp, kSection, kKey, initial);
  SaveSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("keep"));


  const QRegularExpression shape(QStringLiteral("^/(initial|child)/(\\d+)/(x*)/end$"));
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> delayMs(0, 30);
  QSet<QString> seen;
  for (int round = 0; round < 50; ++round) {
    const pid_t child = startSaveLoop();
    ASSERT_GT(child, 0);
    // Kill it among its saves: once the child has written its first value
    // (its start takes a while, longer under the sanitizers), at a random
    // moment after that.
    const QString before = GetSetting(kApp, kSection, kKey);
    for (int wait = 0; wait < 2000 && GetSetting(kApp, kSection, kKey) == before; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself in round " << round;

    const QString value = GetSetting(kApp, kSection, kKey, QStringLiteral("<nothing>"));
    const QRegularExpressionMatch match = shape.match(value);
    ASSERT_TRUE(match.hasMatch()) << "round " << round << ": " << value.toStdString();
    EXPECT_EQ(match.captured(2).toInt(), match.captured(3).size()) << value.toStdString();
    ASSERT_EQ(GetSetting(kApp, kSection, QStringLiteral("Other")), QStringLiteral("keep"));
    seen.insert(value);
  }
  // The kills must have landed among saves, not only before the first.
  EXPECT_GT(seen.size(), 2);
}

}  // namespace
}  // namespace pelorin
