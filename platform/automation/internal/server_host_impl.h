#pragma once

// Everything behind the public host, shared by its two sources:
// server_host.cpp (start, clients, process end and idle) and server_calls.cpp
// (answering the calls that reach the bus objects). Internal: it carries
// QtDBus types.

#include "platform/automation/internal/call_queue.h"
#include "platform/automation/server_host.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <map>
#include <optional>
#include <set>

class QDBusServiceWatcher;

namespace pelorin::automation {

class ServerHost::Impl : public QDBusVirtualObject {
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

  // QDBusVirtualObject
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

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
  void WhileWaiting();

  // ---- failures (server_host.cpp) ----
  static void ReportingOnStderr(const std::function<void()>& step);
  static void ReportOnStderr(const Error& error);
  int Fail(const Error& error);

  // ---- serving (server_calls.cpp) ----
  static quint64 ObjectId(const QString& path);
  bool IsApplicationPath(const QString& path) const;
  QStringList ApplicationChild(const QString& path) const;
  void Serve(const QDBusMessage& message, const QDBusConnection& connection);
  QDBusMessage Answer(const QDBusMessage& message, const QDBusConnection& connection);
  QDBusMessage AnswerApplication(const QDBusMessage& message);
  QDBusMessage AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection, Dispatch& object);
  QDBusMessage CreateInstance(const QDBusMessage& message);
  QDBusMessage Release(const QDBusMessage& message, Entries::iterator it);
  QDBusMessage UnknownMethod(const QDBusMessage& message) const;
  void CheckInterface(const QString& iface, const QString& path) const;
  const MemberDescription& Member(const QString& iface, const QString& name, const QString& path) const;
  QVariant Coerce(const QDBusMessage& message, const QDBusConnection& connection, const MemberDescription& m,
                  const QVariant& argument, int depth);
  QVariant ReadDefaultMember(const QDBusMessage& message, const QDBusConnection& connection, const QString& path,
                             const MemberDescription& m);
  void Introspect(const QDBusMessage& message, const QDBusConnection& connection);

  ServerDescription description_;
  const int startMode_;
  std::shared_ptr<LiveState> live_;
  QDBusConnection bus_{QString()};
  bool registered_ = false;
  QDBusServiceWatcher* watcher_ = nullptr;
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
