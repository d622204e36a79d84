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

  QString BusInterface() const { return libraryName + u'.' + interfaceName; }
  QString Version() const { return QStringLiteral("%1.%2").arg(versionMajor).arg(versionMinor); }

  // Late binding matches member names without regard to letter case.
  const MemberDescription* FindMember(const QString& name) const;
};

// Introspection XML of one object of the class: the class interface with its
// properties, member ids and type-library items as annotations, the host's
// object interface and the standard ones.
QString ObjectIntrospectionXml(const ClassDescription& description);

// "0x4003001C": how member ids appear in annotations.
QString MemberIdText(uint32_t id);

}  // namespace pelorin::automation
