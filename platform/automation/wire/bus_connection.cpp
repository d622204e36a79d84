#include "platform/automation/wire/bus_connection.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <dbus/dbus.h>
#include <poll.h>

#include <utility>

namespace pelorin::automation::wire {

namespace {

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kBusInterface[] = "org.freedesktop.DBus";
// How many reads of the socket that end no message ReadWaiting makes before
// it leaves the rest for later (64 reads of libdbus's 2 KiB).
constexpr int kReadTurnsWithoutMessage = 64;
// A round trip to the bus itself; the bus answers at once.
constexpr int kBusCallTimeoutMs = 25000;

struct BusError {
  DBusError error;
  BusError() { dbus_error_init(&error); }
  ~BusError() { dbus_error_free(&error); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  bool IsSet() const { return dbus_error_is_set(&error); }
  QString Text() const { return QString::fromUtf8(error.message); }
};

QString PeerGoneRule(const QString& uniqueName) {
  return QStringLiteral("type='signal',sender='%1',path='%2',interface='%3',member='NameOwnerChanged',arg0='%4'")
      .arg(QLatin1String(kBusName), QLatin1String(kBusPath), QLatin1String(kBusInterface), uniqueName);
}

}  // namespace

// libdbus's watches and timeouts as socket notifiers and timers of the
// thread's event loop.
struct BusConnection::Loop {
  struct Watch {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
  };

  static void Toggle(DBusWatch* watch, void*) {
    auto* w = static_cast<Watch*>(dbus_watch_get_data(watch));
    if (!w) return;
    const bool enabled = dbus_watch_get_enabled(watch);
    if (w->read) w->read->setEnabled(enabled);
    if (w->write) w->write->setEnabled(enabled);
  }

  static dbus_bool_t AddWatch(DBusWatch* watch, void* data) {
    auto* bus = static_cast<BusConnection*>(data);
    const int fd = dbus_watch_get_unix_fd(watch);
    const unsigned flags = dbus_watch_get_flags(watch);
    auto* w = new Watch;
    const auto handle = [bus, watch](unsigned condition) {
      dbus_watch_handle(watch, condition);
      bus->Pump();
    };
    if (flags & DBUS_WATCH_READABLE) {
      w->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(w->read.get(), &QSocketNotifier::activated, &bus->context_,
                       [handle] { handle(DBUS_WATCH_READABLE); });
    }
    if (flags & DBUS_WATCH_WRITABLE) {
      w->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
      QObject::connect(w->write.get(), &QSocketNotifier::activated, &bus->context_,
                       [handle] { handle(DBUS_WATCH_WRITABLE); });
    }
    // A watch may go while one of its notifiers is being handled: the
    // notifier is silenced at once, so that it cannot fire for a freed
    // watch, and deleted later.
    dbus_watch_set_data(watch, w, [](void* p) {
      auto* gone = static_cast<Watch*>(p);
      for (std::unique_ptr<QSocketNotifier>* notifier : {&gone->read, &gone->write}) {
        if (!*notifier) continue;
        (*notifier)->setEnabled(false);
        notifier->release()->deleteLater();
      }
      delete gone;
    });
    Toggle(watch, data);
    return TRUE;
  }

  static void RemoveWatch(DBusWatch* watch, void*) { dbus_watch_set_data(watch, nullptr, nullptr); }

  static void ToggleTimeout(DBusTimeout* timeout, void*) {
    auto* timer = static_cast<QTimer*>(dbus_timeout_get_data(timeout));
    if (!timer) return;
    if (dbus_timeout_get_enabled(timeout))
      timer->start(dbus_timeout_get_interval(timeout));
    else
      timer->stop();
  }

  static dbus_bool_t AddTimeout(DBusTimeout* timeout, void* data) {
    auto* bus = static_cast<BusConnection*>(data);
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, &bus->context_, [bus, timeout] {
      dbus_timeout_handle(timeout);
      bus->Pump();
    });
    dbus_timeout_set_data(timeout, timer, [](void* p) {
      auto* gone = static_cast<QTimer*>(p);
      gone->stop();
      gone->deleteLater();
    });
    ToggleTimeout(timeout, data);
    return TRUE;
  }

  static void RemoveTimeout(DBusTimeout* timeout, void*) { dbus_timeout_set_data(timeout, nullptr, nullptr); }

  // Called by libdbus, possibly while it holds its locks: it only asks the
  // event loop to pump.
  static void DispatchStatus(DBusConnection*, DBusDispatchStatus status, void* data) {
    if (status == DBUS_DISPATCH_DATA_REMAINS) static_cast<BusConnection*>(data)->SchedulePump();
  }

