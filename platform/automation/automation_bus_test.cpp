// The automation host on a real private session bus, with the toy server
// started by the bus or by hand, and this program as its client.

#include "platform/automation/client/client.h"
#include "platform/automation/wire/values.h"
#include "platform/automation/wire/wire.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/automation/testing/wait_for.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDir>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace pelorin::automation {
namespace {

testing::PrivateBus* g_bus = nullptr;
const QString kToy = QStringLiteral(PELORIN_BINARY_DIR "/tests/automation_toy_server");

using testing::WaitFor;

QString LogPath(const QString& id) { return g_bus->DataHome() + u'/' + id + QLatin1String(".log"); }

QStringList Log(const QString& id) {
  QFile file(LogPath(id));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool NameHasOwner(const QString& name) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// Each test has its own identifier, so it gets a server of its own.
QString ToyId() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString id = QStringLiteral("Pelorin.Toy%1%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                      QString::fromUtf8(info->name()));
  id.remove(u'/');
  return id;
}

QString InstallToy(const QStringList& extra = {}) {
  const QString id = ToyId();
  g_bus->InstallService(id, kToy, QStringList{QLatin1String("--id=") + id} + extra);
  return id;
}

// A second client connection of this process, for the calls of "another
// program" on the bus.
QDBusConnection OtherConnection() {
  static const QDBusConnection other =
      QDBusConnection::connectToBus(g_bus->Address(), QStringLiteral("other-client"));
  return other;
}

QDBusMessage Properties(const QString& service, const QString& path, const QString& method,
                        const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, QLatin1String(wire::kPropertiesInterface), method);
  m.setArguments(args);
  return m;
}

QString CreateOn(const QDBusConnection& connection, const QString& id) {
  const QDBusMessage reply = connection.call(
      QDBusMessage::createMethodCall(id, QStringLiteral("/"), QLatin1String(wire::kFactoryInterface),
                                     QLatin1String(wire::kCreateInstance)));
  return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

#define EXPECT_AUTOMATION_ERROR(statement, expectedCode, fragment)                                   \
  do {                                                                                            \
    try {                                                                                         \
      statement;                                                                                  \
      ADD_FAILURE() << "no error from " #statement;                                               \
    } catch (const Error& e) {                                                                    \
      EXPECT_EQ(ErrorCodeName(e.code()), std::string(ErrorCodeName(expectedCode))) << e.what();  \
      EXPECT_TRUE(e.message().contains(QLatin1String(fragment))) << e.what();                     \
    }                                                                                             \
  } while (0)

TEST(Activation, CreationStartsTheServerInStartModeOne) {
  const QString id = InstallToy();
  EXPECT_FALSE(NameHasOwner(id));
  Object object = CreateObject(id);
  EXPECT_TRUE(NameHasOwner(id));
  EXPECT_TRUE(object.Path().startsWith(QLatin1String("/objects/")));
  EXPECT_EQ(Log(id).value(0), QStringLiteral("main mode=1"));
  // Main's own object comes first, the client's second.
  EXPECT_TRUE(Log(id).contains(QStringLiteral("create 2")));
}

TEST(Activation, NoServerForTheIdentifierIsAnAutomationError) {
  EXPECT_AUTOMATION_ERROR(CreateObject(QStringLiteral("Pelorin.NobodyServesThis")), ErrorCode::Automation,
                          "ServiceUnknown");
}

struct PutCase {
  const char* name;
  QVariant value;
  const char* text;
};

class PutGet : public ::testing::TestWithParam<PutCase> {};

TEST_P(PutGet, TextComesBackAsPutOrInTheNumbersTextForm) {
  static const QString id = InstallToy();  // one server for all rows
  Object object = CreateObject(id);
  object.Put(QStringLiteral("Text"), GetParam().value);
  EXPECT_EQ(object.Get(QStringLiteral("tExT")).toString(), QString::fromUtf8(GetParam().text));
}

const PutCase kPutCases[] = {
    {"text", QVariant(QStringLiteral("CuSO4･5H2O")), "CuSO4･5H2O"},
    {"empty_text", QVariant(QString()), ""},
    {"integer", QVariant(-42), "-42"},
    {"double", QVariant(0.1), "0.1"},
    {"large_double", QVariant(6.02214076e23), "6.02214076E+23"},
    {"boolean", QVariant(true), "True"},
};
INSTANTIATE_TEST_SUITE_P(Values, PutGet, ::testing::ValuesIn(kPutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Members, ASingleComesBackExactly) {
  Object object = CreateObject(InstallToy());
  const QVariant ratio = object.Get(QStringLiteral("Ratio"));
  EXPECT_EQ(ratio.metaType(), QMetaType::fromType<double>());
  EXPECT_EQ(ratio.toDouble(), static_cast<double>(1.0f / 3.0f));
  EXPECT_NE(ratio.toDouble(), 1.0 / 3.0);
}

TEST(Members, ObjectArgumentIsReadByACallBackIntoTheCaller) {
  Object object = CreateObject(InstallToy());
  int reads = 0;
  QString box = QStringLiteral("K3[Fe(CN)6]");
  ExportedObject text1([&] {
    ++reads;
    return box;
  });
  object.Put(QStringLiteral("Text"), text1);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(object.Get(QStringLiteral("Text")).toString(), box);
  box = QStringLiteral("H2O");  // read at the put, not kept
  object.Put(QStringLiteral("Text"), text1);
  EXPECT_EQ(object.Get(QStringLiteral("Text")).toString(), QStringLiteral("H2O"));
}

TEST(Members, ObjectArgumentIsResolvedOnlyOnTheCallersConnection) {
  const QString id = InstallToy();
  ExportedObject ours([] { return QStringLiteral("secret of the first client"); });
  // Another program passes our path: the server asks that program, not us.
  const QDBusConnection other = OtherConnection();
  const QString path = CreateOn(other, id);
  ASSERT_FALSE(path.isEmpty());
  const QDBusMessage reply = other.call(Properties(id, path, QStringLiteral("Set"),
      {QStringLiteral(""), QStringLiteral("Text"), QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(ours.Path()))))}));
  EXPECT_EQ(reply.errorName(), QStringLiteral("Pelorin.Automation.Error.TypeMismatch")) << reply.errorMessage().toStdString();
  const QDBusMessage text = other.call(Properties(id, path, QStringLiteral("Get"), {QString(), QStringLiteral("Text")}));
  EXPECT_EQ(text.arguments().value(0).value<QDBusVariant>().variant().toString(), QString());

