#pragma once

// One D-Bus message as the server side holds it: a call that reached the
// server, a reply it sends, or a call of its own and its answer, over
// libdbus. Arguments read as the QVariants that QtDBus gives for the same
// types (QDBusVariant, QDBusObjectPath, QStringList), so the coercions and
// the client side speak one language. Internal: it carries libdbus types.

#include "platform/core/error.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

struct DBusMessage;

namespace pelorin::automation::wire {

// A value of a type the host does not read (a structure, an array other than
// of strings, a file descriptor), known by its D-Bus signature so that an
// error can name it.
struct UnreadValue {
  QString signature;
};

// An array of structures of basic fields as it travels: its signature,
// "a(sdd)", and one list of fields per structure, each of the type its code
// names (s: QString, d: double, i: int). Whoever makes one has checked the
// rows against the signature.
struct StructureRows {
  QString signature;
  std::vector<QVariantList> rows;
};

class Message {
 public:
  Message() = default;

  // Takes over a reference that libdbus gave us.
  static Message Adopt(DBusMessage* message);
  // Adds a reference of its own.
  static Message Share(DBusMessage* message);
  // A method call of ours. The arguments are written as SignatureOf types
  // them; a value of another type throws before anything is written.
  // An error answer made here, to no call: a call that could not be sent
  // or was not answered in time.
  static Message LocalError(const QString& name, const QString& text);
  static Message MethodCall(const QString& destination, const QString& path, const QString& interface,
                            const QString& member, const QVariantList& arguments = {});

  bool IsNull() const { return !shared_; }
  bool IsMethodCall() const;
  bool IsSignal() const;
  bool IsError() const;
  bool IsReturn() const;
  bool WantsReply() const;

  QString Sender() const;
  QString Path() const;
  QString Interface() const;
  QString Member() const;
  QString Signature() const;
  QString ErrorName() const;
  // An error's text: its first argument when that is a string.
  QString ErrorText() const;
  // Read on first use, then kept.
  const QVariantList& Arguments() const;
  // The first argument when it is an array of structures: one list of
  // fields per structure. None for any other first argument.
  std::optional<std::vector<QVariantList>> FirstArgumentRows() const;

  // The answer to this call, and an error answer to it.
  Message Reply(const QVariantList& values = {}) const;
  Message ErrorReply(const QString& name, const QString& text) const;
  Message ErrorReply(const Error& error) const;
  // The bus's UnknownObject answer: nothing is served at this call's path.
  Message NoSuchObjectReply() const;

  DBusMessage* Raw() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The D-Bus signature of `value` as Append writes it: "s" for QString, "v"
// for QDBusVariant, "a{sv}" for QVariantMap, "a(sdd)" for StructureRows. A
// value of a type it does not write throws Automation, naming the type.
QString SignatureOf(const QVariant& value);

// The error that an error answer stands for, its message kept; a foreign
// error name is put in front of the message so that it is not lost.
Error ErrorFromReply(const Message& reply);

}  // namespace pelorin::automation::wire

Q_DECLARE_METATYPE(pelorin::automation::wire::UnreadValue)
Q_DECLARE_METATYPE(pelorin::automation::wire::StructureRows)
