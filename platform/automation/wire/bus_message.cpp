#include "platform/automation/wire/bus_message.h"

#include "platform/automation/wire/wire.h"

#include <QStringList>

#include <dbus/dbus.h>

#include <optional>

namespace pelorin::automation::wire {

struct Message::Shared {
  DBusMessage* message;
  std::optional<QVariantList> arguments;

  explicit Shared(DBusMessage* m) : message(m) {}
  ~Shared() { dbus_message_unref(message); }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
};

namespace {

// ---- reading ----

template <typename T>
T Basic(DBusMessageIter* it) {
  T value{};
  dbus_message_iter_get_basic(it, &value);
  return value;
}

QString IterSignature(DBusMessageIter* it) {
  char* raw = dbus_message_iter_get_signature(it);
  const QString signature = QString::fromUtf8(raw);
  dbus_free(raw);
  return signature;
}

QVariant ReadValue(DBusMessageIter* it) {
  switch (dbus_message_iter_get_arg_type(it)) {
    case DBUS_TYPE_BYTE: return QVariant::fromValue(uchar(Basic<unsigned char>(it)));
    case DBUS_TYPE_BOOLEAN: return QVariant(Basic<dbus_bool_t>(it) != 0);
    case DBUS_TYPE_INT16: return QVariant::fromValue(short(Basic<dbus_int16_t>(it)));
    case DBUS_TYPE_UINT16: return QVariant::fromValue(ushort(Basic<dbus_uint16_t>(it)));
    case DBUS_TYPE_INT32: return QVariant(int(Basic<dbus_int32_t>(it)));
    case DBUS_TYPE_UINT32: return QVariant(uint(Basic<dbus_uint32_t>(it)));
    case DBUS_TYPE_INT64: return QVariant(qlonglong(Basic<dbus_int64_t>(it)));
    case DBUS_TYPE_UINT64: return QVariant(qulonglong(Basic<dbus_uint64_t>(it)));
    case DBUS_TYPE_DOUBLE: return QVariant(Basic<double>(it));
    case DBUS_TYPE_STRING: return QVariant(QString::fromUtf8(Basic<const char*>(it)));
    case DBUS_TYPE_OBJECT_PATH:
      return QVariant::fromValue(ObjectPath{QString::fromUtf8(Basic<const char*>(it))});
    case DBUS_TYPE_SIGNATURE: return QVariant::fromValue(Signature{QString::fromUtf8(Basic<const char*>(it))});
    case DBUS_TYPE_VARIANT: {
      DBusMessageIter inner;
      dbus_message_iter_recurse(it, &inner);
      return QVariant::fromValue(Variant{ReadValue(&inner)});
    }
    case DBUS_TYPE_ARRAY:
      if (dbus_message_iter_get_element_type(it) == DBUS_TYPE_STRING) {
        QStringList texts;
        DBusMessageIter element;
        dbus_message_iter_recurse(it, &element);
        for (; dbus_message_iter_get_arg_type(&element) == DBUS_TYPE_STRING; dbus_message_iter_next(&element))
          texts << QString::fromUtf8(Basic<const char*>(&element));
        return QVariant(texts);
      }
      break;
    case DBUS_TYPE_INVALID: return QVariant();
    default: break;
  }
  // Structures, dictionaries, other arrays and file descriptors are not
  // read: nothing the host answers takes one.
  return QVariant::fromValue(UnreadValue{IterSignature(it)});
}

QVariantList ReadArguments(DBusMessage* message) {
  QVariantList arguments;
  DBusMessageIter it;
  if (!dbus_message_iter_init(message, &it)) return arguments;
  do {
    arguments << ReadValue(&it);
  } while (dbus_message_iter_next(&it));
  return arguments;
}

// ---- writing ----

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

void AppendString(DBusMessageIter* it, int type, const QString& text) {
  const QByteArray bytes = Utf8(text);
  const char* data = bytes.constData();
  dbus_message_iter_append_basic(it, type, &data);
}

template <typename T>
void AppendBasic(DBusMessageIter* it, int type, T value) {
  dbus_message_iter_append_basic(it, type, &value);
}

void Append(DBusMessageIter* it, const QVariant& value);

void AppendField(DBusMessageIter* it, char code, const QVariant& value) {
  switch (code) {
    case 's': return AppendString(it, DBUS_TYPE_STRING, value.toString());
    case 'd': return AppendBasic<double>(it, DBUS_TYPE_DOUBLE, value.toDouble());
    default: return AppendBasic<dbus_int32_t>(it, DBUS_TYPE_INT32, value.toInt());
  }
}

// The field codes of "a(sdd)": "sdd"; empty for any other signature.
QByteArray FieldCodes(const QString& signature) {
  const QByteArray bytes = signature.toLatin1();
  if (bytes.size() < 4 || !bytes.startsWith("a(") || !bytes.endsWith(')')) return {};
  const QByteArray codes = bytes.mid(2, bytes.size() - 3);
  for (const char code : codes)
    if (code != 's' && code != 'd' && code != 'i') return {};
  return codes;
}

void AppendRows(DBusMessageIter* it, const StructureRows& rows) {
  const QByteArray codes = FieldCodes(rows.signature);
  const QByteArray element = '(' + codes + ')';
  DBusMessageIter array;
  dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, element.constData(), &array);
  for (const QVariantList& row : rows.rows) {
    DBusMessageIter structure;
    dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &structure);
    for (qsizetype f = 0; f < codes.size(); ++f) AppendField(&structure, codes[f], row.value(f));
    dbus_message_iter_close_container(&array, &structure);
  }
  dbus_message_iter_close_container(it, &array);
}