  Object object = CreateObject(id);
  EXPECT_AUTOMATION_ERROR(object.Put(QStringLiteral("Text"), QVariant::fromValue(wire::ObjectPath{QStringLiteral("/exported/404")})),
                          ErrorCode::TypeMismatch, "/exported/404");
}

// A call the server serves in turn: a Release is answered before the final
// release runs, which has ended by the time the server answers its next call.
void NextCall(const QString& id) {
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(id, QStringLiteral("/objects"), QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                     QStringLiteral("Introspect")));
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

TEST(Release, TheLastCopyRunsTheFinalRelease) {
  const QString id = InstallToy();
  Object first = CreateObject(id);  // the server's "create 2"
  {
    Object copy = first;
    first = Object();
    NextCall(id);
    EXPECT_FALSE(Log(id).contains(QStringLiteral("final 2")));
  }
  NextCall(id);
  EXPECT_TRUE(Log(id).contains(QStringLiteral("final 2")));

  Object second = CreateObject(id);
  EXPECT_NE(second.Path(), QStringLiteral("/objects/1"));  // paths are never reused
  second.Release();
  NextCall(id);
  EXPECT_TRUE(Log(id).contains(QStringLiteral("final 3")));
  EXPECT_FALSE(second);
}

struct ErrorCase {
  const char* name;
  std::function<void(const Object&)> call;
  ErrorCode code;
  const char* fragment;
};

class MemberErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MemberErrors, AnswerWithTheirCodeAndName) {
  static const QString id = InstallToy();
  Object object = CreateObject(id);
  EXPECT_AUTOMATION_ERROR(GetParam().call(object), GetParam().code, GetParam().fragment);
  object.Put(QStringLiteral("Text"), QStringLiteral("still served"));
  EXPECT_EQ(object.Get(QStringLiteral("Text")).toString(), QStringLiteral("still served"));
}

const ErrorCase kErrorCases[] = {
    {"unknown_member", [](const Object& o) { o.Get(QStringLiteral("Nope")); }, ErrorCode::UnknownMember, "'Nope'"},
    {"unknown_member_put", [](const Object& o) { o.Put(QStringLiteral("Nope"), 1); }, ErrorCode::UnknownMember, "'Nope'"},
    {"read_only_put", [](const Object& o) { o.Put(QStringLiteral("Ratio"), 1.5); }, ErrorCode::ReadOnly, "Ratio"},
    {"array_argument", [](const Object& o) { o.Put(QStringLiteral("Text"), QStringList{QStringLiteral("a")}); },
     ErrorCode::TypeMismatch, "'as'"},
    {"member_raises_on_get", [](const Object& o) { o.Get(QStringLiteral("Broken")); }, ErrorCode::Database,
     "toy table is missing"},
    {"member_raises_on_put", [](const Object& o) { o.Put(QStringLiteral("Broken"), 1); }, ErrorCode::Overflow,
     "32767"},
};
INSTANTIATE_TEST_SUITE_P(Calls, MemberErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Errors, ErrorNamesOnTheWireAndAReleasedObject) {
  const QString id = InstallToy();
  const QDBusConnection bus = QDBusConnection::sessionBus();
  const QString path = CreateOn(bus, id);
  const QDBusMessage readOnly = bus.call(Properties(id, path, QStringLiteral("Set"),
      {QStringLiteral("Pelorin._Toy"), QStringLiteral("Ratio"), QVariant::fromValue(QDBusVariant(1.0))}));
  EXPECT_EQ(readOnly.errorName(), QStringLiteral("Pelorin.Automation.Error.ReadOnly"));
  bus.call(QDBusMessage::createMethodCall(id, path, QLatin1String(wire::kObjectInterface), QLatin1String(wire::kRelease)));
  const QDBusMessage gone = bus.call(Properties(id, path, QStringLiteral("Get"), {QString(), QStringLiteral("Text")}));
  EXPECT_EQ(gone.errorName(), QStringLiteral("Pelorin.Automation.Error.NoSuchObject"));
  EXPECT_TRUE(gone.errorMessage().contains(path));
}

TEST(Owners, AnotherConnectionCanNeitherCallNorRelease) {
  const QString id = InstallToy();
  Object object = CreateObject(id);
  object.Put(QStringLiteral("Text"), QStringLiteral("mine"));
  const QDBusConnection other = OtherConnection();
  const QDBusMessage get = other.call(Properties(id, object.Path(), QStringLiteral("Get"), {QString(), QStringLiteral("Text")}));
  EXPECT_EQ(get.errorName(), QStringLiteral("Pelorin.Automation.Error.NotOwner"));
  const QDBusMessage release = other.call(QDBusMessage::createMethodCall(
      id, object.Path(), QLatin1String(wire::kObjectInterface), QLatin1String(wire::kRelease)));
  EXPECT_EQ(release.errorName(), QStringLiteral("Pelorin.Automation.Error.NotOwner"));
  EXPECT_EQ(object.Get(QStringLiteral("Text")).toString(), QStringLiteral("mine"));
}

