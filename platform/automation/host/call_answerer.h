#pragma once

// The host's answers to the calls that reach its bus objects: the factory at
// "/", the client objects at /objects/<n>, org.freedesktop.Application, and
// the introspection of all of them. A call goes OnCall → the call queue →
// Serve → Answer, and for a member on to AnswerProperties, which coerces a
// put's argument (reading an object argument's default member back from the
// caller) before the object's PutProperty. Internal to the host.

#include "platform/automation/host/call_queue.h"
#include "platform/automation/host/object_table.h"
#include "platform/automation/host/server_host.h"
#include "platform/automation/wire/bus_connection.h"
#include "platform/automation/wire/bus_message.h"

#include <QDeadlineTimer>

#include <functional>
#include <map>
#include <memory>

namespace pelorin::automation::host {

class CallAnswerer {
 public:
  using BusConnection = wire::BusConnection;
  using Message = wire::Message;

  // What answering asks of the host's life.
  struct HostSteps {
    // Makes an object of the class, counted as living; may throw.
    std::function<std::shared_ptr<Dispatch>()> createObject;
    // Watches a client's unique name, so that its objects go when it does.
    std::function<void(const QString&)> watchClient;
    // After a creation, a release or an activation: the host may have
    // become idle, or stopped being so.
    std::function<void()> rearmIdle;
  };

  // Only connections of the Unix user `servedUser` are answered.
  CallAnswerer(const ServerDescription& description, BusConnection& bus, CallQueue& calls, ObjectTable& objects,
               unsigned long servedUser, HostSteps steps);
  CallAnswerer(const CallAnswerer&) = delete;
  CallAnswerer& operator=(const CallAnswerer&) = delete;

  // Every call that reaches the connection. A call from another user's
  // connection is refused at once; introspection, which touches no object,
  // is answered at once, and so is the refusal of a put (PutsRefused); any
  // other call to a path we serve waits its turn in the call queue, in its
  // connection's queue.
  void OnCall(const Message& message);

 private:
  bool FromServedUser(const QString& sender);
  // Answers a put of a connection whose call back timed out lately with a
  // refusal, at once; true when it did.
  bool PutsRefused(const Message& message);
  void RefusePutsFrom(const QString& sender);
  bool IsApplicationPath(const QString& path) const;
  QStringList ApplicationChild(const QString& path) const;
  void Serve(const Message& message);
  Message Answer(const Message& message);
  Message AnswerApplication(const Message& message);
  Message AnswerProperties(const Message& message, Dispatch& object);
  Message CreateInstance(const Message& message);
  Message Release(const Message& message);
  Message UnknownMethod(const Message& message) const;
  void CheckInterface(const QString& iface, const QString& path) const;
  const MemberDescription& Member(const QString& iface, const QString& name, const QString& path) const;
  QVariant Coerce(const Message& message, const MemberDescription& m, const QVariant& argument, int depth);
  QVariant ReadDefaultMember(const Message& message, const QString& path, const MemberDescription& m);
  void Introspect(const Message& message);

  const ServerDescription& description_;
  BusConnection& bus_;
  CallQueue& calls_;
  ObjectTable& objects_;
  const HostSteps steps_;
  const QString applicationPath_;
  const unsigned long servedUser_;
  // Whether each connection that has called is the served user's, as the
  // bus said when it first called; unique names are never used again.
  std::map<QString, bool> senderServed_;
  // Connections that left a call back unanswered, and until when their
  // puts are refused.
  std::map<QString, QDeadlineTimer> putsRefused_;
  // The object whose Release is being answered, released once it is.
  std::shared_ptr<Dispatch> answeredRelease_;
};

}  // namespace pelorin::automation::host