void Append(DBusMessageIter* it, const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QString: return AppendString(it, DBUS_TYPE_STRING, value.toString());
    case QMetaType::Bool: return AppendBasic<dbus_bool_t>(it, DBUS_TYPE_BOOLEAN, value.toBool());
    case QMetaType::UChar: return AppendBasic<unsigned char>(it, DBUS_TYPE_BYTE, value.value<uchar>());
    case QMetaType::Short: return AppendBasic<dbus_int16_t>(it, DBUS_TYPE_INT16, value.value<short>());
    case QMetaType::UShort: return AppendBasic<dbus_uint16_t>(it, DBUS_TYPE_UINT16, value.value<ushort>());
    case QMetaType::Int: return AppendBasic<dbus_int32_t>(it, DBUS_TYPE_INT32, value.toInt());
    case QMetaType::UInt: return AppendBasic<dbus_uint32_t>(it, DBUS_TYPE_UINT32, value.toUInt());
    case QMetaType::LongLong: return AppendBasic<dbus_int64_t>(it, DBUS_TYPE_INT64, value.toLongLong());
    case QMetaType::ULongLong: return AppendBasic<dbus_uint64_t>(it, DBUS_TYPE_UINT64, value.toULongLong());
    case QMetaType::Double: return AppendBasic<double>(it, DBUS_TYPE_DOUBLE, value.toDouble());
    case QMetaType::QStringList: {
      DBusMessageIter array;
      dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
      for (const QString& text : value.toStringList()) AppendString(&array, DBUS_TYPE_STRING, text);
      dbus_message_iter_close_container(it, &array);
      return;
    }
    case QMetaType::QVariantMap: {
      DBusMessageIter array;
      dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "{sv}", &array);
      const QVariantMap map = value.toMap();
      for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        DBusMessageIter pair;
        dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &pair);
        AppendString(&pair, DBUS_TYPE_STRING, entry.key());
        Append(&pair, QVariant::fromValue(Variant{entry.value()}));
        dbus_message_iter_close_container(&array, &pair);
      }
      dbus_message_iter_close_container(it, &array);
      return;
    }
    default: break;
  }
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<ObjectPath>())
    return AppendString(it, DBUS_TYPE_OBJECT_PATH, value.value<ObjectPath>().path);
  if (type == QMetaType::fromType<Signature>())
    return AppendString(it, DBUS_TYPE_SIGNATURE, value.value<Signature>().text);
  if (type == QMetaType::fromType<Variant>()) {
    const QVariant inner = value.value<Variant>().value;
    const QByteArray signature = Utf8(SignatureOf(inner));
    DBusMessageIter variant;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature.constData(), &variant);
    Append(&variant, inner);
    dbus_message_iter_close_container(it, &variant);
    return;
  }
  if (type == QMetaType::fromType<StructureRows>()) return AppendRows(it, value.value<StructureRows>());
}