TEST(Owners, AKilledClientsObjectsAreReleased) {
  const QString id = InstallToy();
  Object mine = CreateObject(id);  // "create 2", keeps the server and shows others survive
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-client=") + id});
  ASSERT_TRUE(WaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
  const QString childPath = QString::fromUtf8(child.readLine()).trimmed();
  ASSERT_EQ(childPath, QStringLiteral("/objects/2"));
  ASSERT_TRUE(Log(id).contains(QStringLiteral("create 4")));
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(15000)) << "the killed client did not end within 15 s";
  EXPECT_TRUE(WaitFor([&] { return Log(id).contains(QStringLiteral("final 3")) && Log(id).contains(QStringLiteral("final 4")); }));
  EXPECT_FALSE(Log(id).contains(QStringLiteral("final 2")));
  EXPECT_EQ(mine.Get(QStringLiteral("Ratio")).toDouble(), static_cast<double>(1.0f / 3.0f));
}

TEST(OneCallAtATime, ACallWhileAnotherWaitsInAModalLoopWaitsItsTurn) {
  const QString id = InstallToy();
  const QDBusConnection bus = QDBusConnection::sessionBus();
  const QDBusConnection other = OtherConnection();
  const QString first = CreateOn(bus, id);
  const QString second = CreateOn(other, id);
  QDBusPendingCall modal = bus.asyncCall(Properties(id, first, QStringLiteral("Set"),
      {QString(), QStringLiteral("Modal"), QVariant::fromValue(QDBusVariant(QStringLiteral("1500")))}));
  ASSERT_TRUE(WaitFor([&] { return Log(id).contains(QStringLiteral("modal begin 2")); }));
  QDBusPendingCall get = other.asyncCall(Properties(id, second, QStringLiteral("Get"), {QString(), QStringLiteral("Text")}));
  ASSERT_TRUE(WaitFor([&]() -> bool { return get.isFinished() && modal.isFinished(); }));
  EXPECT_FALSE(get.isError()) << get.error().message().toStdString();
  const QStringList log = Log(id);
  EXPECT_LT(log.indexOf(QStringLiteral("modal end 2")), log.indexOf(QStringLiteral("get Text 3"))) << log.join(u'|').toStdString();
}

TEST(Waiting, AServerThatDiesFailsTheWaitingCallAtOnce) {
  const QString id = InstallToy();
  Object object = CreateObject(id);
  const qint64 pid = g_bus->OwnerPid(id);
  ASSERT_GT(pid, 0);
  QTimer killer;
  QObject::connect(&killer, &QTimer::timeout, [&] {
    if (Log(id).contains(QStringLiteral("modal begin 2"))) {
      killer.stop();
      ::kill(pid_t(pid), SIGKILL);
    }
  });
  killer.start(10);
  // Without the kill this put would be answered after ten minutes.
  EXPECT_AUTOMATION_ERROR(object.Put(QStringLiteral("Modal"), QStringLiteral("600000")), ErrorCode::Automation,
                          "NoReply");
  EXPECT_FALSE(Log(id).contains(QStringLiteral("modal end 2")));
}

TEST(Waiting, UserInputWaitsWhileTheServerCallsBack) {
  const QString id = InstallToy();
  Object object = CreateObject(id);
  QLineEdit text1;
  text1.show();
  text1.activateWindow();
  text1.setFocus();
  ASSERT_TRUE(WaitFor([&] { return text1.hasFocus(); }));
  int changes = 0;
  QObject::connect(&text1, &QLineEdit::textChanged, [&] { ++changes; });
  int reads = 0;
  ExportedObject box([&] {
    ++reads;
    return text1.text();
  });
  // A keystroke queued by the window system, as a typing user makes one.
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
      text1.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  object.Put(QStringLiteral("Text"), box);
  EXPECT_EQ(reads, 1);      // the call back was served inside the wait
  EXPECT_EQ(changes, 0);    // the keystroke was not
  EXPECT_EQ(object.Get(QStringLiteral("Text")).toString(), QString());
  EXPECT_TRUE(WaitFor([&] { return changes == 1; }));
  EXPECT_EQ(text1.text(), QStringLiteral("a"));
}

