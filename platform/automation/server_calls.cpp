// The host's answers to the calls that reach its bus objects: the factory at
// "/", the client objects at /objects/<n>, org.freedesktop.Application, and
// introspection of all of them.

#include "platform/automation/internal/bus_interfaces.h"
#include "platform/automation/internal/caught_error.h"
#include "platform/automation/internal/coercion.h"
#include "platform/automation/internal/method_rows.h"
#include "platform/automation/internal/server_host_impl.h"
#include "platform/automation/internal/wire.h"

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace pelorin::automation {

namespace {

// The server's call back into a client for an object argument's default
// member blocks this thread (so that no other call or window event slips in
// while a put is half done); a client that does not answer must not freeze
// the server for ever.
constexpr int kCallbackTimeoutMs = 10000;

QDBusMessage NoSuchPath(const QDBusMessage& message) {
  return message.createErrorReply(QDBusError::UnknownObject,
                                  QStringLiteral("No such object path '%1'").arg(message.path()));
}

}  // namespace

bool ServerHost::Impl::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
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
    connection.send(NoSuchPath(message));
    return true;
  }
  QDBusConnection conn = connection;
  calls_.Enqueue({[this, message, conn] { Serve(message, conn); },
                  [message, conn](const Error& e) { conn.send(wire::ErrorReply(message, e)); }});
  return true;
}

quint64 ServerHost::Impl::ObjectId(const QString& path) {
  const QString prefix = QLatin1String(wire::kObjectsPath) + u'/';
  if (!path.startsWith(prefix)) return 0;
  bool ok = false;
  const quint64 id = QStringView(path).mid(prefix.size()).toULongLong(&ok);
  return ok && QString::number(id) == path.mid(prefix.size()) ? id : 0;
}

bool ServerHost::Impl::IsApplicationPath(const QString& path) const {
  return description_.activate && path == applicationPath_;
}

// The next element of the application path below `path` ("Pelorin" below
// "/"), so that introspection can walk down to it; empty elsewhere.
QStringList ServerHost::Impl::ApplicationChild(const QString& path) const {
  if (!description_.activate) return {};
  const QString prefix = path == QLatin1String("/") ? path : path + u'/';
  if (!applicationPath_.startsWith(prefix) || applicationPath_ == path) return {};
  return {applicationPath_.mid(prefix.size()).section(u'/', 0, 0)};
}

void ServerHost::Impl::Serve(const QDBusMessage& message, const QDBusConnection& connection) {
  QDBusMessage answer;
  if (const std::optional<Error> failure = wire::CaughtError([&] { answer = Answer(message, connection); }))
    answer = wire::ErrorReply(message, *failure);
  connection.send(answer);
  // The answer is on its way; the final release of an object whose Release
  // was answered runs now, still inside this call.
  answeredRelease_.reset();
}

QDBusMessage ServerHost::Impl::UnknownMethod(const QDBusMessage& message) const {
  return message.createErrorReply(
      QDBusError::UnknownMethod, QStringLiteral("No method %1.%2 with signature '%3' at %4")
                                     .arg(message.interface(), message.member(), message.signature(), message.path()));
}

QDBusMessage ServerHost::Impl::Answer(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.path() == QLatin1String("/")) {
    if (wire::IsCallOf(message, wire::FactoryInterface(), wire::kCreateInstance)) return CreateInstance(message);
    return UnknownMethod(message);
  }

  if (IsApplicationPath(message.path())) return AnswerApplication(message);

  const auto it = entries_.find(ObjectId(message.path()));
  if (it == entries_.end())
    throw Error(ErrorCode::NoSuchObject,
                QStringLiteral("No object at %1: it was released or never existed").arg(message.path()));
  if (it->second.owner != message.service())
    throw Error(ErrorCode::NotOwner,
                QStringLiteral("Object %1 belongs to another connection; only its creator may call or release it")
                    .arg(message.path()));

  if (wire::IsCallOf(message, wire::ObjectInterface(), wire::kRelease)) return Release(message, it);

  // A method of a method interface: no argument, an array of rows back.
  if (const MethodDescription* method = description_.classDescription.FindMethod(message.interface(), message.member());
      method && message.signature().isEmpty())
    return message.createReply(wire::MethodAnswer(*method, it->second.object->CallMethod(*method)));

  return AnswerProperties(message, connection, *it->second.object);
}

