#include "platform/automation/internal/method_rows.h"

#include "platform/core/error.h"

#include <QDBusArgument>
#include <QDBusMetaType>

#include <map>

namespace pelorin::automation::wire {

namespace {

// QtDBus names an array's element type only through a registered C++ type,
// so every shape of structure a method may answer has one: WireRow<'s',
// 'd', 'd'> for "(sdd)". Its operators give QtDBus the signature; the rows
// themselves are written field by field below, from the description.
template <char... Codes>
struct WireRow {
  QVariantList fields;
};

template <char Code>
void PutField(QDBusArgument& arg, const QVariant& value) {
  if constexpr (Code == 's') arg << value.toString();
  else if constexpr (Code == 'd') arg << value.toDouble();
  else arg << value.toInt();
}

template <char Code>
void GetField(const QDBusArgument& arg, QVariantList& fields) {
  if constexpr (Code == 's') {
    QString text;
    arg >> text;
    fields << text;
  } else if constexpr (Code == 'd') {
    double number = 0;
    arg >> number;
    fields << number;
  } else {
    int number = 0;
    arg >> number;
    fields << number;
  }
}

template <char... Codes>
QDBusArgument& operator<<(QDBusArgument& arg, const WireRow<Codes...>& row) {
  arg.beginStructure();
  qsizetype i = 0;
  (PutField<Codes>(arg, row.fields.value(i++)), ...);
  arg.endStructure();
  return arg;
}

template <char... Codes>
const QDBusArgument& operator>>(const QDBusArgument& arg, WireRow<Codes...>& row) {
  arg.beginStructure();
  row.fields.clear();
  (GetField<Codes>(arg, row.fields), ...);
  arg.endStructure();
  return arg;
}

constexpr std::size_t kMaxFields = 3;

// Every shape of one to kMaxFields fields of the three types.
template <char... Codes>
void RegisterShapes(std::map<QString, QMetaType>& shapes) {
  if constexpr (sizeof...(Codes) > 0) {
    qDBusRegisterMetaType<WireRow<Codes...>>();
    const char signature[] = {'a', '(', Codes..., ')', '\0'};
    shapes.emplace(QString::fromLatin1(signature), QMetaType::fromType<WireRow<Codes...>>());
  }
  if constexpr (sizeof...(Codes) < kMaxFields) {
    RegisterShapes<Codes..., 's'>(shapes);
    RegisterShapes<Codes..., 'd'>(shapes);
    RegisterShapes<Codes..., 'i'>(shapes);
  }
}

QMetaType RowType(const MethodDescription& method) {
  static const std::map<QString, QMetaType> shapes = [] {
    std::map<QString, QMetaType> all;
    RegisterShapes<>(all);
    return all;
  }();
  const auto found = shapes.find(method.Signature());
  if (found == shapes.end())
    throw Error(ErrorCode::Automation, QStringLiteral("Method %1 answers '%2'; the host sends arrays of "
                                                      "structures of one to three text, double or int32 fields")
                                           .arg(method.name, method.Signature()));
  return found->second;
}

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
  // Every row is checked before the first is written: the bus library
  // aborts the process on a structure left half written, which a throw
  // from the middle of one would leave.
  const QMetaType rowType = RowType(method);
  CheckRows(method, rows);
  QDBusArgument arg;
  arg.beginArray(rowType);
  for (const QVariantList& row : rows) {
    arg.beginStructure();
    for (std::size_t f = 0; f < method.fields.size(); ++f) {
      const QVariant& value = row[qsizetype(f)];
      switch (method.fields[f].type) {
        case FieldType::Text: arg << value.toString(); break;
        case FieldType::Double: arg << value.toDouble(); break;
        case FieldType::Int32: arg << value.toInt(); break;
      }
    }
    arg.endStructure();
  }
  arg.endArray();
  return QVariant::fromValue(arg);
}

}  // namespace pelorin::automation::wire
