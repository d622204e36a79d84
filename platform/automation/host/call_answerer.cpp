#include "platform/automation/host/call_answerer.h"

#include "platform/automation/host/coercion.h"
#include "platform/automation/host/method_rows.h"
#include "platform/automation/wire/bus_interfaces.h"
#include "platform/automation/wire/caught_error.h"
#include "platform/automation/wire/wire.h"


#include <dbus/dbus-protocol.h>

namespace pelorin::automation::host {

using namespace wire;

namespace {

// The server's call back into a client for an object argument's default
// member blocks this thread (so that no other call or window event slips in
// while a put is half done), and every other client waits meanwhile. A
// client serves it inside its own wait for the put: a keystroke's put, call
// back included, takes well under 0.1 s even with 16 clients typing at once
// on a loaded machine. So a client that has not answered in 2 s is not
// going to, and the others must not wait on it any longer.
constexpr int kCallbackTimeoutMs = 2000;

// After a connection has left a call back unanswered that long, its puts
// are refused at once for this long: a broken client that puts again and
// again would otherwise hold every other client, and the window, 2 s a put.
constexpr int kPutsRefusedMs = 10000;

// Connections whose user the bus has told, remembered. Far more than the
// clients that live at once; past it the memory starts afresh, and a
// connection calling again is asked about again.
constexpr std::size_t kRememberedSenders = 4096;

bool IsCallOf(const Message& call, const BusInterface& interface, const char* method) {
  return wire::IsCallOf(call.Interface(), call.Member(), call.Signature(), interface, method);
}

}  // namespace

CallAnswerer::CallAnswerer(const ServerDescription& description, BusConnection& bus, CallQueue& calls,
                           ObjectTable& objects, unsigned long servedUser, HostSteps steps)
    : description_(description),
      bus_(bus),
      calls_(calls),
      objects_(objects),
      steps_(std::move(steps)),
      applicationPath_(ApplicationPath(description_.classDescription.programmaticIdentifier)),
      servedUser_(servedUser) {}

void CallAnswerer::OnCall(const Message& message) {
  if (!FromServedUser(message.Sender())) {
    bus_.SendAnswer(message, message.ErrorReply(QLatin1String(DBUS_ERROR_ACCESS_DENIED),
                                                QStringLiteral("%1 serves only the connections of its own user (uid %2)")
                                                    .arg(description_.classDescription.programmaticIdentifier)
                                                    .arg(servedUser_)));
    return;
  }
  const QString path = message.Path();
  const bool introspection = message.Member() == QLatin1String("Introspect") &&
                             (message.Interface().isEmpty() ||
                              message.Interface() == QLatin1String(kIntrospectableInterface));
  if (introspection) {
    // Introspection touches no object, so it is answered at once, even
    // while another call is being served.
    Introspect(message);
    return;
  }
  if (path != QLatin1String("/") && ObjectTable::IdOf(path) == 0 && !IsApplicationPath(path)) {
    bus_.SendAnswer(message, message.NoSuchObjectReply());
    return;
  }
  if (PutsRefused(message)) return;
  calls_.Enqueue(message.Sender(), {[this, message] { Serve(message); },
                  [this, message](const Error& e) { bus_.SendAnswer(message, message.ErrorReply(e)); }});
}

bool CallAnswerer::PutsRefused(const Message& message) {
  const auto refused = putsRefused_.find(message.Sender());
  if (refused == putsRefused_.end()) return false;
  if (refused->second.hasExpired()) {
    putsRefused_.erase(refused);
    return false;
  }
  if (!IsCallOf(message, PropertiesInterface(), "Set")) return false;
  bus_.SendAnswer(message,
                  message.ErrorReply(QLatin1String(DBUS_ERROR_LIMITS_EXCEEDED),
                                     QStringLiteral("%1 refuses this connection's puts for %2 s after it left a call "
                                                    "back for an object argument's default member unanswered; %3 s "
                                                    "are left")
                                         .arg(description_.classDescription.programmaticIdentifier)
                                         .arg(kPutsRefusedMs / 1000)
                                         .arg((refused->second.remainingTime() + 999) / 1000)));
  return true;
}

void CallAnswerer::RefusePutsFrom(const QString& sender) {
  // Bounded by the connections that time out within the refusal: drop
  // those whose time is over first.
  std::erase_if(putsRefused_, [](const auto& entry) { return entry.second.hasExpired(); });
  putsRefused_[sender] = QDeadlineTimer(kPutsRefusedMs);
}

// A session bus lets in only its own user unless configured otherwise; we
// do not rely on that. The bus is asked once per connection; a connection
// it says nothing of is refused.
bool CallAnswerer::FromServedUser(const QString& sender) {
  if (const auto known = senderServed_.find(sender); known != senderServed_.end()) return known->second;
  const std::optional<unsigned long> user = bus_.UnixUserOf(sender);
  if (senderServed_.size() >= kRememberedSenders) senderServed_.clear();
  const bool served = user == servedUser_;
  senderServed_.emplace(sender, served);
  return served;
}

bool CallAnswerer::IsApplicationPath(const QString& path) const {
  return description_.activate && path == applicationPath_;
}

// The next element of the application path below `path` ("Pelorin" below
// "/"), so that introspection can walk down to it; empty elsewhere.
QStringList CallAnswerer::ApplicationChild(const QString& path) const {
  if (!description_.activate) return {};
  const QString prefix = path == QLatin1String("/") ? path : path + u'/';
  if (!applicationPath_.startsWith(prefix) || applicationPath_ == path) return {};
  return {applicationPath_.mid(prefix.size()).section(u'/', 0, 0)};
}

void CallAnswerer::Serve(const Message& message) {
  Message answer;
  if (const std::optional<Error> failure = CaughtError([&] { answer = Answer(message); }))
    answer = message.ErrorReply(*failure);
  bus_.SendAnswer(message, answer);
  // The answer is on its way; the final release of an object whose Release
  // was answered runs now, still inside this call.
  answeredRelease_.reset();
}

Message CallAnswerer::UnknownMethod(const Message& message) const {
  return message.ErrorReply(
      QLatin1String(DBUS_ERROR_UNKNOWN_METHOD), QStringLiteral("No method %1.%2 with signature '%3' at %4")
                                                    .arg(message.Interface(), message.Member(), message.Signature(),
                                                         message.Path()));
}

Message CallAnswerer::Answer(const Message& message) {
  const QString path = message.Path();
  if (path == QLatin1String("/")) {
    if (IsCallOf(message, FactoryInterface(), kCreateInstance)) return CreateInstance(message);
    return UnknownMethod(message);
  }

  if (IsApplicationPath(path)) return AnswerApplication(message);

  ObjectTable::Entry* entry = objects_.Find(path);
  if (!entry)
    throw Error(ErrorCode::NoSuchObject, QStringLiteral("No object at %1: it was released or never existed").arg(path));
  if (entry->owner != message.Sender())
    throw Error(ErrorCode::NotOwner,
                QStringLiteral("Object %1 belongs to another connection; only its creator may call or release it")
                    .arg(path));

  if (IsCallOf(message, ObjectInterface(), kRelease)) return Release(message);

  // A method of a method interface: its arguments, an array of rows or one
  // value back.
  if (const MethodDescription* method = description_.classDescription.FindMethod(message.Interface(), message.Member());
      method && message.Signature() == method->InSignature())
    return message.Reply({MethodAnswer(*method, entry->object->CallMethod(*method, message.Arguments()))});

  return AnswerProperties(message, *entry->object);
}

Message CallAnswerer::AnswerProperties(const Message& message, Dispatch& object) {
  const BusInterface& properties = PropertiesInterface();
  const QVariantList& args = message.Arguments();
  if (IsCallOf(message, properties, "Get")) {
    const MemberDescription& m = Member(args[0].toString(), args[1].toString(), message.Path());
    return message.Reply({QVariant::fromValue(Variant{ToWire(m, object.GetProperty(m))})});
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
    if (wanted != QLatin1String(kObjectInterface) && !description_.classDescription.HasMethodInterface(wanted)) {
      CheckInterface(wanted, message.Path());
      for (const MemberDescription& m : description_.classDescription.members)
        all.insert(m.name, ToWire(m, object.GetProperty(m)));
    }
    return message.Reply({QVariant::fromValue(all)});
  }
  return UnknownMethod(message);
}

Message CallAnswerer::AnswerApplication(const Message& message) {
  if (IsCallOf(message, ApplicationInterface(), kActivate)) {
    description_.activate();
    steps_.rearmIdle();
    return message.Reply();
  }
  // Open and ActivateAction, named with the interface, are methods we do not offer.
  if (message.Interface() == QLatin1String(kApplicationInterface) &&
      message.Member() != QLatin1String(kActivate) && ApplicationInterface().Find(message.Member()))
    return message.ErrorReply(QLatin1String(DBUS_ERROR_NOT_SUPPORTED),
                              QStringLiteral("%1 opens no files and has no actions; use Activate")
                                  .arg(description_.classDescription.programmaticIdentifier));
  return UnknownMethod(message);
}

Message CallAnswerer::CreateInstance(const Message& message) {
  const QString owner = message.Sender();
  steps_.watchClient(owner);
  const QString path = objects_.Add(steps_.createObject(), owner);
  steps_.rearmIdle();
  return message.Reply({QVariant::fromValue(ObjectPath{path})});
}

// A release reports nothing, so it is answered before the object's final
// release runs (Serve runs it once the answer is sent): the client goes on
// while the server does the step, which still ends before the next call of
// any client is served. A failure of the step goes to stderr.
Message CallAnswerer::Release(const Message& message) {
  answeredRelease_ = objects_.Take(message.Path());
  steps_.rearmIdle();
  return message.Reply();
}

void CallAnswerer::CheckInterface(const QString& iface, const QString& path) const {
  if (!iface.isEmpty() && iface != description_.classDescription.BusInterface())
    throw Error(ErrorCode::UnknownMember, QStringLiteral("Object %1 has no interface %2 with members").arg(path, iface));
}

const MemberDescription& CallAnswerer::Member(const QString& iface, const QString& name, const QString& path) const {
  CheckInterface(iface, path);
  const MemberDescription* m = description_.classDescription.FindMember(name);
  if (!m)
    throw Error(ErrorCode::UnknownMember,
                QStringLiteral("Unknown member '%1' of %2").arg(name, description_.classDescription.BusInterface()));
  return *m;
}

// The argument of a put in the member's declared type; an object argument
// stands for its default member, read from the caller.
QVariant CallAnswerer::Coerce(const Message& message, const MemberDescription& m, const QVariant& argument,
                                  int depth) {
  const QVariant value = Unwrapped(argument);
  if (value.metaType() == QMetaType::fromType<ObjectPath>()) {
    if (depth > 0)
      throw Error(ErrorCode::TypeMismatch,
                  QStringLiteral("The default member of an object argument for %1 is itself an object").arg(m.name));
    const QString path = value.value<ObjectPath>().path;
    return Coerce(message, m, ReadDefaultMember(message, path, m), depth + 1);
  }
  return ToMemberType(m, value);
}

QVariant CallAnswerer::ReadDefaultMember(const Message& message, const QString& path, const MemberDescription& m) {
  // Only ever on the connection that sent the put: an object path names an
  // object of the caller's own, so no client can make us call anyone else.
  const Message get = Message::MethodCall(
      message.Sender(), path, QLatin1String(kPropertiesInterface), QStringLiteral("Get"),
      {QString::fromLatin1(kObjectInterface), QString::fromLatin1(kDefaultMember)});
  // Waited for without serving anything, so that no other call or window
  // event slips in while a put is half done.
  const Message reply = bus_.Call(get, kCallbackTimeoutMs);
  if (reply.ErrorName() == QLatin1String(DBUS_ERROR_NO_REPLY)) {
    RefusePutsFrom(message.Sender());
    throw Error(ErrorCode::Automation,
                QStringLiteral("The caller did not answer the call back for the default member of object %1 within "
                               "%2 s, so %3 was not put")
                    .arg(path)
                    .arg(kCallbackTimeoutMs / 1000)
                    .arg(m.name));
  }
  if (!reply.IsReturn() || reply.Arguments().isEmpty())
    throw Error(ErrorCode::TypeMismatch,
                QStringLiteral("Cannot read the default member of object %1 on the caller's connection for %2: %3")
                    .arg(path, m.name, reply.ErrorText().isEmpty() ? reply.ErrorName() : reply.ErrorText()));
  return reply.Arguments().constFirst();
}

void CallAnswerer::Introspect(const Message& message) {
  const QString path = message.Path();
  QString xml;
  if (path == QLatin1String("/")) {
    xml = NodeXml(InterfaceXml(FactoryInterface()) + StandardInterfacesXml(),
                        QStringList{QStringLiteral("objects")} + ApplicationChild(path));
  } else if (IsApplicationPath(path)) {
    xml = NodeXml(InterfaceXml(ApplicationInterface()) + StandardInterfacesXml());
  } else if (!ApplicationChild(path).isEmpty()) {
    xml = NodeXml(QString(), ApplicationChild(path));
  } else if (path == QLatin1String(kObjectsPath)) {
    xml = NodeXml(StandardInterfacesXml(), objects_.Ids());
  } else if (objects_.Find(path)) {
    xml = ObjectIntrospectionXml(description_.classDescription);
  } else {
    bus_.SendAnswer(message, message.NoSuchObjectReply());
    return;
  }
  bus_.SendAnswer(message, message.Reply({xml}));
}

}  // namespace pelorin::automation::host
