#include "platform/automation/wire/wire.h"


namespace pelorin::automation::wire {

QString ErrorName(ErrorCode code) {
  return QLatin1String(kErrorPrefix) + QLatin1String(ErrorCodeName(code));
}

ErrorCode ErrorCodeFromName(const QString& name) {
  if (!name.startsWith(QLatin1String(kErrorPrefix))) return ErrorCode::Automation;
  return ErrorCodeByName(QStringView(name).sliced(qstrlen(kErrorPrefix))).value_or(ErrorCode::Automation);
}

QString ApplicationPath(const QString& busName) {
  QString path = u'/' + busName;
  path.replace(u'.', u'/');
  path.replace(u'-', u'_');
  return path;
}

Error ErrorFromBus(const QString& name, const QString& text) {
  if (name.startsWith(QLatin1String(kErrorPrefix))) return Error(ErrorCodeFromName(name), text);
  return Error(ErrorCode::Automation, QStringLiteral("%1: %2").arg(name, text));
}

}  // namespace pelorin::automation::wire