// Every value's type is checked, by working out the signature, before
// anything is written: libdbus aborts on a container left open.
void AppendArguments(DBusMessage* message, const QVariantList& values) {
  for (const QVariant& value : values) SignatureOf(value);
  DBusMessageIter it;
  dbus_message_iter_init_append(message, &it);
  for (const QVariant& value : values) Append(&it, value);
}

// libdbus aborts the process on a malformed name, path or signature handed
// to it; each is checked here first and refused as our error.
using Validator = dbus_bool_t (*)(const char*, DBusError*);

void Validate(Validator valid, const QString& value, const char* what) {
  DBusError error;
  dbus_error_init(&error);
  const bool ok = valid(Utf8(value).constData(), &error);
  dbus_error_free(&error);
  if (!ok)
    throw Error(ErrorCode::Automation, QStringLiteral("'%1' is not a valid D-Bus %2").arg(value, QLatin1String(what)));
}

dbus_bool_t ValidSingleSignature(const char* signature, DBusError* error) {
  return dbus_signature_validate_single(signature, error);
}

DBusMessage* Checked(DBusMessage* message) {
  if (!message) throw Error(ErrorCode::Automation, QStringLiteral("Out of memory for a D-Bus message"));
  return message;
}

}  // namespace

const char* SignatureOfType(QMetaType type) {
  switch (type.id()) {
    case QMetaType::QString: return "s";
    case QMetaType::Bool: return "b";
    case QMetaType::UChar: return "y";
    case QMetaType::Short: return "n";
    case QMetaType::UShort: return "q";
    case QMetaType::Int: return "i";
    case QMetaType::UInt: return "u";
    case QMetaType::LongLong: return "x";
    case QMetaType::ULongLong: return "t";
    case QMetaType::Double: return "d";
    case QMetaType::QStringList: return "as";
    case QMetaType::QVariantMap: return "a{sv}";
    default: break;
  }
  if (type == QMetaType::fromType<ObjectPath>()) return "o";
  if (type == QMetaType::fromType<Signature>()) return "g";
  if (type == QMetaType::fromType<Variant>()) return "v";
  return nullptr;
}

QString SignatureOf(const QVariant& value) {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<QVariantMap>()) {
    // Each value goes in a variant: its type must be one we write.
    const QVariantMap map = value.toMap();
    for (const QVariant& entry : map) SignatureOf(entry);
  } else if (type == QMetaType::fromType<ObjectPath>()) {
    Validate(dbus_validate_path, value.value<ObjectPath>().path, "object path");
  } else if (type == QMetaType::fromType<Signature>()) {
    Validate(ValidSingleSignature, value.value<Signature>().text, "signature of one type");
  } else if (type == QMetaType::fromType<Variant>()) {
    SignatureOf(value.value<Variant>().value);
  } else if (type == QMetaType::fromType<StructureRows>()) {
    const StructureRows rows = value.value<StructureRows>();
    if (FieldCodes(rows.signature).isEmpty())
      throw Error(ErrorCode::Automation, QStringLiteral("Rows of '%1' are not an array of structures of s, d and i fields")
                                             .arg(rows.signature));
    return rows.signature;
  }
  if (const char* signature = SignatureOfType(type)) return QLatin1String(signature);
  throw Error(ErrorCode::Automation,
              QStringLiteral("Cannot send a value of type %1 over the bus")
                  .arg(value.isValid() ? QLatin1String(type.name()) : QLatin1String("(empty)")));
}

Message Message::Adopt(DBusMessage* message) {
  Message m;
  m.shared_ = std::make_shared<Shared>(message);
  return m;
}

Message Message::Share(DBusMessage* message) { return Adopt(dbus_message_ref(message)); }