// A client that does not answer the server's call back for its put holds
// every other client while the server waits, but only for a bounded time:
// the other client's call is answered while the silent one still sleeps,
// the silent one's put fails with a clear error, and so does its next put,
// at once.
TEST(Waiting, AClientThatDoesNotAnswerItsCallBackHoldsOthersOnlyBriefly) {
  const QString id = InstallToy();
  Object mine = CreateObject(id);
  QProcess silent;
  silent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  silent.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--silent-client=") + id});
  ASSERT_TRUE(WaitFor([&] { return silent.canReadLine() || silent.state() == QProcess::NotRunning; }))
      << "the silent client's call back never came";
  ASSERT_EQ(silent.readLine().trimmed(), "called back");
  // Sent while the server waits on the silent client; served after it.
  EXPECT_EQ(mine.Get(QStringLiteral("Ratio")).toDouble(), static_cast<double>(1.0f / 3.0f));
  EXPECT_FALSE(silent.canReadLine()) << "the server waited until the silent client woke up";
  ASSERT_TRUE(silent.waitForFinished(30000)) << "the silent client did not end";
  const QStringList told = QString::fromUtf8(silent.readAll()).trimmed().split(u'\n');
  ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
  EXPECT_EQ(told[0], QStringLiteral("Automation: The caller did not answer the call back for the default member of object "
                                    "/exported/1 within 2 s, so Text was not put"));
  // Its next put, a plain one, is refused without being served: a broken
  // client cannot hold the others again and again.
  EXPECT_TRUE(told[1].startsWith(QStringLiteral("Automation: org.freedesktop.DBus.Error.LimitsExceeded: ") + id +
                                 QStringLiteral(" refuses this connection's puts for 10 s after it left a call back for "
                                                "an object argument's default member unanswered; ")))
      << told[1].toStdString();
  EXPECT_EQ(mine.Get(QStringLiteral("Text")).toString(), QString());
}

TEST(ProcessEnd, AnIdleServerForAClientEndsAfterItsLastObject) {
  const QString id = InstallToy({QStringLiteral("--idle-ms=300")});
  Object object = CreateObject(id);
  // A client object keeps the server well past the idle time.
  QDeadlineTimer held(1000);
  WaitFor([&] { return held.hasExpired(); }, 2000);
  EXPECT_FALSE(Log(id).contains(QStringLiteral("idle")));
  object.Put(QStringLiteral("Text"), QStringLiteral("alive"));
  object = Object();
  EXPECT_TRUE(WaitFor([&] { return !NameHasOwner(id); }));
  const QStringList log = Log(id);
  EXPECT_TRUE(log.contains(QStringLiteral("idle")));
  EXPECT_TRUE(log.contains(QStringLiteral("final 1")));  // Main's own object
  EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("exit 0"));
}

// A bus that goes away takes every client with it, and no other can come:
// the server releases their objects and, when nobody sees its window, ends
// at once rather than after its idle time (ten minutes here). Each row runs
// on a bus of its own, since it kills it.
struct BusGoneCase {
  const char* name;
  bool shown;  // the server's window is shown to a user
};

class BusGone : public ::testing::TestWithParam<BusGoneCase> {};

