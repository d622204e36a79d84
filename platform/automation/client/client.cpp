#include "platform/automation/client/client.h"

#include "platform/automation/wire/bus_interfaces.h"
#include "platform/automation/wire/caught_error.h"
#include "platform/automation/client/client_connection.h"
#include "platform/automation/wire/wire.h"

#include <QCoreApplication>

#include <dbus/dbus-protocol.h>

#include <map>

namespace pelorin::automation {

using namespace wire;
using namespace client;

class Object::Remote {
 public:
  Remote(QString service, QString path) : service(std::move(service)), path(std::move(path)) {}

  ~Remote() {
    if (released || !QCoreApplication::instance()) return;
    try {
      SendRelease();
    } catch (...) {
      // Nothing can be reported from here; an object whose release failed
      // is freed by the server when our connection goes.
    }
  }

  void SendRelease() {
    released = true;
    CallAndWait(Message::MethodCall(service, path, QLatin1String(kObjectInterface), QLatin1String(kRelease)));
  }

  Message Properties(const QString& method, const QVariantList& arguments) const {
    return Message::MethodCall(service, path, QLatin1String(kPropertiesInterface), method, arguments);
  }

  QString service;
  QString path;
  bool released = false;
};

namespace {

// All objects the client exports, at /exported/<n>. Made without touching
// the bus: a program may make its objects before it knows whether a bus is
// there at all.
class ExportRegistry {
 public:
  static ExportRegistry& Instance() {
    static ExportRegistry registry;
    return registry;
  }

  quint64 Add(std::function<QString()> defaultMember) {
    const quint64 id = ++nextId_;
    objects_.emplace(id, std::move(defaultMember));
    return id;
  }
  void Remove(quint64 id) { objects_.erase(id); }

  // A call that reached our connection: only exported objects answer.
  Message Serve(const Message& message) const {
    const QString prefix = QLatin1String(kExportedPath) + u'/';
    const auto it = message.Path().startsWith(prefix) ? objects_.find(message.Path().mid(prefix.size()).toULongLong())
                                                      : objects_.end();
    if (it == objects_.end())
      return message.NoSuchObjectReply();
    Message answer;
    if (const std::optional<Error> failure = CaughtError([&] { answer = Answer(message, it->second); }))
      return message.ErrorReply(*failure);
    return answer;
  }

 private:
  ExportRegistry() = default;

  // The answer to a call of an exported object, whose only member is its
  // default member `value`.
  static Message Answer(const Message& message, const std::function<QString()>& value) {
    const QString member = message.Member();
    const QVariantList& args = message.Arguments();
    if (member == QLatin1String("Introspect"))
      return message.Reply(
          {NodeXml(QLatin1String("  <interface name=\"Pelorin.Automation.Object\">\n"
                                 "    <property name=\"Value\" type=\"s\" access=\"read\">\n"
                                 "      <annotation name=\"Pelorin.Automation.MemberId\" value=\"0x00000000\"/>\n"
                                 "    </property>\n  </interface>\n") +
                   StandardInterfacesXml())});
    const bool ours = args.value(0).toString().isEmpty() || args.value(0).toString() == QLatin1String(kObjectInterface);
    if (member == QLatin1String("Get") && message.Signature() == QLatin1String("ss") && ours &&
        args[1].toString().compare(QLatin1String(kDefaultMember), Qt::CaseInsensitive) == 0)
      return message.Reply({QVariant::fromValue(Variant{value()})});
    if (member == QLatin1String("GetAll") && message.Signature() == QLatin1String("s") && ours) {
      QVariantMap all;
      all.insert(QLatin1String(kDefaultMember), value());
      return message.Reply({QVariant::fromValue(all)});
    }
    if (member == QLatin1String("Get") || member == QLatin1String("Set"))
      throw Error(ErrorCode::UnknownMember,
                  QStringLiteral("Exported object %1 has only the read-only member Value").arg(message.Path()));
    return message.ErrorReply(QLatin1String(DBUS_ERROR_UNKNOWN_METHOD),
                              QStringLiteral("No method %1 at %2").arg(member, message.Path()));
  }

