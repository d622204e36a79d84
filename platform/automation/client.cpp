#include "platform/automation/client.h"

#include "platform/automation/internal/bus_interfaces.h"
#include "platform/automation/internal/caught_error.h"
#include "platform/automation/internal/wire.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>

#include <map>

namespace pelorin::automation {

using namespace wire;

class Object::Remote {
 public:
  Remote(QDBusConnection bus, QString service, QString path)
      : bus(std::move(bus)), service(std::move(service)), path(std::move(path)) {}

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
    CallAndWait(bus, QDBusMessage::createMethodCall(service, path, QLatin1String(kObjectInterface),
                                                    QLatin1String(kRelease)));
  }

  QDBusMessage Properties(const QString& method) const {
    return QDBusMessage::createMethodCall(service, path, QLatin1String(kPropertiesInterface), method);
  }

  QDBusConnection bus;
  QString service;
  QString path;
  bool released = false;
};

namespace {

QDBusConnection SessionBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    throw Error(ErrorCode::Automation,
                QStringLiteral("Cannot connect to the session bus: %1").arg(bus.lastError().message()));
  return bus;
}

// All objects the client exports, behind one virtual object at /exported.
class ExportRegistry : public QDBusVirtualObject {
 public:
  static QPointer<ExportRegistry>& Pointer() {
    static QPointer<ExportRegistry> registry;
    return registry;
  }

  // The registry, made without touching the bus: a program may make its
  // objects before it knows whether a bus is there at all.
  static ExportRegistry& Instance() {
    QPointer<ExportRegistry>& registry = Pointer();
    if (!registry) registry = new ExportRegistry(QCoreApplication::instance());
    return *registry;
  }

  // Puts the objects on the session bus, once, before a server may call one.
  void EnsureOnBus() {
    if (onBus_) return;
    QDBusConnection bus = SessionBus();
    if (!bus.registerVirtualObject(QLatin1String(kExportedPath), this, QDBusConnection::SubPath))
      throw Error(ErrorCode::Automation, QStringLiteral("Cannot export objects at %1: %2")
                                             .arg(QLatin1String(kExportedPath), bus.lastError().message()));
    onBus_ = true;
  }

  quint64 Add(std::function<QString()> defaultMember) {
    const quint64 id = ++nextId_;
    objects_.emplace(id, std::move(defaultMember));
    return id;
  }
  void Remove(quint64 id) { objects_.erase(id); }

  QString introspect(const QString&) const override { return QString(); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString prefix = QLatin1String(kExportedPath) + u'/';
    const auto it = message.path().startsWith(prefix)
                        ? objects_.find(message.path().mid(prefix.size()).toULongLong())
                        : objects_.end();
    if (it == objects_.end()) {
      connection.send(message.createErrorReply(QDBusError::UnknownObject,
                                               QStringLiteral("No such object path '%1'").arg(message.path())));
      return true;
    }
    const std::optional<Error> failure = CaughtError([&] { connection.send(Answer(message, it->second)); });
    if (failure) connection.send(ErrorReply(message, *failure));
    return true;
  }

 private:
  using QDBusVirtualObject::QDBusVirtualObject;

  // The answer to a call of an exported object, whose only member is its
  // default member `value`.
  static QDBusMessage Answer(const QDBusMessage& message, const std::function<QString()>& value) {
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    if (member == QLatin1String("Introspect"))
      return message.createReply(
          NodeXml(QLatin1String("  <interface name=\"Pelorin.Automation.Object\">\n"
                                "    <property name=\"Value\" type=\"s\" access=\"read\">\n"
                                "      <annotation name=\"Pelorin.Automation.MemberId\" value=\"0x00000000\"/>\n"
                                "    </property>\n  </interface>\n") +
                  StandardInterfacesXml()));
    const bool ours = args.value(0).toString().isEmpty() || args.value(0).toString() == QLatin1String(kObjectInterface);
    if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss") && ours &&
        args[1].toString().compare(QLatin1String(kDefaultMember), Qt::CaseInsensitive) == 0)
      return message.createReply(QVariant::fromValue(QDBusVariant(value())));
    if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s") && ours) {
      QVariantMap all;
      all.insert(QLatin1String(kDefaultMember), value());
      return message.createReply(QVariant::fromValue(all));
    }
    if (member == QLatin1String("Get") || member == QLatin1String("Set"))
      throw Error(ErrorCode::UnknownMember,
                  QStringLiteral("Exported object %1 has only the read-only member Value").arg(message.path()));
    return message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No method %1 at %2").arg(member, message.path()));
  }

  std::map<quint64, std::function<QString()>> objects_;
  quint64 nextId_ = 0;
  bool onBus_ = false;
};

}  // namespace

Object CreateObject(const QString& identifier) {
  QDBusConnection bus = SessionBus();
  const QDBusMessage reply = CallAndWait(
      bus, QDBusMessage::createMethodCall(identifier, QLatin1String(kFactoryPath), QLatin1String(kFactoryInterface),
                                          QLatin1String(kCreateInstance)));
  const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
  if (path.isEmpty())
    throw Error(ErrorCode::Automation, QStringLiteral("%1 answered its creation with no object").arg(identifier));
  // Further calls go to the process that made the object, by its unique name:
  // a server started later under the same identifier knows nothing of it.
  return Object(std::make_shared<Object::Remote>(bus, reply.service(), path));
}

const Object::Remote& Object::Checked() const {
  if (!remote_) throw Error(ErrorCode::NoSuchObject, QStringLiteral("The object reference is empty"));
  return *remote_;
}

QVariant Object::Get(const QString& member) const {
  const Remote& remote = Checked();
  QDBusMessage call = remote.Properties(QStringLiteral("Get"));
  call << QString() << member;
  const QDBusMessage reply = CallAndWait(remote.bus, call);
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

void Object::Put(const QString& member, const QVariant& value) const {
  const Remote& remote = Checked();
  QDBusMessage call = remote.Properties(QStringLiteral("Set"));
  call << QString() << member << QVariant::fromValue(QDBusVariant(value));
  CallAndWait(remote.bus, call);
}

void Object::Put(const QString& member, const ExportedObject& object) const {
  Checked();
  ExportRegistry::Instance().EnsureOnBus();
  Put(member, QVariant::fromValue(QDBusObjectPath(object.Path())));
}

std::vector<QVariantList> Object::Call(const QString& interface, const QString& method) const {
  const Remote& remote = Checked();
  const QDBusMessage reply =
      CallAndWait(remote.bus, QDBusMessage::createMethodCall(remote.service, remote.path, interface, method));
  const QVariant answer = reply.arguments().value(0);
  if (answer.metaType() != QMetaType::fromType<QDBusArgument>() ||
      !answer.value<QDBusArgument>().currentSignature().startsWith(QLatin1String("a(")))
    throw Error(ErrorCode::TypeMismatch,
                QStringLiteral("%1.%2 answered '%3', not an array of structures")
                    .arg(interface, method, reply.signature()));
  const QDBusArgument arg = answer.value<QDBusArgument>();
  std::vector<QVariantList> rows;
  arg.beginArray();
  while (!arg.atEnd()) {
    QVariantList row;
    arg.beginStructure();
    while (!arg.atEnd()) row << arg.asVariant();
    arg.endStructure();
    rows.push_back(std::move(row));
  }
  arg.endArray();
  return rows;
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

ExportedObject::~ExportedObject() {
  if (ExportRegistry* registry = ExportRegistry::Pointer()) registry->Remove(id_);
}

}  // namespace pelorin::automation