TEST_P(BusGone, TakesTheClientsAndEndsTheServerUnlessAUserSeesIt) {
  const QString id = ToyId();
  QProcess daemon;
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
  ASSERT_TRUE(WaitFor([&] { return daemon.canReadLine() || daemon.state() == QProcess::NotRunning; }))
      << "the second bus did not say its address within 15 s";
  const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty()) << "the second bus did not start";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), g_bus->DataHome());  // for the toy's log
  QProcess server;
  server.setProcessEnvironment(environment);
  server.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList arguments = {QStringLiteral("--embedding"), QLatin1String("--id=") + id, QStringLiteral("--idle-ms=600000")};
  if (GetParam().shown) arguments << QStringLiteral("--main=shown");
  server.start(kToy, arguments);
  // Main runs once the server owns its name.
  ASSERT_TRUE(WaitFor([&] { return Log(id).contains(QStringLiteral("main mode=1")); }))
      << "the server did not take its name on the second bus within 15 s";
  QProcess client;
  client.setProcessEnvironment(environment);
  client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-client=") + id});
  ASSERT_TRUE(WaitFor([&] { return client.canReadLine() || client.state() == QProcess::NotRunning; }))
      << "the client made no object within 15 s";
  ASSERT_EQ(QString::fromUtf8(client.readLine()).trimmed(), QStringLiteral("/objects/1"));

  daemon.terminate();
  ASSERT_TRUE(daemon.waitForFinished(15000)) << "the second bus did not end within 15 s";
  EXPECT_TRUE(WaitFor([&] {
    const QStringList log = Log(id);
    return log.contains(QStringLiteral("final 2")) && log.contains(QStringLiteral("final 3"));
  })) << "the clients' objects outlived the bus: " << Log(id).join(u'|').toStdString();
  if (GetParam().shown) {
    // The user's window keeps the server, which serves the user without a bus.
    EXPECT_FALSE(server.waitForFinished(500)) << Log(id).join(u'|').toStdString();
    EXPECT_FALSE(Log(id).contains(QStringLiteral("idle")));
    server.terminate();
    server.waitForFinished(15000);
  } else {
    ASSERT_TRUE(server.waitForFinished(15000)) << "the server outlived its bus by 15 s: " << Log(id).join(u'|').toStdString();
    EXPECT_EQ(server.exitCode(), 0);
    const QStringList log = Log(id);
    for (const char* line : {"idle", "final 1", "exit 0"})
      EXPECT_TRUE(log.contains(QLatin1String(line))) << line << " missing from " << log.join(u'|').toStdString();
  }
  client.kill();
  client.waitForFinished(15000);
}

void PrintTo(const BusGoneCase& row, std::ostream* out) { *out << row.name; }

const BusGoneCase kBusGoneCases[] = {{"NobodySeesTheWindow", false}, {"AUserSeesTheWindow", true}};
INSTANTIATE_TEST_SUITE_P(Windows, BusGone, ::testing::ValuesIn(kBusGoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UserStartCase {
  const char* name;
  const char* main;
  int exitCode;
  const char* lastButOne;
};

class UserStart : public ::testing::TestWithParam<UserStartCase> {};

TEST_P(UserStart, EndsWithTheRightStatus) {
  const QString id = ToyId();
  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedChannels);
  server.start(kToy, {QLatin1String("--id=") + id, QLatin1String("--main=") + QLatin1String(GetParam().main)});
  ASSERT_TRUE(server.waitForFinished(15000));
  EXPECT_EQ(server.exitCode(), GetParam().exitCode);
  const QStringList log = Log(id);
  EXPECT_EQ(log.value(0), QStringLiteral("main mode=0"));
  EXPECT_TRUE(log.value(log.size() - 2).startsWith(QLatin1String(GetParam().lastButOne))) << log.join(u'|').toStdString();
}

const UserStartCase kUserStarts[] = {
    // Main releases its object and unloads its window: nothing keeps it.
    {"nothing_alive_ends_at_once", "release", 0, "final 1"},
    // An error out of Main goes to the error-report hook.
    {"error_out_of_main_is_reported", "fail", 1, "report Database Cannot open toy.mdb"},
};
INSTANTIATE_TEST_SUITE_P(Mains, UserStart, ::testing::ValuesIn(kUserStarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessEnd, ASecondServerForTheSameNameSaysSoOnStderrAndFails) {
  const QString id = InstallToy();
  Object object = CreateObject(id);
  QProcess second;
  second.start(kToy, {QLatin1String("--id=") + id, QLatin1String("--embedding")});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 1);
  const QString err = QString::fromUtf8(second.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("Pelorin.Automation.Error.Automation: Another server already serves ") + id))
      << err.toStdString();
  EXPECT_FALSE(Log(id).join(u'\n').contains(QStringLiteral("report"))) << "no box for a server started for a client";
  EXPECT_EQ(object.Get(QStringLiteral("Ratio")).toDouble(), static_cast<double>(1.0f / 3.0f));
}