  std::map<quint64, std::function<QString()>> objects_;
  quint64 nextId_ = 0;
};

// Closed with the application, while its event loop can still be used.
std::unique_ptr<BusConnection>& ConnectionSlot() {
  static std::unique_ptr<BusConnection> bus;
  return bus;
}

bool g_closed = false;

}  // namespace

BusConnection& client::ClientConnection() {
  std::unique_ptr<BusConnection>& bus = ConnectionSlot();
  if (bus) return *bus;
  if (!QCoreApplication::instance() || g_closed)
    throw Error(ErrorCode::Automation, QStringLiteral("Cannot connect to the session bus: the application is not running"));
  BusConnection::Handlers handlers;
  handlers.call = [](const Message& call) {
    const Message answer = ExportRegistry::Instance().Serve(call);
    ConnectionSlot()->SendAnswer(call, answer);
  };
  bus = BusConnection::ConnectToSession(std::move(handlers));
  qAddPostRoutine([] {
    g_closed = true;
    ConnectionSlot().reset();
  });
  return *bus;
}

Message client::CallAndWait(const Message& call) {
  // An answer or an error: a call that gets none has an error made for it.
  const Message reply = ClientConnection().CallServing(call);
  if (reply.IsError()) throw ErrorFromReply(reply);
  return reply;
}

Object CreateObject(const QString& identifier) {
  const Message reply = CallAndWait(Message::MethodCall(identifier, QLatin1String(kFactoryPath),
                                                        QLatin1String(kFactoryInterface), QLatin1String(kCreateInstance)));
  const QString path = reply.Arguments().value(0).value<ObjectPath>().path;
  if (path.isEmpty())
    throw Error(ErrorCode::Automation, QStringLiteral("%1 answered its creation with no object").arg(identifier));
  // Further calls go to the process that made the object, by its unique name:
  // a server started later under the same identifier knows nothing of it.
  return Object(std::make_shared<Object::Remote>(reply.Sender(), path));
}

const Object::Remote& Object::Checked() const {
  if (!remote_) throw Error(ErrorCode::NoSuchObject, QStringLiteral("The object reference is empty"));
  return *remote_;
}

QVariant Object::Get(const QString& member) const {
  const Remote& remote = Checked();
  const Message reply = CallAndWait(remote.Properties(QStringLiteral("Get"), {QString(), member}));
  return reply.Arguments().value(0).value<Variant>().value;
}

void Object::Put(const QString& member, const QVariant& value) const {
  const Remote& remote = Checked();
  CallAndWait(remote.Properties(QStringLiteral("Set"), {QString(), member, QVariant::fromValue(Variant{value})}));
}

void Object::Put(const QString& member, const ExportedObject& object) const {
  Checked();
  // The connection that carries the put serves the server's read of it.
  ClientConnection();
  Put(member, QVariant::fromValue(ObjectPath{object.Path()}));
}

std::vector<QVariantList> Object::Call(const QString& interface, const QString& method,
                                       const QVariantList& arguments) const {
  const Remote& remote = Checked();
  const Message reply = CallAndWait(Message::MethodCall(remote.service, remote.path, interface, method, arguments));
  std::optional<std::vector<QVariantList>> rows = reply.FirstArgumentRows();
  if (!rows)
    throw Error(ErrorCode::TypeMismatch, QStringLiteral("%1.%2 answered '%3', not an array of structures")
                                             .arg(interface, method, reply.Signature()));
  return std::move(*rows);
}

QVariant Object::CallValue(const QString& interface, const QString& method, const QVariantList& arguments) const {
  const Remote& remote = Checked();
  const Message reply = CallAndWait(Message::MethodCall(remote.service, remote.path, interface, method, arguments));
  if (reply.Signature().size() != 1)
    throw Error(ErrorCode::TypeMismatch,
                QStringLiteral("%1.%2 answered '%3', not one value").arg(interface, method, reply.Signature()));
  return reply.Arguments().value(0);
}

void Object::Release() {
  std::shared_ptr<Remote> remote = std::move(remote_);
  if (remote && remote.use_count() == 1) remote->SendRelease();
}

QString Object::Service() const { return remote_ ? remote_->service : QString(); }
QString Object::Path() const { return remote_ ? remote_->path : QString(); }

ExportedObject::ExportedObject(std::function<QString()> defaultMember)
    : id_(ExportRegistry::Instance().Add(std::move(defaultMember))),
      path_(QLatin1String(kExportedPath) + u'/' + QString::number(id_)) {}

ExportedObject::~ExportedObject() { ExportRegistry::Instance().Remove(id_); }

}  // namespace pelorin::automation
