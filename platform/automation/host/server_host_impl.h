#pragma once

// Everything behind the public host, shared by its two sources:
// server_host.cpp (start, clients, process end and idle) and server_calls.cpp
// (answering the calls that reach the bus objects). Internal: it carries
// libdbus types.

#include "platform/automation/wire/bus_message.h"
#include "platform/automation/host/call_queue.h"
#include "platform/automation/wire/bus_connection.h"
#include "platform/automation/host/server_host.h"

#include <QObject>
#include <QTimer>

#include <map>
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
  int ClientObjects() const { return int(entries_.size()); }
  void SetIdleTimeout(std::chrono::milliseconds timeout);
  void SetWindowLoaded(bool loaded);
  void SetWindowShown(bool shown);
  std::shared_ptr<Dispatch> CreateObject();
  int Exec();

 private:
  struct Entry {
    std::shared_ptr<Dispatch> object;
    QString owner;  // unique name of the connection that created it
  };
  using Entries = std::map<quint64, Entry>;

  // ---- start (server_host.cpp) ----
  int RunMain();
  void RefuseEveryCall(const Error& failure);
  void RegisterWhenNothingElseServes();
  int ActivateRunningServer();

  // ---- process end and idle (server_host.cpp) ----
  void ObjectGone(const std::optional<Error>& failure);
  void ScheduleEndCheck();
  void CheckEnd();
  bool Idle() const;
  void ArmIdle();
  void OnIdle();

  // ---- clients (server_host.cpp) ----
  void WatchClient(const QString& owner);
  void OnClientGone(const QString& owner);
  void ReleaseTogether(const std::function<void()>& releaseAll);

  // ---- failures (server_host.cpp) ----
  static void ReportingOnStderr(const std::function<void()>& step);
  static void ReportOnStderr(const Error& error);
  int Fail(const Error& error);

  // ---- serving (server_calls.cpp) ----
  using Message = wire::Message;
  void OnCall(const Message& message);
  static quint64 ObjectId(const QString& path);
  bool IsApplicationPath(const QString& path) const;
  QStringList ApplicationChild(const QString& path) const;
  void Serve(const Message& message);
  Message Answer(const Message& message);
  Message AnswerApplication(const Message& message);
  Message AnswerProperties(const Message& message, Dispatch& object);
  Message CreateInstance(const Message& message);
  Message Release(const Message& message, Entries::iterator it);
  Message UnknownMethod(const Message& message) const;
  void CheckInterface(const QString& iface, const QString& path) const;
  const MemberDescription& Member(const QString& iface, const QString& name, const QString& path) const;
  QVariant Coerce(const Message& message, const MemberDescription& m, const QVariant& argument, int depth);
  QVariant ReadDefaultMember(const Message& message, const QString& path, const MemberDescription& m);
  void Introspect(const Message& message);

  ServerDescription description_;
  const int startMode_;
  std::shared_ptr<LiveState> live_;
  std::unique_ptr<wire::BusConnection> bus_;
  std::set<QString> watched_;
  Entries entries_;
  quint64 nextId_ = 0;
  wire::CallQueue calls_;
  bool mainDone_ = false;
  bool windowLoaded_ = false;
  bool windowShown_ = false;
  bool ownsName_ = false;
  const QString applicationPath_;
  bool ending_ = false;
  bool endCheckQueued_ = false;
  // The object whose Release is being answered, released once it is.
  std::shared_ptr<Dispatch> answeredRelease_;
  QTimer idleTimer_;
  std::chrono::milliseconds idleTimeout_;
};

}  // namespace pelorin::automation
