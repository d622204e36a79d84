#include "platform/automation/host/coercion.h"

#include "platform/automation/wire/bus_message.h"

#include "platform/core/error.h"
#include "platform/core/number_text.h"

#include <QLocale>

#include <cfloat>
#include <cmath>

namespace pelorin::automation::host {

using namespace wire;

namespace {

QVariant ToText(const MemberDescription& m, const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QString: return value;
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    case QMetaType::Double: return GeneralNumberText(value.toDouble(), 15, QLocale());
    default: break;
  }
  throw Error(ErrorCode::TypeMismatch,
              QStringLiteral("Cannot convert an argument of %1 to text for member %2").arg(DescribeType(value), m.name));
}

QVariant ToSingle(const MemberDescription& m, const QVariant& value) {
  double number = 0;
  bool ok = true;
  switch (value.metaType().id()) {
    case QMetaType::Bool: number = value.toBool() ? -1 : 0; break;
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: number = value.toDouble(); break;
    case QMetaType::QString: number = QLocale().toDouble(value.toString().trimmed(), &ok); break;
    default: ok = false;
  }
  if (!ok)
    throw Error(ErrorCode::TypeMismatch, QStringLiteral("Cannot convert an argument of %1 to a single for member %2")
                                             .arg(DescribeType(value), m.name));
  if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
    throw Error(ErrorCode::Overflow, QStringLiteral("Overflow: %1 does not fit a single for member %2")
                                         .arg(GeneralNumberText(number, 15, QLocale()), m.name));
  return QVariant(static_cast<float>(number));
}

}  // namespace

QVariant Unwrapped(QVariant value) {
  for (int unwrap = 0; value.metaType() == QMetaType::fromType<Variant>() && unwrap < 8; ++unwrap)
    value = value.value<Variant>().value;
  return value;
}

QVariant ToMemberType(const MemberDescription& member, const QVariant& argument) {
  const QVariant value = Unwrapped(argument);
  return member.type == MemberType::Single ? ToSingle(member, value) : ToText(member, value);
}

QVariant ToWire(const MemberDescription& m, const QVariant& value) {
  if (m.type == MemberType::Single) {
    bool ok = false;
    const float f = value.toFloat(&ok);
    if (!ok)
      throw Error(ErrorCode::TypeMismatch,
                  QStringLiteral("Member %1 answered %2, not a single").arg(m.name, DescribeType(value)));
    return QVariant(static_cast<double>(f));  // exactly the single's value
  }
  return QVariant(value.toString());
}

QString DescribeType(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<UnreadValue>())
    return QStringLiteral("D-Bus type '%1'").arg(value.value<UnreadValue>().signature);
  if (!value.isValid()) return QStringLiteral("an empty value");
  if (const char* signature = SignatureOfType(value.metaType()))
    return QStringLiteral("D-Bus type '%1'").arg(QLatin1String(signature));
  return QStringLiteral("type %1").arg(QLatin1String(value.metaType().name()));
}

}  // namespace pelorin::automation::host