  // Inside libdbus's dispatch nothing may call back into the connection, so
  // every message is only queued here and delivered once dispatch is over.
  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* data) {
    const int type = dbus_message_get_type(message);
    const bool call = type == DBUS_MESSAGE_TYPE_METHOD_CALL;
    const bool peerGone = type == DBUS_MESSAGE_TYPE_SIGNAL &&
                          dbus_message_is_signal(message, kBusInterface, "NameOwnerChanged");
    const bool disconnected =
        type == DBUS_MESSAGE_TYPE_SIGNAL && dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected");
    if (!call && !peerGone && !disconnected) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    static_cast<BusConnection*>(data)->inbox_.push_back(Message::Share(message));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
};

BusConnection::Early::Early(const QString& name) : name_(name.toUtf8()) {
  const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.isEmpty()) return;
  work_ = WorkAhead([this, address] {
    BusError error;
    DBusConnection* connection = dbus_connection_open_private(address.constData(), &error.error);
    if (!connection) return;
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!dbus_bus_register(connection, &error.error)) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
      return;
    }
    // Calls that come once the name is ours wait in the connection's queue
    // until the serving thread takes it over and dispatches.
    BusError nameError;
    nameReply_ = dbus_bus_request_name(connection, name_.constData(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &nameError.error);
    connection_ = connection;
  });
}

BusConnection::Early::~Early() {
  work_.Wait();
  if (!connection_) return;
  dbus_connection_close(connection_);
  dbus_connection_unref(connection_);
}

std::unique_ptr<BusConnection> BusConnection::ConnectToSession(Handlers handlers, Early* early) {
  if (early) early->work_.Wait();
  if (early && early->connection_) {
    std::unique_ptr<BusConnection> bus(new BusConnection(std::exchange(early->connection_, nullptr), std::move(handlers)));
    if (early->nameReply_ != -1) bus->earlyNameReply_.emplace(early->name_, early->nameReply_);
    return bus;
  }
  BusError error;
  DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error.error);
  if (!connection)
    throw Error(ErrorCode::Automation, QStringLiteral("Cannot connect to the session bus: %1").arg(error.Text()));
  return std::unique_ptr<BusConnection>(new BusConnection(connection, std::move(handlers)));
}

BusConnection::BusConnection(DBusConnection* connection, Handlers handlers)
    : connection_(connection), handlers_(std::move(handlers)) {
  dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  dbus_connection_set_watch_functions(connection_, Loop::AddWatch, Loop::RemoveWatch, Loop::Toggle, this, nullptr);
  dbus_connection_set_timeout_functions(connection_, Loop::AddTimeout, Loop::RemoveTimeout, Loop::ToggleTimeout, this,
                                        nullptr);
  dbus_connection_set_dispatch_status_function(connection_, Loop::DispatchStatus, this, nullptr);
  // The filter sees every call before the object tree would, and libdbus
  // answers Peer's Ping and GetMachineId before the filter.
  dbus_connection_add_filter(connection_, Loop::Filter, this, nullptr);
  // Whatever came with the connection's start (NameAcquired) is read now.
  SchedulePump();
}

BusConnection::~BusConnection() {
  dbus_connection_remove_filter(connection_, Loop::Filter, this);
  dbus_connection_set_dispatch_status_function(connection_, nullptr, nullptr, nullptr);
  dbus_connection_flush(connection_);
  dbus_connection_close(connection_);
  dbus_connection_set_watch_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
  dbus_connection_set_timeout_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
  dbus_connection_unref(connection_);
}

void BusConnection::SchedulePump() {
  if (pumpQueued_) return;
  pumpQueued_ = true;
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        pumpQueued_ = false;
        Pump();
      },
      Qt::QueuedConnection);
}

// Dispatch everything read so far, then deliver it. A delivery may run a
// nested event loop that pumps again: each message is taken off the queue
// before it is delivered, so every one is delivered once, in order.
void BusConnection::Pump() {
  while (dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS)
    dbus_connection_dispatch(connection_);
  while (!inbox_.empty()) {
    const Message message = std::move(inbox_.front());
    inbox_.pop_front();
    Deliver(message);
  }
}

void BusConnection::ReadWaiting() {
  int fd = -1;
  if (dbus_connection_get_unix_fd(connection_, &fd) && fd >= 0) {
    // libdbus reads a few kilobytes a turn. A stretch of turns that ends no
    // message is a large one, or reading held back by libdbus's limit on
    // the messages we keep: the next read goes on with it.
    int turnsWithoutMessage = 0;
    while (turnsWithoutMessage < kReadTurnsWithoutMessage) {
      pollfd readable{fd, POLLIN, 0};
      if (::poll(&readable, 1, 0) <= 0 || !(readable.revents & POLLIN)) break;
      if (!dbus_connection_read_write(connection_, 0)) break;
      bool read = false;
      while (dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
        dbus_connection_dispatch(connection_);
        read = true;
      }
      turnsWithoutMessage = read ? 0 : turnsWithoutMessage + 1;
    }
  }
  Pump();
}

void BusConnection::Deliver(const Message& message) {
  if (message.IsMethodCall()) {
    if (handlers_.call) handlers_.call(message);
    return;
  }
  if (dbus_message_is_signal(message.Raw(), DBUS_INTERFACE_LOCAL, "Disconnected")) {
    if (handlers_.disconnected) handlers_.disconnected();
    return;
  }
  // NameOwnerChanged(name, old owner, new owner): a watched unique name
  // that has no owner any more has left the bus.
  const QVariantList& arguments = message.Arguments();
  if (message.Sender() != QLatin1String(kBusName) || arguments.size() != 3) return;
  const QString name = arguments[0].toString();
  if (name.startsWith(u':') && arguments[2].toString().isEmpty() && handlers_.peerGone) handlers_.peerGone(name);
}

