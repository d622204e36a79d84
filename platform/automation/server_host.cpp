#include "platform/automation/server_host.h"

#include "platform/automation/internal/method_rows.h"
#include "platform/automation/internal/wire.h"
#include "platform/automation/registration.h"
#include "platform/core/number_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLocale>
#include <QTimer>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>

namespace pelorin::automation {

namespace {

ServerHost* g_current = nullptr;

// The server's call back into a client for an object argument's default
// member blocks this thread (so that no other call or window event slips in
// while a put is half done); a client that does not answer must not freeze
// the server for ever.
constexpr int kCallbackTimeoutMs = 10000;

// A user's second start waits this long for the running server to show its
// window; that server may first finish a call that waits for its user.
constexpr int kActivateTimeoutMs = 60000;

std::chrono::milliseconds IdleTimeoutFromEnvironment() {
  bool ok = false;
  const double seconds = qEnvironmentVariable("PELORIN_AUTOMATION_IDLE_SECONDS").toDouble(&ok);
  if (ok && seconds >= 0 && seconds < 1e6)
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return std::chrono::seconds(60);
}

QString DescribeType(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>())
    return QStringLiteral("D-Bus type '%1'").arg(value.value<QDBusArgument>().currentSignature());
  if (!value.isValid()) return QStringLiteral("an empty value");
  if (const char* signature = QDBusMetaType::typeToSignature(value.metaType()))
    return QStringLiteral("D-Bus type '%1'").arg(QLatin1String(signature));
  return QStringLiteral("type %1").arg(QLatin1String(value.metaType().name()));
}

}  // namespace

// Everything behind the public host: the bus objects, the table of client
// objects, the queue that serves one call at a time, and process end.
class ServerHost::Impl : public QDBusVirtualObject {
 public:
  // Shared with the deleters of the objects, which may outlive the host.
  struct LiveState {
    int count = 0;
    Impl* host = nullptr;
  };

  Impl(ServerDescription description, const QStringList& arguments)
      : description_(std::move(description)),
        startMode_(arguments.mid(1).contains(QLatin1String(kEmbeddingMarker)) ? 1 : 0),
        live_(std::make_shared<LiveState>()),
        applicationPath_(wire::ApplicationPath(description_.classDescription.programmaticIdentifier)),
        idleTimeout_(IdleTimeoutFromEnvironment()) {
    live_->host = this;
    idleTimer_.setSingleShot(true);
    QObject::connect(&idleTimer_, &QTimer::timeout, this, [this] { OnIdle(); });
  }

  ~Impl() override {
    // Client objects die with the host; their final release still runs.
    std::map<quint64, Entry> entries;
    entries.swap(entries_);
    entries.clear();
    live_->host = nullptr;
    if (registered_) bus_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
  }

  int StartMode() const { return startMode_; }
  int LiveObjects() const { return live_->count; }
  int ClientObjects() const { return int(entries_.size()); }
  void SetIdleTimeout(std::chrono::milliseconds timeout) {
    idleTimeout_ = timeout;
    if (idleTimer_.isActive()) ArmIdle();
  }

  void SetWindowLoaded(bool loaded) {
    windowLoaded_ = loaded;
    if (!loaded) ScheduleEndCheck();
  }

  void SetWindowShown(bool shown) {
    windowShown_ = shown;
    ArmIdle();
  }

  std::shared_ptr<Dispatch> CreateObject() {
    if (!description_.create)
      throw Error(ErrorCode::Automation,
                  QStringLiteral("Class %1 has no creation step").arg(description_.classDescription.className));
    std::unique_ptr<Dispatch> object = description_.create();
    if (!object)
      throw Error(ErrorCode::Automation,
                  QStringLiteral("Creation of %1 made no object").arg(description_.classDescription.className));
    ++live_->count;
    std::shared_ptr<LiveState> live = live_;
    return std::shared_ptr<Dispatch>(object.release(), [live](Dispatch* raw) {
      std::unique_ptr<Dispatch> owned(raw);
      std::optional<Error> failure;
      try {
        owned->FinalRelease();
      } catch (const Error& e) {
        failure = e;
      } catch (const std::exception& e) {
        failure = Error(ErrorCode::Automation, QString::fromUtf8(e.what()));
      } catch (...) {
        failure = Error(ErrorCode::Automation, QStringLiteral("Final release failed"));
      }
      owned.reset();
      --live->count;
      if (live->host) live->host->ObjectGone(failure);
    });
  }

