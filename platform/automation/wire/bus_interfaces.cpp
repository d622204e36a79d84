#include "platform/automation/wire/bus_interfaces.h"

#include "platform/automation/wire/wire.h"

#include <QStringList>

namespace pelorin::automation::wire {

QString BusMethod::InSignature() const {
  QString signature;
  for (const BusArgument& argument : arguments)
    if (qstrcmp(argument.direction, "in") == 0) signature += QLatin1String(argument.type);
  return signature;
}

const BusMethod* BusInterface::Find(const QString& name) const {
  for (const BusMethod& method : methods)
    if (name == QLatin1String(method.name)) return &method;
  return nullptr;
}

const BusInterface& FactoryInterface() {
  static const BusInterface factory{kFactoryInterface, {{kCreateInstance, {{"object", "o", "out"}}}}};
  return factory;
}

const BusInterface& ObjectInterface() {
  static const BusInterface object{kObjectInterface, {{kRelease, {}}}};
  return object;
}

const BusInterface& ApplicationInterface() {
  static const BusInterface application{
      kApplicationInterface,
      {{kActivate, {{"platform_data", "a{sv}", "in"}}},
       {"Open", {{"uris", "as", "in"}, {"platform_data", "a{sv}", "in"}}},
       {"ActivateAction",
        {{"action_name", "s", "in"}, {"parameter", "av", "in"}, {"platform_data", "a{sv}", "in"}}}}};
  return application;
}

const BusInterface& PropertiesInterface() {
  static const BusInterface properties{
      kPropertiesInterface,
      {{"Get", {{"interface_name", "s", "in"}, {"property_name", "s", "in"}, {"value", "v", "out"}}},
       {"Set", {{"interface_name", "s", "in"}, {"property_name", "s", "in"}, {"value", "v", "in"}}},
       {"GetAll", {{"interface_name", "s", "in"}, {"values", "a{sv}", "out"}}}}};
  return properties;
}

namespace {

const BusInterface& IntrospectableInterface() {
  static const BusInterface introspectable{kIntrospectableInterface,
                                           {{"Introspect", {{"xml_data", "s", "out"}}}}};
  return introspectable;
}

const BusInterface& PeerInterface() {
  static const BusInterface peer{"org.freedesktop.DBus.Peer",
                                 {{"Ping", {}}, {"GetMachineId", {{"machine_uuid", "s", "out"}}}}};
  return peer;
}

}  // namespace

bool IsCallOf(const QString& callInterface, const QString& member, const QString& signature,
              const BusInterface& interface, const char* method) {
  if (!callInterface.isEmpty() && callInterface != QLatin1String(interface.name)) return false;
  const BusMethod* described = interface.Find(QLatin1String(method));
  return described && member == QLatin1String(method) && signature == described->InSignature();
}

QString InterfaceXml(const BusInterface& interface) {
  QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(interface.name));
  for (const BusMethod& method : interface.methods) {
    if (method.arguments.empty()) {
      xml += QStringLiteral("    <method name=\"%1\"/>\n").arg(QLatin1String(method.name));
      continue;
    }
    xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(method.name));
    for (const BusArgument& argument : method.arguments)
      xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
                 .arg(QLatin1String(argument.name), QLatin1String(argument.type), QLatin1String(argument.direction));
    xml += QLatin1String("    </method>\n");
  }
  return xml + QLatin1String("  </interface>\n");
}

QString StandardInterfacesXml() {
  static const QString xml =
      InterfaceXml(PropertiesInterface()) + InterfaceXml(IntrospectableInterface()) + InterfaceXml(PeerInterface());
  return xml;
}

QString NodeXml(const QString& body, const QStringList& children) {
  QString xml = QString::fromLatin1(kIntrospectDoctype) + QLatin1String("<node>\n") + body;
  for (const QString& name : children) xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(name);
  return xml + QLatin1String("</node>\n");
}

}  // namespace pelorin::automation::wire