void BusConnection::SendAnswer(const Message& call, const Message& answer) {
  if (!call.WantsReply()) return;
  dbus_connection_send(connection_, answer.Raw(), nullptr);
  dbus_connection_flush(connection_);
}

BusConnection::Pending::~Pending() {
  if (!pending_) return;
  dbus_pending_call_cancel(pending_);
  dbus_pending_call_unref(pending_);
}

Message BusConnection::Pending::Wait() {
  if (!pending_)
    return Message::LocalError(QLatin1String(DBUS_ERROR_DISCONNECTED), QStringLiteral("Not connected to the bus"));
  dbus_pending_call_block(pending_);
  DBusMessage* reply = dbus_pending_call_steal_reply(pending_);
  dbus_pending_call_unref(std::exchange(pending_, nullptr));
  if (!reply) return Message::LocalError(QLatin1String(DBUS_ERROR_NO_REPLY), QStringLiteral("No answer came"));
  return Message::Adopt(reply);
}

BusConnection::Pending BusConnection::Start(const Message& call, int timeoutMs) {
  DBusPendingCall* pending = nullptr;
  if (!dbus_connection_send_with_reply(connection_, call.Raw(), &pending, timeoutMs))
    throw Error(ErrorCode::Automation, QStringLiteral("Out of memory for a D-Bus call"));
  // Written now, so that the peer works on it while we go on.
  dbus_connection_flush(connection_);
  return Pending(pending);
}

Message BusConnection::Call(const Message& call, int timeoutMs) { return Start(call, timeoutMs).Wait(); }

Message BusConnection::CallServing(const Message& call) {
  Pending pending = Start(call, DBUS_TIMEOUT_INFINITE);
  if (!pending.pending_) return pending.Wait();
  // The answer completes the call inside a dispatch, which only ends the
  // loop; the check after setting the notification closes the gap in which
  // it could have come before anyone listened.
  QEventLoop loop;
  dbus_pending_call_set_notify(
      pending.pending_, [](DBusPendingCall*, void* data) { static_cast<QEventLoop*>(data)->quit(); }, &loop, nullptr);
  Pump();
  if (!dbus_pending_call_get_completed(pending.pending_)) loop.exec(QEventLoop::ExcludeUserInputEvents);
  dbus_pending_call_set_notify(pending.pending_, nullptr, nullptr, nullptr);
  return pending.Wait();
}

BusConnection::NameRequest BusConnection::RequestName(const QString& name) {
  BusError error;
  const QByteArray asked = name.toUtf8();
  const std::optional<std::pair<QByteArray, int>> early = std::exchange(earlyNameReply_, std::nullopt);
  const int result = early && early->first == asked
                         ? early->second
                         : dbus_bus_request_name(connection_, asked.constData(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error.error);
  if (result == -1)
    throw Error(ErrorCode::Automation, QStringLiteral("Cannot take the bus name %1: %2").arg(name, error.Text()));
  return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || result == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER
             ? NameRequest::Owned
             : NameRequest::OwnedByAnother;
}

void BusConnection::ReleaseName(const QString& name) {
  BusError error;
  dbus_bus_release_name(connection_, name.toUtf8().constData(), &error.error);
}

std::optional<bool> BusConnection::NameHasOwner(const QString& name) {
  BusError error;
  const bool owned = dbus_bus_name_has_owner(connection_, name.toUtf8().constData(), &error.error);
  if (error.IsSet()) return std::nullopt;
  return owned;
}

QStringList BusConnection::ActivatableNames() {
  const Message reply = Call(Message::MethodCall(QLatin1String(kBusName), QLatin1String(kBusPath),
                                                 QLatin1String(kBusInterface), QStringLiteral("ListActivatableNames")),
                             kBusCallTimeoutMs);
  if (!reply.IsReturn() || reply.Arguments().isEmpty()) return {};
  return reply.Arguments().constFirst().toStringList();
}

std::optional<unsigned long> BusConnection::UnixUserOf(const QString& uniqueName) {
  BusError error;
  const unsigned long user = dbus_bus_get_unix_user(connection_, uniqueName.toUtf8().constData(), &error.error);
  if (error.IsSet() || user == static_cast<unsigned long>(-1)) return std::nullopt;
  return user;
}

// The rule is sent without waiting: the bus reads our messages in order,
// so it is in place before the answer to any later call of ours.
void BusConnection::WatchPeer(const QString& uniqueName) {
  dbus_bus_add_match(connection_, PeerGoneRule(uniqueName).toUtf8().constData(), nullptr);
}

void BusConnection::UnwatchPeer(const QString& uniqueName) {
  dbus_bus_remove_match(connection_, PeerGoneRule(uniqueName).toUtf8().constData(), nullptr);
  dbus_connection_flush(connection_);
}

}  // namespace pelorin::automation::wire
