#pragma once

// One D-Bus message as either side holds it: a call that reached us, a
// reply we send, or a call of our own and its answer, over libdbus.
// Arguments are read into, and written from, QVariants of Qt's types and of
// the wire values of values.h (Variant, ObjectPath, ...), so the coercions
// and the client side speak one language. Internal to the automation
// libraries: it carries a libdbus type.

#include "platform/automation/wire/values.h"
#include "platform/core/error.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

struct DBusMessage;

namespace pelorin::automation::wire {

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

  bool IsMethodCall() const;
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

// The D-Bus signature of `value` as a message writes it: "s" for QString,
// "v" for Variant, "a{sv}" for QVariantMap, "a(sdd)" for StructureRows. A
// value of a type it does not write, or an invalid path or signature,
// throws Automation, naming it.
QString SignatureOf(const QVariant& value);
// The signature of every value of `type` that a message writes, checking
// nothing; null for a type it does not write and for StructureRows, whose
// signature is its own.
const char* SignatureOfType(QMetaType type);

// The error that an error answer stands for, its message kept; a foreign
// error name is put in front of the message so that it is not lost.
Error ErrorFromReply(const Message& reply);

}  // namespace pelorin::automation::wire
