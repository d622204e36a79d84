#pragma once

// A connection to the session bus over libdbus, read, dispatched and written
// on the thread that makes the BusConnection: the UI thread, which serves
// every call and waits for every answer. QtDBus reads in a thread of its own
// and hands each call over to the UI thread and its reply back, two thread
// wake-ups per call that cost as much as the round trip through the bus
// itself; here a call is read, served and answered in one go. Internal: it
// carries libdbus types.

#include "platform/automation/wire/bus_message.h"
#include "platform/core/work_ahead.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

struct DBusConnection;
struct DBusPendingCall;

namespace pelorin::automation::wire {

class BusConnection {
 public:
  struct Handlers {
    // A method call on any path; libdbus has answered org.freedesktop.DBus.Peer
    // itself. Never called from inside libdbus, so it may wait, call out
    // and run nested event loops.
    std::function<void(const Message&)> call;
    // A unique name given to WatchPeer left the bus.
    std::function<void(const QString&)> peerGone;
    // The bus closed the connection.
    std::function<void()> disconnected;
  };

  // The connection to the session bus and the request of one bus name,
  // begun on a thread of its own while the program has other work: each
  // waits for the bus's answer. Begun only when the environment names the
  // session bus's address, read on the caller's thread; ConnectToSession
  // connects as ever when it made no connection.
  class Early {
   public:
    explicit Early(const QString& name);
    // Waits for the thread; a connection nobody took is closed.
    ~Early();
    Early(const Early&) = delete;
    Early& operator=(const Early&) = delete;

   private:
    friend class BusConnection;
    const QByteArray name_;
    DBusConnection* connection_ = nullptr;
    int nameReply_ = -1;  // dbus_bus_request_name's, -1 when it failed
    WorkAhead work_;
  };

  // Throws Automation with libdbus's reason when there is no session bus.
  // Takes over `early`'s connection when it made one, and RequestName of
  // its name then answers what the bus told it.
  static std::unique_ptr<BusConnection> ConnectToSession(Handlers handlers, Early* early = nullptr);
  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  // Reads everything the bus has written to us so far, without waiting, and
  // delivers it: the calls of every connection and the news of those that
  // left, in the order the bus sent them.
  void ReadWaiting();
  // Sends `answer` to `call` at once; a call that wants no answer gets none.
  void SendAnswer(const Message& call, const Message& answer);
  // Sends `call` and waits for its answer, blocking the thread: nothing
  // else is served meanwhile. A call not answered in time, or that cannot
  // be sent, gets an error answer made here.
  Message Call(const Message& call, int timeoutMs);
  // Sends `call` and waits for its answer with no time limit of our own,
  // in an event loop that serves the calls reaching this connection
  // meanwhile; user input waits until the answer is in.
  Message CallServing(const Message& call);

  enum class NameRequest { Owned, OwnedByAnother };
  // Without queueing and without letting another take the name later.
  NameRequest RequestName(const QString& name);
  void ReleaseName(const QString& name);
  // Whether a bus name has an owner now; none when the bus does not answer.
  std::optional<bool> NameHasOwner(const QString& name);
  // The names the bus can start a server for; empty when it does not answer.
  QStringList ActivatableNames();
  // The Unix user of the connection `uniqueName`, as the bus knows it; none
  // when the bus does not say (the peer has gone, or the bus does not answer).
  std::optional<unsigned long> UnixUserOf(const QString& uniqueName);

  // peerGone is called once `uniqueName` leaves; Unwatch ends the watch.
  void WatchPeer(const QString& uniqueName);
  void UnwatchPeer(const QString& uniqueName);

 private:
  struct Loop;
  // A call of ours on its way.
  class Pending {
   public:
    explicit Pending(DBusPendingCall* pending) : pending_(pending) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending();
    // The answer, or an error answer made here; blocks.
    Message Wait();
    DBusPendingCall* pending_;
  };
  Pending Start(const Message& call, int timeoutMs);
  BusConnection(DBusConnection* connection, Handlers handlers);
  void Pump();
  void SchedulePump();
  void Deliver(const Message& message);

  DBusConnection* connection_;
  Handlers handlers_;
  std::optional<std::pair<QByteArray, int>> earlyNameReply_;
  std::deque<Message> inbox_;
  QObject context_;
  bool pumpQueued_ = false;
};

}  // namespace pelorin::automation::wire