Message Message::MethodCall(const QString& destination, const QString& path, const QString& interface,
                            const QString& member, const QVariantList& arguments) {
  if (!destination.isEmpty()) Validate(dbus_validate_bus_name, destination, "bus name");
  Validate(dbus_validate_path, path, "object path");
  if (!interface.isEmpty()) Validate(dbus_validate_interface, interface, "interface name");
  Validate(dbus_validate_member, member, "member name");
  Message call = Adopt(Checked(dbus_message_new_method_call(
      destination.isEmpty() ? nullptr : Utf8(destination).constData(), Utf8(path).constData(),
      interface.isEmpty() ? nullptr : Utf8(interface).constData(), Utf8(member).constData())));
  AppendArguments(call.Raw(), arguments);
  return call;
}

Message Message::LocalError(const QString& name, const QString& text) {
  Message error = Adopt(Checked(dbus_message_new(DBUS_MESSAGE_TYPE_ERROR)));
  dbus_message_set_error_name(error.Raw(), Utf8(name).constData());
  AppendArguments(error.Raw(), {text});
  return error;
}

bool Message::IsMethodCall() const { return dbus_message_get_type(Raw()) == DBUS_MESSAGE_TYPE_METHOD_CALL; }
bool Message::IsError() const { return dbus_message_get_type(Raw()) == DBUS_MESSAGE_TYPE_ERROR; }
bool Message::IsReturn() const { return dbus_message_get_type(Raw()) == DBUS_MESSAGE_TYPE_METHOD_RETURN; }
bool Message::WantsReply() const { return IsMethodCall() && !dbus_message_get_no_reply(Raw()); }

QString Message::Sender() const { return QString::fromUtf8(dbus_message_get_sender(Raw())); }
QString Message::Path() const { return QString::fromUtf8(dbus_message_get_path(Raw())); }
QString Message::Interface() const { return QString::fromUtf8(dbus_message_get_interface(Raw())); }
QString Message::Member() const { return QString::fromUtf8(dbus_message_get_member(Raw())); }
QString Message::Signature() const { return QString::fromUtf8(dbus_message_get_signature(Raw())); }
QString Message::ErrorName() const { return QString::fromUtf8(dbus_message_get_error_name(Raw())); }

QString Message::ErrorText() const {
  const QVariantList& arguments = Arguments();
  if (!arguments.isEmpty() && arguments.constFirst().metaType() == QMetaType::fromType<QString>())
    return arguments.constFirst().toString();
  return QString();
}

const QVariantList& Message::Arguments() const {
  if (!shared_->arguments) shared_->arguments = ReadArguments(Raw());
  return *shared_->arguments;
}

std::optional<std::vector<QVariantList>> Message::FirstArgumentRows() const {
  DBusMessageIter it;
  if (!dbus_message_iter_init(Raw(), &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&it) != DBUS_TYPE_STRUCT)
    return std::nullopt;
  std::vector<QVariantList> rows;
  DBusMessageIter array;
  dbus_message_iter_recurse(&it, &array);
  for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&array)) {
    QVariantList row;
    DBusMessageIter field;
    dbus_message_iter_recurse(&array, &field);
    for (; dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_INVALID; dbus_message_iter_next(&field))
      row << ReadValue(&field);
    rows.push_back(std::move(row));
  }
  return rows;
}

Message Message::Reply(const QVariantList& values) const {
  Message reply = Adopt(Checked(dbus_message_new_method_return(Raw())));
  AppendArguments(reply.Raw(), values);
  return reply;
}

Message Message::ErrorReply(const QString& name, const QString& text) const {
  return Adopt(Checked(dbus_message_new_error(Raw(), Utf8(name).constData(), Utf8(text).constData())));
}

Message Message::ErrorReply(const Error& error) const { return ErrorReply(wire::ErrorName(error.code()), error.message()); }

Message Message::NoSuchObjectReply() const {
  return ErrorReply(QLatin1String(DBUS_ERROR_UNKNOWN_OBJECT), QStringLiteral("No such object path '%1'").arg(Path()));
}

DBusMessage* Message::Raw() const { return shared_ ? shared_->message : nullptr; }

Error ErrorFromReply(const Message& reply) { return ErrorFromBus(reply.ErrorName(), reply.ErrorText()); }

}  // namespace pelorin::automation::wire
