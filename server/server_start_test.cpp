// The server's start situations, each run for real: the bus starts chemical
// for a client from a service file (through a small wrapper that logs each
// start and its exit status), or the test starts it as a user would. After
// each situation the table checks the exit statuses, that no process of ours
// is left, who owns the bus name, the server's stderr, and that the settings
// file is as it was.
#include "platform/automation/client/client.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/automation/testing/wait_for.h"
#include "platform/core/error.h"
#include "platform/data/jet4_writer.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <vector>

namespace pelorin {
namespace {

using automation::CreateObject;
using automation::Object;
using automation::testing::PrivateBus;
using namespace fixtures;

PrivateBus* gBus = nullptr;

constexpr int kDeadlineMs = 30000;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(contents);
}

// Waits, serving events, until `done` holds; false at the deadline.
bool WaitFor(const std::function<bool()>& done) { return automation::testing::WaitFor(done, kDeadlineMs); }

// One situation's folder: the wrapper the bus starts, its log and the
// servers' stderr.
struct Situation {
  QString folder;
  QString log() const { return folder + QLatin1String("/server.log"); }
  QString err() const { return folder + QLatin1String("/server.err"); }
  QString Stderr() const { return QString::fromUtf8(ReadAll(err())); }
  // The file whose bytes the situation must leave as they were.
  QString guarded = SettingsFilePath(QStringLiteral("chemical"));
  // Shell lines the wrapper runs before it starts the server.
  QString limits;

  // "start <pid>" and "end <pid> <status>" lines of the wrapper.
  QStringList Lines(const char* kind) const {
    QStringList found;
    for (const QString& line : QString::fromUtf8(ReadAll(log())).split(u'\n', Qt::SkipEmptyParts))
      if (line.startsWith(QLatin1String(kind) + u' ')) found << line;
    return found;
  }
};

using Step = void (*)(Situation&);

struct StartCase {
  const char* name;
  Step prepare;
  Step act;
  // Exit statuses of the servers the bus started, in order.
  std::vector<int> exits;
  // What each stderr line of those servers says, and how many there are.
  const char* stderrSays;
  int stderrLines;
};

void Nothing(Situation&) {}

QString SecondProcess(const QStringList& arguments, int* exitCode) {
  QProcess process;
  process.start(kChemical, arguments);
  if (!process.waitForFinished(kDeadlineMs)) {
    process.kill();
    process.waitForFinished(kDeadlineMs);
    ADD_FAILURE() << "chemical " << arguments.join(u' ').toStdString() << " did not end";
  }
  *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardError());
}

void WeighWater(const Object& substance) {
  substance.Put(QStringLiteral("Formula"), QStringLiteral("H2O"));
  EXPECT_NEAR(substance.Get(QStringLiteral("Weight")).toDouble(), 18.015, 1e-3);
}

// A stored file that is an Access database without the table ATOMS.
// A release whose save fails may answer with the Settings error.
void ReleaseFailingToSave(Object& substance) {
  try {
    substance.Release();
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::Settings) << error.what();
  }
}

void OneClient(Situation&) {
  Object substance = CreateObject(kIdentifier);
  WeighWater(substance);
  ReleaseFailingToSave(substance);
}

void StoreFileWithoutAtoms(Situation& s) {
  const QString path = s.folder + QLatin1String("/no atoms.mdb");
  jet4::WriteDatabase(path, {jet4::Table{QStringLiteral("ELEMENTS"),
                                         {{QStringLiteral("ID"), jet4::ColumnType::Long}},
                                         {{int32_t(1)}}}});
  StoreDatabasePath(path);
}

void FiveActivationsFail(Situation&) {
  for (int i = 0; i < 5; ++i) {
    try {
      CreateObject(kIdentifier);
      ADD_FAILURE() << "created over a file without ATOMS";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::Database) << error.what();
    }
    ASSERT_TRUE(gBus->WaitUntilUnowned(kIdentifier, kDeadlineMs)) << "activation " << i << " left the name owned";
  }
}