QString RunProgram(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished(5000);
    if (exitCode) *exitCode = -1;
    return program + QStringLiteral(" did not end within 15 s");
  }
  if (exitCode) *exitCode = process.exitCode();
  return QString::fromUtf8(process.readAll());
}

// A session bus configured to let other users in: the toy serves another
// user here, so every call of this process comes from another account. The
// bus is asked who the caller is; nothing of the class is reached.
TEST(OtherUsers, AConnectionOfAnotherUserIsRefusedEveryCall) {
  const QString id = InstallToy({QStringLiteral("--served-uid=%1").arg(::getuid() + 1)});
  const QString refusal = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: %1 serves only the connections of its "
                                         "own user (uid %2)").arg(id).arg(::getuid() + 1);
  for (int call = 0; call < 2; ++call) {
    try {
      CreateObject(id);
      ADD_FAILURE() << "another user's connection created an object";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Automation);
      EXPECT_EQ(e.message(), refusal);
    }
  }
  const QDBusMessage introspection = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
      id, QStringLiteral("/objects"), QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
  EXPECT_EQ(introspection.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  const QStringList log = Log(id);
  EXPECT_FALSE(log.contains(QStringLiteral("create 2"))) << log.join(u'|').toStdString();
}

TEST(OtherClients, GdbusSeesMembersAndIdsAndIsRefusedForeignObjects) {
  const QString id = InstallToy();
  Object object = CreateObject(id);
  const QString number = object.Path().section(u'/', -1);
  const QString objects = RunProgram(QStringLiteral("gdbus"), {"introspect", "--session", "--dest", id, "--object-path", "/objects"});
  EXPECT_TRUE(objects.contains(QStringLiteral("node ") + number)) << objects.toStdString();
  const QString xml = RunProgram(QStringLiteral("gdbus"), {"introspect", "--session", "--xml", "--dest", id, "--object-path", object.Path()});
  for (const char* expected : {"<property name=\"Text\" type=\"s\" access=\"readwrite\">",
                               "<property name=\"Ratio\" type=\"d\" access=\"read\">",
                               "<annotation name=\"Pelorin.Automation.MemberId\" value=\"0x68030002\"/>",
                               "<annotation name=\"Pelorin.Automation.HelpString\" value=\"Toy 1.0\"/>",
                               "<method name=\"Release\"/>"})
    EXPECT_TRUE(xml.contains(QLatin1String(expected))) << expected << "\n" << xml.toStdString();
  int status = 0;
  const QString refused = RunProgram(QStringLiteral("gdbus"), {"call", "--session", "--dest", id, "--object-path", object.Path(),
                                                        "--method", "org.freedesktop.DBus.Properties.Set", "Pelorin._Toy",
                                                        "Text", "<'H2O'>"}, &status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(refused.contains(QLatin1String("Pelorin.Automation.Error.NotOwner"))) << refused.toStdString();
}

TEST(OtherClients, APythonClientCreatesPutsAndGets) {
  const QString id = InstallToy();
  const QString script = QStringLiteral(
      "import dbus, sys\n"
      "bus = dbus.SessionBus()\n"
      "path = bus.get_object(sys.argv[1], '/').CreateInstance(dbus_interface='Pelorin.Automation.ClassFactory')\n"
      "props = dbus.Interface(bus.get_object(sys.argv[1], path), 'org.freedesktop.DBus.Properties')\n"
      "props.Set('Pelorin._Toy', 'Text', 'H2O')\n"
      "print(props.Get('Pelorin._Toy', 'Text'), repr(float(props.Get('', 'RATIO'))))\n");
  const QString out = RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, id});
  EXPECT_EQ(out.trimmed(), QStringLiteral("H2O 0.3333333432674408"));
}

