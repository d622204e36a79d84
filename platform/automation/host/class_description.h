#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace pelorin::automation {

enum class MemberAccess { ReadWrite, ReadOnly };

// The declared types a member can have. Text travels as a D-Bus string, a
// single as a D-Bus double that holds exactly the single's value.
enum class MemberType { Text, Single };

struct MemberDescription {
  QString name;
  MemberAccess access = MemberAccess::ReadWrite;
  MemberType type = MemberType::Text;
  uint32_t id = 0;
};

// The field types of a method's answer: a D-Bus string, double or int32.
enum class FieldType { Text, Double, Int32 };

struct FieldDescription {
  QString name;
  FieldType type = FieldType::Text;
};

// What a method answers: an array of structures, all of the same fields
// ("a(sdd)" for the fields text, double, double; up to three fields), or
// the one value of its one field ("s").
enum class AnswerShape { Rows, Value };

// A method of basic in arguments (none, or "s", "d"...) that answers rows
// or one value.
struct MethodDescription {
  QString name;
  std::vector<FieldDescription> fields;
  uint32_t id = 0;
  AnswerShape shape = AnswerShape::Rows;
  std::vector<FieldDescription> arguments{};

  QString Signature() const;    // of the answer: "a(sdd)", or "s" for a value
  QString InSignature() const;  // of the arguments a call carries: "", "s"
};

// A further interface of the class's objects, made of methods; on the bus
// "<libraryName>.<name>", e.g. "Pelorin.ChemicalSubstance.Details".
struct MethodInterface {
  QString name;
  std::vector<MethodDescription> methods;
};

// Everything the host knows of a class: its registration and its type
// library. The server fills one in; the host generates the bus name, the
// introspection data and the service file from it, so nothing about the class
// is written down twice.
struct ClassDescription {
  QString programmaticIdentifier;  // the bus name, "Project.Class"
  QString libraryName;             // also the first part of the interface name
  int versionMajor = 1;
  int versionMinor = 0;
  QString helpString;
  QString helpFile;
  int helpContext = 0;
  QString interfaceName;  // "_Class"; on the bus "<libraryName>.<interfaceName>"
  QString className;
  std::vector<MemberDescription> members;
  std::vector<MethodInterface> methodInterfaces;

  QString BusInterface() const { return libraryName + u'.' + interfaceName; }
  QString BusInterface(const MethodInterface& methods) const { return libraryName + u'.' + methods.name; }
  QString Version() const { return QStringLiteral("%1.%2").arg(versionMajor).arg(versionMinor); }

  // Late binding matches member names without regard to letter case.
  const MemberDescription* FindMember(const QString& name) const;
  // The method `name` of the bus interface `busInterface`, or of any method
  // interface when that is empty; exact names, as D-Bus methods are.
  const MethodDescription* FindMethod(const QString& busInterface, const QString& name) const;
  // Whether `busInterface` is one of the method interfaces.
  bool HasMethodInterface(const QString& busInterface) const;
};

// Introspection XML of one object of the class: the class interface with its
// properties, member ids and type-library items as annotations, the method
// interfaces with their methods' ids and field names, the host's object
// interface and the standard ones.
QString ObjectIntrospectionXml(const ClassDescription& description);

// "0x4003001C": how member ids appear in annotations.
QString MemberIdText(uint32_t id);

}  // namespace pelorin::automation