void SecondServerForAClient(Situation&) {
  Object substance = CreateObject(kIdentifier);
  const qint64 first = gBus->OwnerPid(kIdentifier);
  int status = 0;
  const QString err = SecondProcess({QStringLiteral("--embedding")}, &status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(err.contains(QStringLiteral("chemical: Pelorin.Automation.Error.Automation: Another server already serves")))
      << err.toStdString();
  EXPECT_EQ(gBus->OwnerPid(kIdentifier), first);
  WeighWater(substance);
}

void SecondUserStart(Situation&) {
  Object substance = CreateObject(kIdentifier);
  const qint64 first = gBus->OwnerPid(kIdentifier);
  int status = -1;
  const QString err = SecondProcess({}, &status);
  EXPECT_EQ(status, 0) << err.toStdString();
  EXPECT_EQ(gBus->OwnerPid(kIdentifier), first);
  WeighWater(substance);
  substance.Release();
  // The window is shown now: the idle time (1 s here) passes without an end.
  EXPECT_FALSE(gBus->WaitUntilUnowned(kIdentifier, 4000)) << "a server whose window is shown ended by idleness";
  ::kill(pid_t(first), SIGTERM);
}

// The settings file holds more than the server may write: every save fails
// as on a full disk, in the write itself. A file-size limit does this for
// root too, which a read-only folder would not (root writes there anyway),
// and needs no mount. No path is stored, so that every release has one to
// write (a release that would store the path stored already writes nothing).
void FillTheDisk(Situation& s) {
  WriteAll(SettingsFilePath(QStringLiteral("chemical")), "[Other]\nKept=" + QByteArray(16000, 'k') + "\n");
  s.limits = QStringLiteral("ulimit -f 4");
}

void OrphanThenNextClient(Situation& s) {
  // Held throughout, so that the server cannot end by idleness meanwhile.
  Object holder = CreateObject(kIdentifier);
  // gdbus creates an object and leaves: the server releases the orphan.
  QProcess gdbus;
  gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                        kIdentifier, QStringLiteral("--object-path"), QStringLiteral("/"),
                                        QStringLiteral("--method"),
                                        QStringLiteral("Pelorin.Automation.ClassFactory.CreateInstance")});
  ASSERT_TRUE(gdbus.waitForFinished(kDeadlineMs));
  ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
  ASSERT_TRUE(WaitFor([&] { return s.Stderr().contains(QLatin1String("Pelorin.Automation.Error.Settings")); }))
      << "the orphan's release never failed to save";
  OneClient(s);
  ReleaseFailingToSave(holder);
}

void StartWithoutClient(Situation&) {
  const QDBusReply<void> started = QDBusConnection::sessionBus().interface()->startService(kIdentifier);
  ASSERT_TRUE(started.isValid()) << started.error().message().toStdString();
}

// A stored path to a file that is not there now: a drive not mounted, say.
void StoreMissingFile(Situation& s) { StoreDatabasePath(s.folder + QLatin1String("/unmounted/chemical.mdb")); }

// A client's keystroke over a missing file, through QtDBus with a deadline
// on every call: a prompt that nobody sees would hold the creation for ever.
void WeighOverTheMissingFile(Situation& s) {
  const auto call = [](const QString& path, const QString& interface, const QString& member,
                       const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kIdentifier, path, interface, member);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kDeadlineMs);
  };
  const QDBusMessage created = call(QStringLiteral("/"), QStringLiteral("Pelorin.Automation.ClassFactory"),
                                    QStringLiteral("CreateInstance"), {});
  ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage)
      << "no object within the deadline: " << created.errorMessage().toStdString();
  const QString path = created.arguments().value(0).value<QDBusObjectPath>().path();
  const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
  const QString substance = QStringLiteral("Pelorin._ChemicalSubstance");
  EXPECT_EQ(call(path, properties, QStringLiteral("Set"),
                 {substance, QStringLiteral("Formula"), QVariant::fromValue(QDBusVariant(QStringLiteral("H2O")))})
                .type(),
            QDBusMessage::ReplyMessage);
  for (const QDBusMessage& answer :
       {call(path, properties, QStringLiteral("Get"), {substance, QStringLiteral("Weight")}),
        call(path, QStringLiteral("Pelorin.ChemicalSubstance.Details"), QStringLiteral("Composition"), {})})
    EXPECT_EQ(answer.errorName(), QStringLiteral("Pelorin.Automation.Error.NoElementTable"))
        << answer.errorMessage().toStdString();
  EXPECT_TRUE(s.Stderr().contains(s.folder + QLatin1String("/unmounted/chemical.mdb is missing")))
      << s.Stderr().toStdString();
  const QDBusMessage released = call(path, QStringLiteral("Pelorin.Automation.Object"), QStringLiteral("Release"), {});
  EXPECT_EQ(released.type(), QDBusMessage::ReplyMessage) << released.errorMessage().toStdString();
}

// The settings' folder is a file: nothing can be saved, for root as well.
void FolderIsAFile(Situation& s) {
  const QString folder = QFileInfo(SettingsFilePath(QStringLiteral("chemical"))).absolutePath();
  ASSERT_TRUE(QDir(folder).removeRecursively());
  WriteAll(folder, "not a folder\n");
  s.guarded = folder;
}


// Each failed save: the error's name, the file, and then the reason.
constexpr char kCannotSave[] = "chemical: Pelorin.Automation.Error.Settings: Cannot save the setting to ";

