#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace pelorin::automation::testing {

// A private session bus for tests, with everything a server and its clients
// touch kept in one temporary folder:
//
//   <root>/bus                     the bus socket
//   <root>/services                service files installed by InstallService
//   <root>/data                    XDG_DATA_HOME (self-registration writes
//                                  data/dbus-1/services, also a service folder)
//   <root>/config                  XDG_CONFIG_HOME (settings)
//
// The constructor sets DBUS_SESSION_BUS_ADDRESS, XDG_DATA_HOME and
// XDG_CONFIG_HOME for this process before it starts dbus-daemon, so the
// daemon, every server it starts and every child process inherit them; the
// destructor kills every process still connected to the bus but this one,
// stops the daemon, restores the environment and removes the folder.
//
// Make one per test program, after the QApplication and before anything
// touches the session bus (the client keeps its first connection for the
// life of the application); RunTests (test_runner.h) does so.
//
// Failures to start throw std::runtime_error with the reason.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  QString Address() const;
  QString Root() const;
  QString ServiceDirectory() const;
  QString DataHome() const;
  QString ConfigHome() const;

  // Writes <identifier>.service into ServiceDirectory() so that the bus
  // starts `executable` with the embedding marker and `extraArguments` for
  // that name, and makes the daemon read it at once. Replaces an earlier one.
  void InstallService(const QString& identifier, const QString& executable,
                      const QStringList& extraArguments = {});
  void RemoveService(const QString& identifier);

  // Asks the daemon to read its configuration and service folders again.
  void Reload();

  // Process id of the connection that owns `name` on the bus, 0 when none.
  qint64 OwnerPid(const QString& name) const;

  // Waits, serving this thread's events, until no connection owns `name`
  // (a server has ended); false when it still has an owner after `timeoutMs`.
  bool WaitUntilUnowned(const QString& name, int timeoutMs = 20000) const;

  // SIGKILLs every process connected to the bus except this one.
  void KillPeers();

 private:
  std::unique_ptr<QTemporaryDir> root_;
  std::unique_ptr<QProcess> daemon_;
  QString address_;
  QList<QPair<QByteArray, QByteArray>> savedEnvironment_;
};

}  // namespace pelorin::automation::testing