  int Exec() {
    const QString& name = description_.classDescription.programmaticIdentifier;
    bus_ = QDBusConnection::sessionBus();
    if (!bus_.isConnected()) {
      const Error noBus(ErrorCode::Automation,
                        QStringLiteral("Cannot connect to the session bus: %1").arg(bus_.lastError().message()));
      if (startMode_ == 1) return Fail(noBus);
      // A calculator needs no bus; it only serves no clients.
      std::fprintf(stderr, "%s: %s; serving no clients\n", qPrintable(QCoreApplication::applicationName()),
                   noBus.what());
      return RunMain();
    }
    RegisterWhenNothingElseServes();

    // Objects first, then the name: a client whose call started us has its
    // call delivered as soon as we own the name.
    if (!bus_.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath))
      return Fail(Error(ErrorCode::Automation,
                        QStringLiteral("Cannot register the class factory: %1").arg(bus_.lastError().message())));
    registered_ = true;
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(bus_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                     [this](const QString& client) { OnClientGone(client); });

    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = bus_.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!owned.isValid())
      return Fail(Error(ErrorCode::Automation,
                        QStringLiteral("Cannot take the bus name %1: %2").arg(name, owned.error().message())));
    if (owned.value() != QDBusConnectionInterface::ServiceRegistered) {
      if (startMode_ != 1) return ActivateRunningServer();
      return Fail(Error(ErrorCode::Automation, QStringLiteral("Another server already serves %1 on this session").arg(name)));
    }
    ownsName_ = true;
    return RunMain();
  }

  // QDBusVirtualObject
  QString introspect(const QString&) const override { return QString(); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString path = message.path();
    const bool introspection = message.member() == QLatin1String("Introspect") &&
                               (message.interface().isEmpty() ||
                                message.interface() == QLatin1String(wire::kIntrospectableInterface));
    if (introspection) {
      // Introspection touches no object, so it is answered at once, even
      // while another call is being served.
      Introspect(message, connection);
      return true;
    }
    if (path != QLatin1String("/") && ObjectId(path) == 0 && !IsApplicationPath(path)) {
      connection.send(message.createErrorReply(QDBusError::UnknownObject,
                                               QStringLiteral("No such object path '%1'").arg(path)));
      return true;
    }
    QDBusConnection conn = connection;
    Enqueue(Task{[this, message, conn] { Serve(message, conn); },
                 [message, conn](const Error& e) { conn.send(wire::ErrorReply(message, e)); }});
    return true;
  }

 private:
  struct Entry {
    std::shared_ptr<Dispatch> object;
    QString owner;  // unique name of the connection that created it
  };
  struct Task {
    std::function<void()> run;
    std::function<void(const Error&)> refuse;
  };

  // ---- start ----

  // Main runs as if it were a call: clients that come meanwhile wait.
  int RunMain() {
    ++busy_;
    std::optional<Error> failure;
    try {
      if (description_.main) description_.main();
    } catch (const Error& e) {
      failure = e;
    } catch (const std::exception& e) {
      failure = Error(ErrorCode::Automation, QString::fromUtf8(e.what()));
    }
    --busy_;
    if (failure) {
      RefuseEveryCall(*failure);
      return Fail(*failure);
    }
    mainDone_ = true;
    ArmIdle();
    Drain();
    ScheduleEndCheck();
    return QCoreApplication::exec();
  }

  // A start that failed after taking the name: the name is given up, and
  // every client whose call reached us hears the error before we end.
  void RefuseEveryCall(const Error& failure) {
    refusal_ = failure;
    for (auto& waiting : queue_) waiting.refuse(failure);
    queue_.clear();
    if (!ownsName_) return;
    // No new call comes once the name is gone; those sent before are read by
    // the time the bus has answered, and are delivered here, refused.
    bus_.unregisterService(description_.classDescription.programmaticIdentifier);
    QEventLoop grace;
    QTimer::singleShot(250, &grace, &QEventLoop::quit);
    grace.exec();
    // A round trip, so that every refusal is out before the process ends.
    bus_.interface()->isServiceRegistered(description_.classDescription.programmaticIdentifier);
  }

  void RegisterWhenNothingElseServes() {
    const QString& name = description_.classDescription.programmaticIdentifier;
    const QDBusReply<QStringList> activatable = bus_.interface()->activatableServiceNames();
    try {
      if (StartShouldRegister(name, activatable.isValid() && activatable.value().contains(name)))
        EnsureServiceFile(name, QCoreApplication::applicationFilePath());
    } catch (const Error& e) {
      // A server that cannot register itself still serves: a user's start
      // needs no service file, and a client's start had one.
      ReportOnStderr(e);
    }
  }

  // A user's second start: the server that owns the name shows its window.
  int ActivateRunningServer() {
    const QString& name = description_.classDescription.programmaticIdentifier;
    QDBusMessage call = QDBusMessage::createMethodCall(name, applicationPath_, QLatin1String(wire::kApplicationInterface),
                                                       QLatin1String(wire::kActivate));
    call << QVariantMap();  // platform data
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kActivateTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return 0;
    const Error cause = wire::ErrorFromReply(reply);
    return Fail(Error(cause.code(), QStringLiteral("Another server already serves %1, and it did not show its window: %2")
                                        .arg(name, cause.message())));
  }

  bool IsApplicationPath(const QString& path) const {
    return description_.activate && path == applicationPath_;
  }

  QDBusMessage AnswerApplication(const QDBusMessage& message) {
    const QString iface = message.interface();
    if ((iface.isEmpty() || iface == QLatin1String(wire::kApplicationInterface)) &&
        message.member() == QLatin1String(wire::kActivate) && message.signature() == QLatin1String("a{sv}")) {
      description_.activate();
      ArmIdle();
      return message.createReply();
    }
    if (iface == QLatin1String(wire::kApplicationInterface) &&
        (message.member() == QLatin1String("Open") || message.member() == QLatin1String("ActivateAction")))
      return message.createErrorReply(QDBusError::NotSupported,
                                      QStringLiteral("%1 opens no files and has no actions; use Activate")
                                          .arg(description_.classDescription.programmaticIdentifier));
    return UnknownMethod(message);
  }

  // The next element of the application path below `path` ("Pelorin" below
  // "/"), so that introspection can walk down to it; empty elsewhere.
  QStringList ApplicationChild(const QString& path) const {
    if (!description_.activate) return {};
    const QString prefix = path == QLatin1String("/") ? path : path + u'/';
    if (!applicationPath_.startsWith(prefix) || applicationPath_ == path) return {};
    return {applicationPath_.mid(prefix.size()).section(u'/', 0, 0)};
  }

  // ---- one call at a time ----

  void Enqueue(Task task) {
    if (refusal_) {
      task.refuse(*refusal_);
      return;
    }
    queue_.push_back(std::move(task));
    Drain();
  }

  void Drain() {
    // A call that arrives while another is being served, inside a modal
    // prompt's nested event loop for instance, stays in the queue; the loop
    // below that finishes the current call serves it next, in order.
    while (busy_ == 0 && !queue_.empty()) {
      Task task = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
      task.run();
      --busy_;
    }
    if (busy_ == 0) ScheduleEndCheck();
  }

  // ---- process end and idle ----

  void ObjectGone(const std::optional<Error>& failure) {
    if (failure) {
      // A failed final release (a save, say) ends nothing and reaches no
      // client, since a Release is answered before its final release runs:
      // it is told on stderr.
      ReportOnStderr(*failure);
    }
    ScheduleEndCheck();
  }

  // Looks, once control is back in the event loop, whether the process may
  // end. Only while nothing keeps it (no object, no window): every change
  // that could let it end schedules a look again.
  void ScheduleEndCheck() {
    if (endCheckQueued_ || live_->count != 0 || windowLoaded_) return;
    endCheckQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      endCheckQueued_ = false;
      CheckEnd();
    });
  }

  void CheckEnd() {
    if (!mainDone_ || ending_ || busy_ != 0 || !queue_.empty()) return;
    if (live_->count == 0 && !windowLoaded_) {
      ending_ = true;
      QCoreApplication::exit(0);
    }
  }

  bool Idle() const { return description_.idle && mainDone_ && entries_.empty() && !windowShown_; }

  void ArmIdle() {
    if (Idle())
      idleTimer_.start(idleTimeout_);
    else
      idleTimer_.stop();
  }

  void OnIdle() {
    if (!Idle()) return;
    Enqueue(Task{[this] {
                   if (Idle()) ReportingOnStderr(description_.idle);
                 },
                 [](const Error&) {}});
  }

  // ---- clients ----

  void WatchClient(const QString& owner) {
    if (!watched_.insert(owner).second) return;
    watcher_->addWatchedService(owner);
    // The watch only sees a disconnection from now on; a client that left
    // before it was set up is found by asking once.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << owner;
    const QDBusMessage answer = bus_.call(ask, QDBus::Block);
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().value(0).toBool())
      OnClientGone(owner);
  }

  void OnClientGone(const QString& owner) {
    Enqueue(Task{[this, owner] {
                   std::vector<std::shared_ptr<Dispatch>> orphans;
                   for (auto it = entries_.begin(); it != entries_.end();) {
                     if (it->second.owner == owner) {
                       orphans.push_back(std::move(it->second.object));
                       it = entries_.erase(it);
                     } else {
                       ++it;
                     }
                   }
                   watched_.erase(owner);
                   watcher_->removeWatchedService(owner);
                   // The final release of each, in this task, together.
                   ReleaseTogether([&orphans] { orphans.clear(); });
                   orphans.clear();
                   ArmIdle();
                 },
                 [](const Error&) {}});
  }

  // ---- serving ----

  static quint64 ObjectId(const QString& path) {
    const QString prefix = QLatin1String(wire::kObjectsPath) + u'/';
    if (!path.startsWith(prefix)) return 0;
    bool ok = false;
    const quint64 id = QStringView(path).mid(prefix.size()).toULongLong(&ok);
    return ok && QString::number(id) == path.mid(prefix.size()) ? id : 0;
  }

  void Serve(const QDBusMessage& message, const QDBusConnection& connection) {
    try {
      connection.send(Answer(message, connection));
    } catch (const Error& e) {
      connection.send(wire::ErrorReply(message, e));
    } catch (const std::exception& e) {
      connection.send(wire::ErrorReply(message, Error(ErrorCode::Automation, QString::fromUtf8(e.what()))));
    } catch (...) {
      connection.send(wire::ErrorReply(message, Error(ErrorCode::Automation, QStringLiteral("Unknown failure"))));
    }
    // The answer is on its way; the final release of an object whose Release
    // was answered runs now, still inside this call.
    answeredRelease_.reset();
  }

  void WhileWaiting() {
    if (description_.whileWaiting) ReportingOnStderr(description_.whileWaiting);
  }

  // Runs `releaseAll`, which makes many final releases, through the server's
  // releaseTogether when it has one; a failure there goes to stderr.
  void ReleaseTogether(const std::function<void()>& releaseAll) {
    if (!description_.releaseTogether) return releaseAll();
    ReportingOnStderr([&] { description_.releaseTogether(releaseAll); });
  }

  QDBusMessage UnknownMethod(const QDBusMessage& message) {
    return message.createErrorReply(
        QDBusError::UnknownMethod, QStringLiteral("No method %1.%2 with signature '%3' at %4")
                                       .arg(message.interface(), message.member(), message.signature(), message.path()));
  }

  QDBusMessage Answer(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString iface = message.interface();
    const QString member = message.member();
    if (message.path() == QLatin1String("/")) {
      if ((iface.isEmpty() || iface == QLatin1String(wire::kFactoryInterface)) &&
          member == QLatin1String(wire::kCreateInstance) && message.signature().isEmpty())
        return CreateInstance(message);
      return UnknownMethod(message);
    }

    if (IsApplicationPath(message.path())) return AnswerApplication(message);

    const quint64 id = ObjectId(message.path());
    auto it = entries_.find(id);
    if (it == entries_.end())
      throw Error(ErrorCode::NoSuchObject,
                  QStringLiteral("No object at %1: it was released or never existed").arg(message.path()));
    if (it->second.owner != message.service())
      throw Error(ErrorCode::NotOwner,
                  QStringLiteral("Object %1 belongs to another connection; only its creator may call or release it")
                      .arg(message.path()));

    if ((iface.isEmpty() || iface == QLatin1String(wire::kObjectInterface)) && member == QLatin1String(wire::kRelease) &&
        message.signature().isEmpty())
      return Release(message, it);

    // A method of a method interface: no argument, an array of rows back.
    if (const MethodDescription* method = description_.classDescription.FindMethod(iface, member);
        method && message.signature().isEmpty())
      return message.createReply(wire::MethodAnswer(*method, it->second.object->CallMethod(*method)));

    if (iface.isEmpty() || iface == QLatin1String(wire::kPropertiesInterface)) {
      const QList<QVariant> args = message.arguments();
      Dispatch& object = *it->second.object;
      if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss")) {
        const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.path());
        return message.createReply(QVariant::fromValue(QDBusVariant(ToWire(m, object.GetProperty(m)))));
      }
      if (member == QLatin1String("Set") && message.signature() == QLatin1String("ssv")) {
        const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.path());
        if (m.access == MemberAccess::ReadOnly)
          throw Error(ErrorCode::ReadOnly, QStringLiteral("Member %1 of %2 is read-only")
                                               .arg(m.name, description_.classDescription.BusInterface()));
        const QVariant value = Coerce(message, connection, m, args[2], 0);
        object.PutProperty(m, value);
        return message.createReply();
      }
      if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s")) {
        QVariantMap all;
        const QString wanted = args[0].toString();
        // The host's object interface and the method interfaces have no properties.
        if (wanted != QLatin1String(wire::kObjectInterface) &&
            !description_.classDescription.HasMethodInterface(wanted)) {
          CheckInterface(wanted, message.path());
          for (const MemberDescription& m : description_.classDescription.members)
            all.insert(m.name, ToWire(m, object.GetProperty(m)));
        }
        return message.createReply(QVariant::fromValue(all));
      }
    }
    return UnknownMethod(message);
  }

  QDBusMessage CreateInstance(const QDBusMessage& message) {
    const QString owner = message.service();
    WatchClient(owner);
    std::shared_ptr<Dispatch> object = CreateObject();
    const quint64 id = ++nextId_;
    entries_.emplace(id, Entry{std::move(object), owner});
    idleTimer_.stop();
    const QString path = QLatin1String(wire::kObjectsPath) + u'/' + QString::number(id);
    return message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
  }

  // A release reports nothing, so it is answered before the object's final
  // release runs (Serve runs it once the answer is sent): the client goes on
  // while the server does the step, which still ends before the next call of
  // any client is served. A failure of the step goes to stderr.
  QDBusMessage Release(const QDBusMessage& message, std::map<quint64, Entry>::iterator it) {
    answeredRelease_ = std::move(it->second.object);
    entries_.erase(it);
    ArmIdle();
    return message.createReply();
  }

  void CheckInterface(const QString& iface, const QString& path) const {
    if (!iface.isEmpty() && iface != description_.classDescription.BusInterface())
      throw Error(ErrorCode::UnknownMember, QStringLiteral("Object %1 has no interface %2 with members").arg(path, iface));
  }

  const MemberDescription& Member(const QString& iface, const QString& name, const QString& path) const {
    CheckInterface(iface, path);
    const MemberDescription* m = description_.classDescription.FindMember(name);
    if (!m)
      throw Error(ErrorCode::UnknownMember, QStringLiteral("Unknown member '%1' of %2")
                                                .arg(name, description_.classDescription.BusInterface()));
    return *m;
  }

  static QVariant ToWire(const MemberDescription& m, const QVariant& value) {
    if (m.type == MemberType::Single) {
      bool ok = false;
      const float f = value.toFloat(&ok);
      if (!ok)
        throw Error(ErrorCode::TypeMismatch, QStringLiteral("Member %1 answered %2, not a single")
                                                 .arg(m.name, DescribeType(value)));
      return QVariant(static_cast<double>(f));  // exactly the single's value
    }
    return QVariant(value.toString());
  }

  // The argument of a put, turned into the member's declared type the way
  // late binding does: text from text and numbers, and from an object by
  // reading that object's default member.
  QVariant Coerce(const QDBusMessage& message, const QDBusConnection& connection, const MemberDescription& m,
                  QVariant value, int depth) {
    for (int unwrap = 0; value.metaType() == QMetaType::fromType<QDBusVariant>() && unwrap < 8; ++unwrap)
      value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
      if (depth > 0)
        throw Error(ErrorCode::TypeMismatch,
                    QStringLiteral("The default member of an object argument for %1 is itself an object").arg(m.name));
      const QString path = value.value<QDBusObjectPath>().path();
      return Coerce(message, connection, m, ReadDefaultMember(message, connection, path, m), depth + 1);
    }
    return m.type == MemberType::Single ? ToSingle(m, value) : ToText(m, value);
  }

  QVariant ReadDefaultMember(const QDBusMessage& message, const QDBusConnection& connection, const QString& path,
                             const MemberDescription& m) {
    // Only ever on the connection that sent the put: an object path names an
    // object of the caller's own, so no client can make us call anyone else.
    QDBusMessage get = QDBusMessage::createMethodCall(message.service(), path,
                                                      QLatin1String(wire::kPropertiesInterface), QStringLiteral("Get"));
    get << QString::fromLatin1(wire::kObjectInterface) << QString::fromLatin1(wire::kDefaultMember);
    // Sent, then waited for without serving anything, as a blocking call
    // would; the server's spare work fills the round trip meanwhile.
    QDBusPendingCall pending = connection.asyncCall(get, kCallbackTimeoutMs);
    WhileWaiting();
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
      throw Error(ErrorCode::TypeMismatch,
                  QStringLiteral("Cannot read the default member of object %1 on the caller's connection for %2: %3")
                      .arg(path, m.name, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()));
    return reply.arguments().constFirst();
  }

  static QVariant ToText(const MemberDescription& m, const QVariant& value) {
    switch (value.metaType().id()) {
      case QMetaType::QString: return value;
      case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      case QMetaType::UChar:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Int:
      case QMetaType::LongLong: return QString::number(value.toLongLong());
      case QMetaType::UInt:
      case QMetaType::ULongLong: return QString::number(value.toULongLong());
      case QMetaType::Double: return GeneralNumberText(value.toDouble(), 15, QLocale());
      default: break;
    }
    throw Error(ErrorCode::TypeMismatch,
                QStringLiteral("Cannot convert an argument of %1 to text for member %2").arg(DescribeType(value), m.name));
  }

  static QVariant ToSingle(const MemberDescription& m, const QVariant& value) {
    double number = 0;
    bool ok = true;
    switch (value.metaType().id()) {
      case QMetaType::Bool: number = value.toBool() ? -1 : 0; break;
      case QMetaType::UChar:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong:
      case QMetaType::Double: number = value.toDouble(); break;
      case QMetaType::QString: number = QLocale().toDouble(value.toString().trimmed(), &ok); break;
      default: ok = false;
    }
    if (!ok)
      throw Error(ErrorCode::TypeMismatch, QStringLiteral("Cannot convert an argument of %1 to a single for member %2")
                                               .arg(DescribeType(value), m.name));
    if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
      throw Error(ErrorCode::Overflow, QStringLiteral("Overflow: %1 does not fit a single for member %2")
                                           .arg(GeneralNumberText(number, 15, QLocale()), m.name));
    return QVariant(static_cast<float>(number));
  }

  void Introspect(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString path = message.path();
    QString xml;
    auto children = [](const QStringList& names) {
      QString nodes;
      for (const QString& name : names) nodes += QStringLiteral("  <node name=\"%1\"/>\n").arg(name);
      return nodes;
    };
    const QString head = QString::fromLatin1(wire::kIntrospectDoctype) + QLatin1String("<node>\n");
    if (path == QLatin1String("/")) {
      xml = head +
            QLatin1String("  <interface name=\"Pelorin.Automation.ClassFactory\">\n"
                          "    <method name=\"CreateInstance\">\n"
                          "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "  </interface>\n") +
            QLatin1String(wire::kStandardInterfacesXml) + children(QStringList{QStringLiteral("objects")} + ApplicationChild(path)) +
            QLatin1String("</node>\n");
    } else if (IsApplicationPath(path)) {
      xml = head +
            QLatin1String("  <interface name=\"org.freedesktop.Application\">\n"
                          "    <method name=\"Activate\">\n"
                          "      <arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/>\n"
                          "    </method>\n"
                          "    <method name=\"Open\">\n"
                          "      <arg name=\"uris\" type=\"as\" direction=\"in\"/>\n"
                          "      <arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/>\n"
                          "    </method>\n"
                          "    <method name=\"ActivateAction\">\n"
                          "      <arg name=\"action_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"parameter\" type=\"av\" direction=\"in\"/>\n"
                          "      <arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/>\n"
                          "    </method>\n"
                          "  </interface>\n") +
            QLatin1String(wire::kStandardInterfacesXml) + QLatin1String("</node>\n");
    } else if (!ApplicationChild(path).isEmpty()) {
      xml = head + children(ApplicationChild(path)) + QLatin1String("</node>\n");
    } else if (path == QLatin1String(wire::kObjectsPath)) {
      QStringList ids;
      for (const auto& [id, entry] : entries_) ids << QString::number(id);
      xml = head + QLatin1String(wire::kStandardInterfacesXml) + children(ids) + QLatin1String("</node>\n");
    } else if (entries_.count(ObjectId(path))) {
      xml = ObjectIntrospectionXml(description_.classDescription);
    } else {
      connection.send(message.createErrorReply(QDBusError::UnknownObject,
                                               QStringLiteral("No such object path '%1'").arg(path)));
      return;
    }
    connection.send(message.createReply(xml));
  }

  // ---- failures ----

  // Runs a step of the server's own, outside any client's call: a failure
  // there reaches no client and ends nothing, so it is told on stderr.
  static void ReportingOnStderr(const std::function<void()>& step) {
    try {
      step();
    } catch (const Error& e) {
      ReportOnStderr(e);
    } catch (const std::exception& e) {
      ReportOnStderr(Error(ErrorCode::Automation, QString::fromUtf8(e.what())));
    }
  }

  // One line: the program, the error's bus name and its message.
  static void ReportOnStderr(const Error& error) {
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(wire::ErrorName(error.code())), error.what());
    std::fflush(stderr);
  }

  // A start that cannot go on. Only a user's start may show a box, and only
  // after stderr has it, so that nothing is lost if nobody sees the box.
  int Fail(const Error& error) {
    ReportOnStderr(error);
    if (startMode_ != 1 && description_.reportError) {
      try {
        description_.reportError(error);
      } catch (...) {
      }
    }
    return 1;
  }

  ServerDescription description_;
  const int startMode_;
  std::shared_ptr<LiveState> live_;
  QDBusConnection bus_{QString()};
  bool registered_ = false;
  QDBusServiceWatcher* watcher_ = nullptr;
  std::set<QString> watched_;
  std::map<quint64, Entry> entries_;
  quint64 nextId_ = 0;
  std::deque<Task> queue_;
  int busy_ = 0;
  bool mainDone_ = false;
  bool windowLoaded_ = false;
  bool windowShown_ = false;
  bool ownsName_ = false;
  const QString applicationPath_;
  bool ending_ = false;
  bool endCheckQueued_ = false;
  // The object whose Release is being answered, released once it is.
  std::shared_ptr<Dispatch> answeredRelease_;
  std::optional<Error> refusal_;
  QTimer idleTimer_;
  std::chrono::milliseconds idleTimeout_;
};

ServerHost::ServerHost(ServerDescription description, const QStringList& arguments)
    : impl_(std::make_unique<Impl>(std::move(description), arguments)) {
  g_current = this;
}

ServerHost::~ServerHost() {
  if (g_current == this) g_current = nullptr;
}

ServerHost* ServerHost::Current() { return g_current; }
int ServerHost::StartMode() const { return impl_->StartMode(); }
std::shared_ptr<Dispatch> ServerHost::CreateObject() { return impl_->CreateObject(); }
void ServerHost::SetWindowLoaded(bool loaded) { impl_->SetWindowLoaded(loaded); }
void ServerHost::SetWindowShown(bool shown) { impl_->SetWindowShown(shown); }
int ServerHost::LiveObjects() const { return impl_->LiveObjects(); }
int ServerHost::ClientObjects() const { return impl_->ClientObjects(); }
void ServerHost::SetIdleTimeout(std::chrono::milliseconds timeout) { impl_->SetIdleTimeout(timeout); }
int ServerHost::Exec() { return impl_->Exec(); }

}  // namespace pelorin::automation