QDBusMessage ServerHost::Impl::AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection,
                                                Dispatch& object) {
  const wire::BusInterface& properties = wire::PropertiesInterface();
  const QList<QVariant> args = message.arguments();
  if (wire::IsCallOf(message, properties, "Get")) {
    const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.path());
    return message.createReply(QVariant::fromValue(QDBusVariant(wire::ToWire(m, object.GetProperty(m)))));
  }
  if (wire::IsCallOf(message, properties, "Set")) {
    const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.path());
    if (m.access == MemberAccess::ReadOnly)
      throw Error(ErrorCode::ReadOnly,
                  QStringLiteral("Member %1 of %2 is read-only").arg(m.name, description_.classDescription.BusInterface()));
    object.PutProperty(m, Coerce(message, connection, m, args[2], 0));
    return message.createReply();
  }
  if (wire::IsCallOf(message, properties, "GetAll")) {
    QVariantMap all;
    const QString wanted = args[0].toString();
    // The host's object interface and the method interfaces have no properties.
    if (wanted != QLatin1String(wire::kObjectInterface) && !description_.classDescription.HasMethodInterface(wanted)) {
      CheckInterface(wanted, message.path());
      for (const MemberDescription& m : description_.classDescription.members)
        all.insert(m.name, wire::ToWire(m, object.GetProperty(m)));
    }
    return message.createReply(QVariant::fromValue(all));
  }
  return UnknownMethod(message);
}

QDBusMessage ServerHost::Impl::AnswerApplication(const QDBusMessage& message) {
  if (wire::IsCallOf(message, wire::ApplicationInterface(), wire::kActivate)) {
    description_.activate();
    ArmIdle();
    return message.createReply();
  }
  // Open and ActivateAction, named with the interface, are methods we do not offer.
  if (message.interface() == QLatin1String(wire::kApplicationInterface) &&
      message.member() != QLatin1String(wire::kActivate) && wire::ApplicationInterface().Find(message.member()))
    return message.createErrorReply(QDBusError::NotSupported,
                                    QStringLiteral("%1 opens no files and has no actions; use Activate")
                                        .arg(description_.classDescription.programmaticIdentifier));
  return UnknownMethod(message);
}

QDBusMessage ServerHost::Impl::CreateInstance(const QDBusMessage& message) {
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
QDBusMessage ServerHost::Impl::Release(const QDBusMessage& message, Entries::iterator it) {
  answeredRelease_ = std::move(it->second.object);
  entries_.erase(it);
  ArmIdle();
  return message.createReply();
}

void ServerHost::Impl::CheckInterface(const QString& iface, const QString& path) const {
  if (!iface.isEmpty() && iface != description_.classDescription.BusInterface())
    throw Error(ErrorCode::UnknownMember, QStringLiteral("Object %1 has no interface %2 with members").arg(path, iface));
}

const MemberDescription& ServerHost::Impl::Member(const QString& iface, const QString& name, const QString& path) const {
  CheckInterface(iface, path);
  const MemberDescription* m = description_.classDescription.FindMember(name);
  if (!m)
    throw Error(ErrorCode::UnknownMember,
                QStringLiteral("Unknown member '%1' of %2").arg(name, description_.classDescription.BusInterface()));
  return *m;
}

// The argument of a put in the member's declared type; an object argument
// stands for its default member, read from the caller.
QVariant ServerHost::Impl::Coerce(const QDBusMessage& message, const QDBusConnection& connection,
                                  const MemberDescription& m, const QVariant& argument, int depth) {
  const QVariant value = wire::Unwrapped(argument);
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
    if (depth > 0)
      throw Error(ErrorCode::TypeMismatch,
                  QStringLiteral("The default member of an object argument for %1 is itself an object").arg(m.name));
    const QString path = value.value<QDBusObjectPath>().path();
    return Coerce(message, connection, m, ReadDefaultMember(message, connection, path, m), depth + 1);
  }
  return wire::ToMemberType(m, value);
}

QVariant ServerHost::Impl::ReadDefaultMember(const QDBusMessage& message, const QDBusConnection& connection,
                                             const QString& path, const MemberDescription& m) {
  // Only ever on the connection that sent the put: an object path names an
  // object of the caller's own, so no client can make us call anyone else.
  QDBusMessage get = QDBusMessage::createMethodCall(message.service(), path, QLatin1String(wire::kPropertiesInterface),
                                                    QStringLiteral("Get"));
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

void ServerHost::Impl::Introspect(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString path = message.path();
  QString xml;
  if (path == QLatin1String("/")) {
    xml = wire::NodeXml(wire::InterfaceXml(wire::FactoryInterface()) + wire::StandardInterfacesXml(),
                        QStringList{QStringLiteral("objects")} + ApplicationChild(path));
  } else if (IsApplicationPath(path)) {
    xml = wire::NodeXml(wire::InterfaceXml(wire::ApplicationInterface()) + wire::StandardInterfacesXml());
  } else if (!ApplicationChild(path).isEmpty()) {
    xml = wire::NodeXml(QString(), ApplicationChild(path));
  } else if (path == QLatin1String(wire::kObjectsPath)) {
    QStringList ids;
    for (const auto& [id, entry] : entries_) ids << QString::number(id);
    xml = wire::NodeXml(wire::StandardInterfacesXml(), ids);
  } else if (entries_.count(ObjectId(path))) {
    xml = ObjectIntrospectionXml(description_.classDescription);
  } else {
    connection.send(NoSuchPath(message));
    return;
  }
  connection.send(message.createReply(xml));
}

}  // namespace pelorin::automation