const StartCase kStarts[] = {
    // Each activation answers the client, says why on stderr and ends.
    {"stored_file_without_atoms_five_activations", StoreFileWithoutAtoms, FiveActivationsFail, {1, 1, 1, 1, 1},
     "chemical: Pelorin.Automation.Error.Database: ", 5},
    // The second ends at once; the first serves on, and ends when idle.
    {"second_server_for_a_client", Nothing, SecondServerForAClient, {0}, nullptr, 0},
    // The second asks the first to show its window and ends with 0; the first
    // then serves a user and ends only when told (here by SIGTERM).
    {"second_user_start", Nothing, SecondUserStart, {128 + SIGTERM}, nullptr, 0},
    // The orphan's release, the next client's, the holder's and the idle end
    // each fail to save; the server serves on and ends when idle.
    {"full_disk_at_orphan_release", FillTheDisk, OrphanThenNextClient, {0}, kCannotSave, 4},
    {"full_disk_at_idle_end", FillTheDisk, StartWithoutClient, {0}, kCannotSave, 1},
    {"settings_folder_is_a_file", FolderIsAFile, OneClient, {0}, kCannotSave, 2},
    // Nobody is asked for the file: the client hears NoElementTable at
    // once, stderr says why once, the stored path stays, and the server
    // ends when idle.
    {"stored_file_missing", StoreMissingFile, WeighOverTheMissingFile, {0},
     "chemical: Pelorin.Automation.Error.NoElementTable: The element table file ", 1},
};

class StartTable : public ::testing::TestWithParam<StartCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(gBus->OwnerPid(kIdentifier), 0) << "a server of an earlier case still runs";
    const QString config = QFileInfo(SettingsFilePath(QStringLiteral("chemical"))).absolutePath();
    QFile::remove(config);  // a file left where the folder belongs
    QDir(config).removeRecursively();
    StoreDatabasePath(kShipped);
    situation_.folder = gBus->Root() + u'/' + QLatin1String(GetParam().name);
    ASSERT_TRUE(QDir().mkpath(situation_.folder));
  }

  void InstallWrapper() {
    const QString wrapper = situation_.folder + QLatin1String("/server.sh");
    WriteAll(wrapper, QStringLiteral("#!/bin/sh\n"
                                     "trap '' XFSZ\n"
                                     "%1\n"
                                     "'%2' \"$@\" 2>>'%3' &\n"
                                     "pid=$!\n"
                                     "echo \"start $pid\" >>'%4'\n"
                                     "wait $pid\n"
                                     "echo \"end $pid $?\" >>'%4'\n")
                          .arg(situation_.limits, kChemical, situation_.err(), situation_.log())
                          .toUtf8());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    gBus->InstallService(kIdentifier, wrapper);
  }

  Situation situation_;
};

TEST_P(StartTable, EndsAsItShould) {
  const StartCase& c = GetParam();
  c.prepare(situation_);
  InstallWrapper();
  const QByteArray before = ReadAll(situation_.guarded);
  c.act(situation_);

  EXPECT_TRUE(gBus->WaitUntilUnowned(kIdentifier, kDeadlineMs)) << "the name is still owned";
  ASSERT_TRUE(WaitFor([&] { return situation_.Lines("end").size() == situation_.Lines("start").size(); }))
      << "a server the bus started never ended: " << ReadAll(situation_.log()).toStdString();
  std::vector<int> exits;
  for (const QString& end : situation_.Lines("end")) {
    exits.push_back(end.section(u' ', 2).toInt());
    const pid_t pid = end.section(u' ', 1, 1).toInt();
    EXPECT_NE(::kill(pid, 0), 0) << "process " << pid << " is left running";
  }
  EXPECT_EQ(exits, c.exits) << situation_.Stderr().toStdString();

  // Our own lines; the toolkit may add warnings of its own.
  const QStringList lines = situation_.Stderr().split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^chemical: ")));
  if (!c.stderrSays) {
    EXPECT_TRUE(lines.isEmpty()) << situation_.Stderr().toStdString();
  } else {
    EXPECT_EQ(lines.size(), c.stderrLines) << situation_.Stderr().toStdString();
    for (const QString& line : lines) EXPECT_TRUE(line.contains(QLatin1String(c.stderrSays))) << line.toStdString();
  }
  EXPECT_EQ(ReadAll(situation_.guarded), before) << "the settings file changed";
}

INSTANTIATE_TEST_SUITE_P(Situations, StartTable, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  // A home of the test's own; the bus hands it on to the servers it starts.
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + QLatin1String("/cache")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  return pelorin::automation::testing::RunTests(argc, argv, {.privateBus = &pelorin::gBus, .idleSeconds = "1"});
}
