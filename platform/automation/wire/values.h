#pragma once

// The D-Bus values that Qt has no type of its own for, as both sides hold
// them in a QVariant: messages (bus_message.h) write them from these types
// and read them back into them. Basic values travel as Qt's own types
// (QString, bool, the integers, double), an array of strings as a
// QStringList and a dictionary of variants as a QVariantMap.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <vector>

namespace pelorin::automation::wire {

// A variant, "v": the value inside travels with its own signature.
struct Variant {
  QVariant value;
  friend bool operator==(const Variant&, const Variant&) = default;
};

// An object path, "o": "/exported/1".
struct ObjectPath {
  QString path;
  friend bool operator==(const ObjectPath&, const ObjectPath&) = default;
};

// A signature of one complete type, "g": "a{sv}".
struct Signature {
  QString text;
  friend bool operator==(const Signature&, const Signature&) = default;
};

// An array of structures of basic fields as it travels: its signature,
// "a(sdd)", and one list of fields per structure, each of the type its code
// names (s: QString, d: double, i: int). Whoever makes one has checked the
// rows against the signature.
struct StructureRows {
  QString signature;
  std::vector<QVariantList> rows;
};

// A value of a type the host does not read (a structure, an array other than
// of strings, a file descriptor), known by its D-Bus signature so that an
// error can name it.
struct UnreadValue {
  QString signature;
};

}  // namespace pelorin::automation::wire

Q_DECLARE_METATYPE(pelorin::automation::wire::Variant)
Q_DECLARE_METATYPE(pelorin::automation::wire::ObjectPath)
Q_DECLARE_METATYPE(pelorin::automation::wire::Signature)
Q_DECLARE_METATYPE(pelorin::automation::wire::StructureRows)
Q_DECLARE_METATYPE(pelorin::automation::wire::UnreadValue)
