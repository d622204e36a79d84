// The host's answers to the calls that reach its bus objects: the factory at
// "/", the client objects at /objects/<n>, org.freedesktop.Application, and
// introspection of all of them.

#include "platform/automation/wire/bus_interfaces.h"
#include "platform/automation/wire/caught_error.h"
#include "platform/automation/host/coercion.h"
#include "platform/automation/host/method_rows.h"
#include "platform/automation/host/server_host_impl.h"
#include "platform/automation/wire/wire.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <dbus/dbus-protocol.h>

namespace pelorin::automation {

namespace {

// The server's call back into a client for an object argument's default
// member blocks this thread (so that no other call or window event slips in
// while a put is half done); a client that does not answer must not freeze
// the server for ever.
constexpr int kCallbackTimeoutMs = 10000;

using wire::Message;

bool IsCallOf(const Message& call, const wire::BusInterface& interface, const char* method) {
  return wire::IsCallOf(call.Interface(), call.Member(), call.Signature(), interface, method);
}

}  // namespace

void ServerHost::Impl::OnCall(const Message& message) {
  const QString path = message.Path();
  const bool introspection = message.Member() == QLatin1String("Introspect") &&
                             (message.Interface().isEmpty() ||
                              message.Interface() == QLatin1String(wire::kIntrospectableInterface));
  if (introspection) {
    // Introspection touches no object, so it is answered at once, even
    // while another call is being served.
    Introspect(message);
    return;
  }
  if (path != QLatin1String("/") && ObjectId(path) == 0 && !IsApplicationPath(path)) {
    bus_->SendAnswer(message, message.NoSuchObjectReply());
    return;
  }
  calls_.Enqueue({[this, message] { Serve(message); },
                  [this, message](const Error& e) { bus_->SendAnswer(message, message.ErrorReply(e)); }});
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

void ServerHost::Impl::Serve(const Message& message) {
  Message answer;
  if (const std::optional<Error> failure = wire::CaughtError([&] { answer = Answer(message); }))
    answer = message.ErrorReply(*failure);
  bus_->SendAnswer(message, answer);
  // The answer is on its way; the final release of an object whose Release
  // was answered runs now, still inside this call.
  answeredRelease_.reset();
}

Message ServerHost::Impl::UnknownMethod(const Message& message) const {
  return message.ErrorReply(
      QLatin1String(DBUS_ERROR_UNKNOWN_METHOD), QStringLiteral("No method %1.%2 with signature '%3' at %4")
                                                    .arg(message.Interface(), message.Member(), message.Signature(),
                                                         message.Path()));
}

Message ServerHost::Impl::Answer(const Message& message) {
  const QString path = message.Path();
  if (path == QLatin1String("/")) {
    if (IsCallOf(message, wire::FactoryInterface(), wire::kCreateInstance)) return CreateInstance(message);
    return UnknownMethod(message);
  }

  if (IsApplicationPath(path)) return AnswerApplication(message);

  const auto it = entries_.find(ObjectId(path));
  if (it == entries_.end())
    throw Error(ErrorCode::NoSuchObject, QStringLiteral("No object at %1: it was released or never existed").arg(path));
  if (it->second.owner != message.Sender())
    throw Error(ErrorCode::NotOwner,
                QStringLiteral("Object %1 belongs to another connection; only its creator may call or release it")
                    .arg(path));

  if (IsCallOf(message, wire::ObjectInterface(), wire::kRelease)) return Release(message, it);

  // A method of a method interface: no argument, an array of rows back.
  if (const MethodDescription* method = description_.classDescription.FindMethod(message.Interface(), message.Member());
      method && message.Signature().isEmpty())
    return message.Reply({wire::MethodAnswer(*method, it->second.object->CallMethod(*method))});

  return AnswerProperties(message, *it->second.object);
}

Message ServerHost::Impl::AnswerProperties(const Message& message, Dispatch& object) {
  const wire::BusInterface& properties = wire::PropertiesInterface();
  const QVariantList& args = message.Arguments();
  if (IsCallOf(message, properties, "Get")) {
    const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.Path());
    return message.Reply({QVariant::fromValue(QDBusVariant(wire::ToWire(m, object.GetProperty(m))))});
  }
  if (IsCallOf(message, properties, "Set")) {
    const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.Path());
    if (m.access == MemberAccess::ReadOnly)
      throw Error(ErrorCode::ReadOnly,
                  QStringLiteral("Member %1 of %2 is read-only").arg(m.name, description_.classDescription.BusInterface()));
    object.PutProperty(m, Coerce(message, m, args[2], 0));
    return message.Reply();
  }
  if (IsCallOf(message, properties, "GetAll")) {
    QVariantMap all;
    const QString wanted = args[0].toString();
    // The host's object interface and the method interfaces have no properties.
    if (wanted != QLatin1String(wire::kObjectInterface) && !description_.classDescription.HasMethodInterface(wanted)) {
      CheckInterface(wanted, message.Path());
      for (const MemberDescription& m : description_.classDescription.members)
        all.insert(m.name, wire::ToWire(m, object.GetProperty(m)));
    }
    return message.Reply({QVariant::fromValue(all)});
  }
  return UnknownMethod(message);
}