TEST(Registration, AUserStartRegistersAndTheBusStartsThroughThatFile) {
  // The toy's own identifier: the file it writes carries no --id.
  const QString id = QStringLiteral("Pelorin.AutomationToy");
  // A path the bus must not split or expand.
  const QString folder = g_bus->Root() + QLatin1String("/it's a $HOME");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString copy = folder + QLatin1String("/toy server");
  ASSERT_TRUE(QFile::copy(kToy, copy));
  const QString registered = g_bus->DataHome() + QLatin1String("/dbus-1/services/") + id + QLatin1String(".service");
  {
    // A file naming an executable that no longer exists is replaced.
    QFile stale(registered);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[D-BUS Service]\nName=Pelorin.AutomationToy\nExec='/gone/toy server' --embedding\n");
  }
  QProcess user;
  user.setProcessChannelMode(QProcess::ForwardedChannels);
  user.start(copy, {QStringLiteral("--main=release")});
  ASSERT_TRUE(user.waitForFinished(15000));
  ASSERT_EQ(user.exitCode(), 0);
  QFile file(registered);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("[D-BUS Service]\nName=%1\nExec='%2/it'\\\\''s a $HOME/toy server' --embedding\n").arg(id, g_bus->Root()));

  g_bus->Reload();
  Object object = CreateObject(id);
  EXPECT_EQ(object.Get(QStringLiteral("Ratio")).toDouble(), static_cast<double>(1.0f / 3.0f));
  const QStringList log = Log(id);
  EXPECT_EQ(log.value(0), QStringLiteral("main mode=0"));
  EXPECT_TRUE(log.contains(QStringLiteral("main mode=1"))) << log.join(u'|').toStdString();
}

}  // namespace
}  // namespace pelorin::automation

// A client that creates one object, says its path, and waits to be killed.
static int ChildClient(const QString& id) {
  using namespace pelorin::automation;
  Object object = CreateObject(id);
  Object second = CreateObject(id);
  object.Put(QStringLiteral("Text"), QStringLiteral("child"));
  std::cout << object.Path().toStdString() << std::endl;
  return QCoreApplication::exec();
}

// A client whose put of an object argument it does not answer in time: its
// thread sleeps in the call back for 6 s, then it says what the put gave.
static int SilentClient(const QString& id) {
  using namespace pelorin::automation;
  Object object = CreateObject(id);
  ExportedObject box([] {
    std::cout << "called back" << std::endl;
    QThread::sleep(6);
    return QStringLiteral("too late");
  });
  const auto tell = [](const std::function<void()>& put) {
    try {
      put();
      std::cout << "put" << std::endl;
    } catch (const pelorin::Error& e) {
      std::cout << pelorin::ErrorCodeName(e.code()) << ": " << e.message().toStdString() << std::endl;
    }
  };
  tell([&] { object.Put(QStringLiteral("Text"), box); });
  // Then a plain put at once, which the server refuses for a while.
  tell([&] { object.Put(QStringLiteral("Text"), QStringLiteral("plain")); });
  return 0;
}

int main(int argc, char** argv) {
  const auto child = []() -> std::optional<int> {
    for (const QString& a : QCoreApplication::arguments()) {
      if (a.startsWith(QLatin1String("--child-client="))) return ChildClient(a.section(u'=', 1));
      if (a.startsWith(QLatin1String("--silent-client="))) return SilentClient(a.section(u'=', 1));
    }
    return std::nullopt;
  };
  return pelorin::automation::testing::RunTests(argc, argv,
                                                {.privateBus = &pelorin::automation::g_bus, .beforeBus = child});
}
