#pragma once

// The host's life behind the public ServerHost: its start, the clients it
// watches, process end and idleness. The answering of the calls that reach
// its bus objects is the CallAnswerer's (call_answerer.h), which it makes
// once it has a bus. Internal to the host.

#include "platform/automation/host/call_answerer.h"
#include "platform/automation/host/call_queue.h"
#include "platform/automation/host/object_table.h"
#include "platform/automation/host/server_host.h"
#include "platform/automation/wire/bus_connection.h"
#include "platform/automation/wire/bus_message.h"

#include <QObject>
#include <QTimer>

#include <optional>
#include <set>

namespace pelorin::automation {

class ServerHost::Impl : public QObject {
 public:
  // Shared with the deleters of the objects, which may outlive the host.
  struct LiveState {
    int count = 0;
    Impl* host = nullptr;
  };

  Impl(ServerDescription description, const QStringList& arguments);
  ~Impl() override;

  int StartMode() const { return startMode_; }
  int LiveObjects() const { return live_->count; }
  int ClientObjects() const { return objects_.Size(); }
  void SetIdleTimeout(std::chrono::milliseconds timeout);
  void SetServedUser(unsigned long user) { servedUser_ = user; }
  void SetWindowLoaded(bool loaded);
  void SetWindowShown(bool shown);
  std::shared_ptr<Dispatch> CreateObject();
  int Exec();

 private:
  using Message = wire::Message;

  // ---- start ----
  int RunMain();
  void RefuseEveryCall(const Error& failure);
  void RegisterWhenNothingElseServes();
  int ActivateRunningServer();

  // ---- process end and idle ----
  void ObjectGone(const std::optional<Error>& failure);
  void ScheduleEndCheck();
  void CheckEnd();
  bool Idle() const;
  void ArmIdle();
  void OnIdle();

  // ---- clients ----
  void WatchClient(const QString& owner);
  void OnClientGone(const QString& owner);
  void ReleaseTogether(const std::function<void()>& releaseAll);

  // ---- failures ----
  static void ReportingOnStderr(const std::function<void()>& step);
  int Fail(const Error& error);

  ServerDescription description_;
  const int startMode_;
  std::shared_ptr<LiveState> live_;
  std::unique_ptr<wire::BusConnection> bus_;
  std::set<QString> watched_;
  host::ObjectTable objects_;
  host::CallQueue calls_;
  // Made with the bus, and gone before the objects and the queue it uses.
  std::unique_ptr<host::CallAnswerer> answerer_;
  bool mainDone_ = false;
  bool windowLoaded_ = false;
  bool windowShown_ = false;
  bool ownsName_ = false;
  const QString applicationPath_;
  bool ending_ = false;
  // The bus closed our connection: nothing can reach us any more.
  bool busGone_ = false;
  bool endCheckQueued_ = false;
  bool registrationDone_ = false;  // RegisterWhenNothingElseServes has looked
  QTimer idleTimer_;
  std::chrono::milliseconds idleTimeout_;
  unsigned long servedUser_;
};

}  // namespace pelorin::automation
