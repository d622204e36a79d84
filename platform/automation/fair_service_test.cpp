// The host's fair service on a real private session bus, with the toy
// server: one connection's queued calls hold another's back by at most one
// of their own, and the calls of a connection that has gone are dropped.
// The server is held in a modal put while the calls queue up, so that what
// is shown is the order of service, never a time.

#include "platform/automation/wire/wire.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/automation/testing/wait_for.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

#include <iostream>
#include <optional>

namespace pelorin::automation {
namespace {

testing::PrivateBus* g_bus = nullptr;
const QString kToy = QStringLiteral(PELORIN_BINARY_DIR "/tests/automation_toy_server");
constexpr int kQueued = 20;

using testing::WaitFor;

QStringList Log(const QString& id) {
  QFile file(g_bus->DataHome() + u'/' + id + QLatin1String(".log"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString InstallToy() {
  const QString id = QStringLiteral("Pelorin.Fair%1")
                         .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  g_bus->InstallService(id, kToy, {QLatin1String("--id=") + id});
  return id;
}

QDBusMessage Call(const QString& id, const QString& path, const char* interface, const QString& member,
                  const QVariantList& arguments = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(id, path, QLatin1String(interface), member);
  m.setArguments(arguments);
  return m;
}

QString Create(const QDBusConnection& connection, const QString& id) {
  const QDBusMessage reply =
      connection.call(Call(id, QStringLiteral("/"), wire::kFactoryInterface, QLatin1String(wire::kCreateInstance)));
  return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

QDBusMessage GetText(const QString& id, const QString& path) {
  return Call(id, path, wire::kPropertiesInterface, QStringLiteral("Get"), {QString(), QStringLiteral("Text")});
}

// `connection` queues `count` gets of its object's Text; they have all
// reached the bus when this returns (the bus reads a connection's messages
// in order, and answers the question behind them).
void QueueGets(const QDBusConnection& connection, const QString& id, const QString& path, int count) {
  for (int i = 0; i < count; ++i) connection.asyncCall(GetText(id, path));
  connection.interface()->isServiceRegistered(id);
}

// Holds the server in a modal put of `path` on `connection` until Release.
class Hold {
 public:
  Hold(const QDBusConnection& connection, const QString& id, const QString& path, const QString& number) : id_(id) {
    pending_ = connection.asyncCall(Call(id, path, wire::kPropertiesInterface, QStringLiteral("Set"),
                                         {QString(), QStringLiteral("Modal"),
                                          QVariant::fromValue(QDBusVariant(QStringLiteral("hold")))}));
    held_ = WaitFor([&] { return Log(id).contains(QStringLiteral("modal begin ") + number); });
  }
  bool Held() const { return held_; }
  void Release() {
    QFile go(g_bus->DataHome() + u'/' + id_ + QLatin1String(".go"));
    EXPECT_TRUE(go.open(QIODevice::WriteOnly)) << "cannot let the server go";
  }

 private:
  QString id_;
  QDBusPendingCall pending_{QDBusPendingCall::fromError(QDBusError())};
  bool held_ = false;
};

// The numbers of the objects whose Text was got, in the order of service.
QStringList GetsInOrder(const QString& id) {
  QStringList numbers;
  for (const QString& line : Log(id))
    if (line.startsWith(QLatin1String("get Text "))) numbers << line.mid(9);
  return numbers;
}

TEST(FairService, AConnectionsQueuedCallsHoldAnotherOneBackByOneOfTheirs) {
  const QString id = InstallToy();
  const QDBusConnection busy = QDBusConnection::sessionBus();
  const QDBusConnection other = QDBusConnection::connectToBus(g_bus->Address(), QStringLiteral("fair-other"));
  const QString busyPath = Create(busy, id);    // object 2; the server's own is 1
  const QString otherPath = Create(other, id);  // object 3
  Hold hold(busy, id, busyPath, QStringLiteral("2"));
  ASSERT_TRUE(hold.Held()) << Log(id).join(u'|').toStdString();
  QueueGets(busy, id, busyPath, kQueued);
  QDBusPendingCall otherGet = other.asyncCall(GetText(id, otherPath));
  // Make sure the other's call is at the server too before it goes on.
  other.interface()->isServiceRegistered(id);
  hold.Release();
  ASSERT_TRUE(WaitFor([&] { return otherGet.isFinished() && GetsInOrder(id).size() == kQueued + 1; }))
      << Log(id).join(u'|').toStdString();
  EXPECT_FALSE(otherGet.isError()) << otherGet.error().message().toStdString();
  // First come, first served would put it last, behind all of busy's.
  EXPECT_LE(GetsInOrder(id).indexOf(QStringLiteral("3")), 1) << GetsInOrder(id).join(u' ').toStdString();
  QDBusConnection::disconnectFromBus(QStringLiteral("fair-other"));
}

TEST(FairService, TheQueuedCallsOfAConnectionThatHasGoneAreDropped) {
  const QString id = InstallToy();
  const QDBusConnection mine = QDBusConnection::sessionBus();
  const QString minePath = Create(mine, id);  // object 2
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--queueing-client=") + id});
  ASSERT_TRUE(WaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
  ASSERT_EQ(child.readLine().trimmed(), "created");  // its object 3
  Hold hold(mine, id, minePath, QStringLiteral("2"));
  ASSERT_TRUE(hold.Held()) << Log(id).join(u'|').toStdString();
  child.write("queue\n");
  ASSERT_TRUE(WaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
  const QString childName = QString::fromUtf8(child.readLine()).trimmed();
  ASSERT_TRUE(childName.startsWith(u':')) << childName.toStdString();
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(15000)) << "the killed client did not end within 15 s";
  // The bus has seen it go, and has told the server behind its calls.
  ASSERT_TRUE(WaitFor([&] { return !mine.interface()->isServiceRegistered(childName).value(); }));
  hold.Release();
  EXPECT_TRUE(WaitFor([&] { return Log(id).contains(QStringLiteral("final 3")); })) << Log(id).join(u'|').toStdString();
  EXPECT_EQ(GetsInOrder(id), QStringList()) << "served for a client that had gone";
  // And the server serves on.
  const QDBusMessage after = mine.call(GetText(id, minePath));
  EXPECT_EQ(after.type(), QDBusMessage::ReplyMessage) << after.errorMessage().toStdString();
}

}  // namespace
}  // namespace pelorin::automation

// A client that creates one object and says so, then on a line from the
// test queues gets of it, says its unique name, and waits to be killed.
static int QueueingClient(const QString& id) {
  using namespace pelorin::automation;
  const QDBusConnection bus = QDBusConnection::sessionBus();
  const QString path = Create(bus, id);
  std::cout << "created" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  QueueGets(bus, id, path, kQueued);
  std::cout << bus.baseService().toStdString() << std::endl;
  return QCoreApplication::exec();
}

int main(int argc, char** argv) {
  const auto child = []() -> std::optional<int> {
    for (const QString& a : QCoreApplication::arguments())
      if (a.startsWith(QLatin1String("--queueing-client="))) return QueueingClient(a.section(u'=', 1));
    return std::nullopt;
  };
  return pelorin::automation::testing::RunTests(argc, argv,
                                                {.privateBus = &pelorin::automation::g_bus, .beforeBus = child});
}
