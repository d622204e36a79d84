#include "platform/automation/host/class_description.h"

#include "platform/automation/wire/bus_interfaces.h"
#include "platform/automation/wire/wire.h"

namespace pelorin::automation {

const MemberDescription* ClassDescription::FindMember(const QString& name) const {
  for (const MemberDescription& member : members)
    if (member.name.compare(name, Qt::CaseInsensitive) == 0) return &member;
  return nullptr;
}

const MethodDescription* ClassDescription::FindMethod(const QString& busInterface, const QString& name) const {
  for (const MethodInterface& methods : methodInterfaces) {
    if (!busInterface.isEmpty() && busInterface != BusInterface(methods)) continue;
    for (const MethodDescription& method : methods.methods)
      if (method.name == name) return &method;
  }
  return nullptr;
}

bool ClassDescription::HasMethodInterface(const QString& busInterface) const {
  for (const MethodInterface& methods : methodInterfaces)
    if (busInterface == BusInterface(methods)) return true;
  return false;
}

QString MethodDescription::Signature() const {
  QString signature;
  for (const FieldDescription& field : fields)
    signature += field.type == FieldType::Text ? u's' : field.type == FieldType::Double ? u'd' : u'i';
  return shape == AnswerShape::Value ? signature : QStringLiteral("a(") + signature + u')';
}

QString MemberIdText(uint32_t id) {
  return QLatin1String("0x") + QString::number(id, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

namespace {

QString Annotation(const QString& name, const QString& value, const QString& indent) {
  return QStringLiteral("%1<annotation name=\"%2\" value=\"%3\"/>\n")
      .arg(indent, name.toHtmlEscaped(), value.toHtmlEscaped());
}

}  // namespace

QString ObjectIntrospectionXml(const ClassDescription& d) {
  using namespace wire;
  QString xml = QString::fromLatin1(kIntrospectDoctype);
  xml += QLatin1String("<node>\n");
  xml += QStringLiteral("  <interface name=\"%1\">\n").arg(d.BusInterface().toHtmlEscaped());
  const QString in2 = QStringLiteral("    ");
  xml += Annotation(QStringLiteral("Pelorin.Automation.Library"), d.libraryName, in2);
  xml += Annotation(QStringLiteral("Pelorin.Automation.LibraryVersion"), d.Version(), in2);
  xml += Annotation(QStringLiteral("Pelorin.Automation.HelpString"), d.helpString, in2);
  xml += Annotation(QStringLiteral("Pelorin.Automation.HelpFile"), d.helpFile, in2);
  xml += Annotation(QStringLiteral("Pelorin.Automation.HelpContext"), QString::number(d.helpContext), in2);
  xml += Annotation(QStringLiteral("Pelorin.Automation.Class"), d.className, in2);
  xml += Annotation(QStringLiteral("Pelorin.Automation.ProgrammaticIdentifier"), d.programmaticIdentifier, in2);
  for (const MemberDescription& m : d.members) {
    const bool single = m.type == MemberType::Single;
    xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\">\n")
               .arg(m.name.toHtmlEscaped(), single ? QStringLiteral("d") : QStringLiteral("s"),
                    m.access == MemberAccess::ReadOnly ? QStringLiteral("read") : QStringLiteral("readwrite"));
    const QString in3 = QStringLiteral("      ");
    xml += Annotation(QString::fromLatin1(kMemberIdAnnotation), MemberIdText(m.id), in3);
    xml += Annotation(QStringLiteral("Pelorin.Automation.Type"),
                      single ? QStringLiteral("Single") : QStringLiteral("Text"), in3);
    xml += QLatin1String("    </property>\n");
  }
  xml += QLatin1String("  </interface>\n");
  for (const MethodInterface& methods : d.methodInterfaces) {
    xml += QStringLiteral("  <interface name=\"%1\">\n").arg(d.BusInterface(methods).toHtmlEscaped());
    for (const MethodDescription& m : methods.methods) {
      QStringList fields;
      for (const FieldDescription& field : m.fields) fields << field.name;
      QString result = m.name;
      result[0] = result[0].toLower();
      xml += QStringLiteral("    <method name=\"%1\">\n").arg(m.name.toHtmlEscaped());
      xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
                 .arg(result.toHtmlEscaped(), m.Signature());
      const QString in3 = QStringLiteral("      ");
      xml += Annotation(QString::fromLatin1(kMemberIdAnnotation), MemberIdText(m.id), in3);
      xml += Annotation(QStringLiteral("Pelorin.Automation.Fields"), fields.join(u' '), in3);
      xml += QLatin1String("    </method>\n");
    }
    xml += QLatin1String("  </interface>\n");
  }
  xml += InterfaceXml(ObjectInterface());
  xml += StandardInterfacesXml();
  xml += QLatin1String("</node>\n");
  return xml;
}

}  // namespace pelorin::automation
