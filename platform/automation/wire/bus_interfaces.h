#pragma once

// The fixed interfaces of the wire contract, described once as data: their
// introspection XML (the host's, and the standard part of a client's
// exported objects) is generated from these descriptions, and the host
// recognises a call of one of their methods by the same description.

#include <QString>
#include <QStringList>

#include <vector>

namespace pelorin::automation::wire {

struct BusArgument {
  const char* name;
  const char* type;       // a D-Bus signature: "s", "a{sv}"
  const char* direction;  // "in" or "out"
};

struct BusMethod {
  const char* name;
  std::vector<BusArgument> arguments;

  // The signature of its in arguments, which a call carries: "ss" for Get.
  QString InSignature() const;
};

struct BusInterface {
  const char* name;
  std::vector<BusMethod> methods;

  // The method `name`, or nullptr.
  const BusMethod* Find(const QString& name) const;
};

const BusInterface& FactoryInterface();      // Pelorin.Automation.ClassFactory
const BusInterface& ObjectInterface();       // Pelorin.Automation.Object
const BusInterface& ApplicationInterface();  // org.freedesktop.Application
const BusInterface& PropertiesInterface();   // org.freedesktop.DBus.Properties

// Whether a call of `member` of `callInterface` with arguments of
// `signature` calls `method` of `interface`: the interface named or left
// empty, the method's name, and its in signature.
bool IsCallOf(const QString& callInterface, const QString& member, const QString& signature,
              const BusInterface& interface, const char* method);

// "  <interface name=...>...</interface>\n", as introspection shows it.
QString InterfaceXml(const BusInterface& interface);
// Properties, Introspectable and Peer, which every node offers.
QString StandardInterfacesXml();

// A whole introspection document: the doctype, then a node holding `body`
// and a child node for each of `children`.
QString NodeXml(const QString& body, const QStringList& children = {});

}  // namespace pelorin::automation::wire