Message ServerHost::Impl::AnswerApplication(const Message& message) {
  if (IsCallOf(message, wire::ApplicationInterface(), wire::kActivate)) {
    description_.activate();
    ArmIdle();
    return message.Reply();
  }
  // Open and ActivateAction, named with the interface, are methods we do not offer.
  if (message.Interface() == QLatin1String(wire::kApplicationInterface) &&
      message.Member() != QLatin1String(wire::kActivate) && wire::ApplicationInterface().Find(message.Member()))
    return message.ErrorReply(QLatin1String(DBUS_ERROR_NOT_SUPPORTED),
                              QStringLiteral("%1 opens no files and has no actions; use Activate")
                                  .arg(description_.classDescription.programmaticIdentifier));
  return UnknownMethod(message);
}

Message ServerHost::Impl::CreateInstance(const Message& message) {
  const QString owner = message.Sender();
  WatchClient(owner);
  std::shared_ptr<Dispatch> object = CreateObject();
  const quint64 id = ++nextId_;
  entries_.emplace(id, Entry{std::move(object), owner});
  idleTimer_.stop();
  const QString path = QLatin1String(wire::kObjectsPath) + u'/' + QString::number(id);
  return message.Reply({QVariant::fromValue(QDBusObjectPath(path))});
}

// A release reports nothing, so it is answered before the object's final
// release runs (Serve runs it once the answer is sent): the client goes on
// while the server does the step, which still ends before the next call of
// any client is served. A failure of the step goes to stderr.
Message ServerHost::Impl::Release(const Message& message, Entries::iterator it) {
  answeredRelease_ = std::move(it->second.object);
  entries_.erase(it);
  ArmIdle();
  return message.Reply();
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
QVariant ServerHost::Impl::Coerce(const Message& message, const MemberDescription& m, const QVariant& argument,
                                  int depth) {
  const QVariant value = wire::Unwrapped(argument);
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
    if (depth > 0)
      throw Error(ErrorCode::TypeMismatch,
                  QStringLiteral("The default member of an object argument for %1 is itself an object").arg(m.name));
    const QString path = value.value<QDBusObjectPath>().path();
    return Coerce(message, m, ReadDefaultMember(message, path, m), depth + 1);
  }
  return wire::ToMemberType(m, value);
}

QVariant ServerHost::Impl::ReadDefaultMember(const Message& message, const QString& path, const MemberDescription& m) {
  // Only ever on the connection that sent the put: an object path names an
  // object of the caller's own, so no client can make us call anyone else.
  const Message get = Message::MethodCall(
      message.Sender(), path, QLatin1String(wire::kPropertiesInterface), QStringLiteral("Get"),
      {QString::fromLatin1(wire::kObjectInterface), QString::fromLatin1(wire::kDefaultMember)});
  // Waited for without serving anything, so that no other call or window
  // event slips in while a put is half done.
  const Message reply = bus_->Call(get, kCallbackTimeoutMs);
  if (!reply.IsReturn() || reply.Arguments().isEmpty())
    throw Error(ErrorCode::TypeMismatch,
                QStringLiteral("Cannot read the default member of object %1 on the caller's connection for %2: %3")
                    .arg(path, m.name, reply.ErrorText().isEmpty() ? reply.ErrorName() : reply.ErrorText()));
  return reply.Arguments().constFirst();
}

void ServerHost::Impl::Introspect(const Message& message) {
  const QString path = message.Path();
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
    bus_->SendAnswer(message, message.NoSuchObjectReply());
    return;
  }
  bus_->SendAnswer(message, message.Reply({xml}));
}

}  // namespace pelorin::automation
