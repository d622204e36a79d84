#include "platform/automation/testing/private_bus.h"

#include "platform/automation/host/registration.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <stdexcept>

namespace pelorin::automation::testing {

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
    throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
}

QDBusMessage BusCall(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

}  // namespace

PrivateBus::PrivateBus() : root_(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pelorin-bus-XXXXXX")) {
  if (!root_->isValid()) throw std::runtime_error("cannot make a temporary folder for the bus");
  for (const char* sub : {"services", "data/dbus-1/services", "config"})
    if (!QDir().mkpath(Root() + u'/' + QLatin1String(sub)))
      throw std::runtime_error("cannot make the folders of the private bus");

  address_ = QStringLiteral("unix:path=%1/bus").arg(Root());
  const QString config = QStringLiteral(
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <keep_umask/>\n"
      "  <listen>%1</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <servicedir>%2</servicedir>\n"
      "  <servicedir>%3/dbus-1/services</servicedir>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "  <limit name=\"service_start_timeout\">120000</limit>\n"
      "</busconfig>\n")
                             .arg(address_.toHtmlEscaped(), ServiceDirectory().toHtmlEscaped(),
                                  DataHome().toHtmlEscaped());
  const QString configPath = Root() + QLatin1String("/session.conf");
  WriteFile(configPath, config.toUtf8());

  const QList<QPair<QByteArray, QByteArray>> environment = {
      {"DBUS_SESSION_BUS_ADDRESS", address_.toUtf8()},
      {"XDG_DATA_HOME", DataHome().toUtf8()},
      {"XDG_CONFIG_HOME", ConfigHome().toUtf8()},
      {"DBUS_STARTER_ADDRESS", QByteArray()},
      {"DBUS_STARTER_BUS_TYPE", QByteArray()},
  };
  for (const auto& [name, value] : environment) {
    savedEnvironment_.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("\0", 1)});
    if (value.isEmpty())
      qunsetenv(name);
    else
      qputenv(name, value);
  }

  daemon_ = std::make_unique<QProcess>();
  // The daemon's output, and that of every server it starts, goes to the
  // test's own: a pipe nobody reads would block a chatty server.
  daemon_->setProcessChannelMode(QProcess::ForwardedChannels);
  // A test that dies before its destructors run must not leave the daemon
  // behind: holding the test's output open, it would keep ctest waiting on
  // a finished test until its time runs out.
  daemon_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  daemon_->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--config-file=") + configPath});
  if (!daemon_->waitForStarted(10000))
    throw std::runtime_error(("cannot start dbus-daemon: " + daemon_->errorString()).toStdString());
  // The socket appears once the daemon listens.
  const QString socket = Root() + QLatin1String("/bus");
  for (int i = 0; i < 1000 && !QFile::exists(socket); ++i) {
    if (daemon_->waitForFinished(10))
      throw std::runtime_error("dbus-daemon ended at start; see its message above");
  }
  if (!QFile::exists(socket)) throw std::runtime_error("dbus-daemon did not open its socket");
}

PrivateBus::~PrivateBus() {
  if (daemon_ && daemon_->state() != QProcess::NotRunning) {
    KillPeers();
    daemon_->terminate();
    if (!daemon_->waitForFinished(5000)) {
      daemon_->kill();
      daemon_->waitForFinished(5000);
    }
  }
  for (const auto& [name, value] : savedEnvironment_) {
    if (value == QByteArray("\0", 1))
      qunsetenv(name);
    else
      qputenv(name, value);
  }
}

QString PrivateBus::Address() const { return address_; }
QString PrivateBus::Root() const { return root_->path(); }
QString PrivateBus::ServiceDirectory() const { return Root() + QLatin1String("/services"); }
QString PrivateBus::DataHome() const { return Root() + QLatin1String("/data"); }
QString PrivateBus::ConfigHome() const { return Root() + QLatin1String("/config"); }

void PrivateBus::InstallService(const QString& identifier, const QString& executable,
                                const QStringList& extraArguments) {
  QString text = ServiceFileText(identifier, executable);
  text.chop(1);  // the final line break, to add arguments to Exec
  for (const QString& argument : extraArguments) text += u' ' + ExecArgument(argument);
  text += u'\n';
  WriteFile(ServiceDirectory() + u'/' + identifier + QLatin1String(".service"), text.toUtf8());
  Reload();
}

void PrivateBus::RemoveService(const QString& identifier) {
  QFile::remove(ServiceDirectory() + u'/' + identifier + QLatin1String(".service"));
  Reload();
}

void PrivateBus::Reload() {
  const QDBusMessage reply = BusCall(QStringLiteral("ReloadConfig"), {});
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw std::runtime_error(("ReloadConfig failed: " + reply.errorMessage()).toStdString());
}

qint64 PrivateBus::OwnerPid(const QString& name) const {
  const QDBusMessage reply = BusCall(QStringLiteral("GetConnectionUnixProcessID"), {name});
  if (reply.type() != QDBusMessage::ReplyMessage) return 0;
  return reply.arguments().value(0).toLongLong();
}

bool PrivateBus::WaitUntilUnowned(const QString& name, int timeoutMs) const {
  QElapsedTimer timer;
  timer.start();
  while (OwnerPid(name) != 0) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  return true;
}

void PrivateBus::KillPeers() {
  const QDBusMessage names = BusCall(QStringLiteral("ListNames"), {});
  const qint64 self = ::getpid();
  for (const QString& name : names.arguments().value(0).toStringList()) {
    if (!name.startsWith(u':')) continue;
    const qint64 pid = OwnerPid(name);
    if (pid > 0 && pid != self) ::kill(pid_t(pid), SIGKILL);
  }
}

}  // namespace pelorin::automation::testing
