#include "platform/automation/host/method_rows.h"

#include "platform/automation/wire/bus_message.h"

#include "platform/core/error.h"

namespace pelorin::automation::host {

using namespace wire;

namespace {

bool FieldFits(FieldType type, const QVariant& value) {
  switch (type) {
    case FieldType::Text: return value.metaType() == QMetaType::fromType<QString>();
    case FieldType::Double: return value.metaType() == QMetaType::fromType<double>();
    case FieldType::Int32: return value.metaType() == QMetaType::fromType<int>();
  }
  return false;
}

// Every row has the method's fields, each of its declared type.
void CheckRows(const MethodDescription& method, const std::vector<QVariantList>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const QVariantList& row = rows[r];
    if (std::size_t(row.size()) != method.fields.size())
      throw Error(ErrorCode::TypeMismatch, QStringLiteral("Method %1 answered %2 fields in row %3, not %4")
                                               .arg(method.name)
                                               .arg(row.size())
                                               .arg(r + 1)
                                               .arg(method.fields.size()));
    for (std::size_t f = 0; f < method.fields.size(); ++f)
      if (!FieldFits(method.fields[f].type, row[qsizetype(f)]))
        throw Error(ErrorCode::TypeMismatch, QStringLiteral("Method %1 answered %2 for field %3 of row %4")
                                                 .arg(method.name, QLatin1String(row[qsizetype(f)].typeName()),
                                                      method.fields[f].name)
                                                 .arg(r + 1));
  }
}

}  // namespace

QVariant MethodAnswer(const MethodDescription& method, const std::vector<QVariantList>& rows) {
  // A structure needs at least one field on the wire.
  if (method.fields.empty())
    throw Error(ErrorCode::Automation, QStringLiteral("Method %1 answers rows of no field").arg(method.name));
  // Every row is checked before the first is written: the bus library
  // aborts the process on a structure left half written.
  CheckRows(method, rows);
  if (method.shape == AnswerShape::Value) {
    if (rows.size() != 1 || method.fields.size() != 1)
      throw Error(ErrorCode::TypeMismatch, QStringLiteral("Method %1 answers one value, not %2 rows of %3 fields")
                                               .arg(method.name)
                                               .arg(rows.size())
                                               .arg(method.fields.size()));
    return rows.front().front();
  }
  return QVariant::fromValue(StructureRows{method.Signature(), rows});
}

}  // namespace pelorin::automation::host
