#pragma once

// The wire contract both sides speak: names on the bus, error names, and the
// one way the host waits for a reply. Internal: it carries QtDBus types.

#include "platform/core/error.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace pelorin::automation::wire {

inline constexpr char kFactoryPath[] = "/";
inline constexpr char kFactoryInterface[] = "Pelorin.Automation.ClassFactory";
inline constexpr char kCreateInstance[] = "CreateInstance";
inline constexpr char kObjectsPath[] = "/objects";
inline constexpr char kObjectInterface[] = "Pelorin.Automation.Object";
inline constexpr char kRelease[] = "Release";
inline constexpr char kDefaultMember[] = "Value";
inline constexpr char kExportedPath[] = "/exported";
inline constexpr char kErrorPrefix[] = "Pelorin.Automation.Error.";
inline constexpr char kMemberIdAnnotation[] = "Pelorin.Automation.MemberId";

// The freedesktop application interface, which a user's second start calls
// on the running server to have it show its window.
inline constexpr char kApplicationInterface[] = "org.freedesktop.Application";
inline constexpr char kActivate[] = "Activate";

inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kIntrospectableInterface[] = "org.freedesktop.DBus.Introspectable";

inline constexpr char kIntrospectDoctype[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

// "Pelorin.Automation.Error.ReadOnly" and back; names we do not know come
// back as Automation, so a peer's own errors still reach the caller.
QString ErrorName(ErrorCode code);
ErrorCode ErrorCodeFromName(const QString& name);

// The object path at which a bus name offers org.freedesktop.Application, by
// that interface's convention: "/" and the name with "." as "/" and "-" as
// "_", so Pelorin.ChemicalSubstance gives /Pelorin/ChemicalSubstance.
QString ApplicationPath(const QString& busName);

QDBusMessage ErrorReply(const QDBusMessage& call, const Error& error);
// The error that an error reply stands for, its message kept; a foreign error
// name is put in front of the message so that it is not lost.
Error ErrorFromReply(const QDBusMessage& reply);

// Sends `call` and waits for its answer with no time limit of our own: a peer
// may keep a call waiting for as long as its user needs. Calls to objects this
// connection exports are served meanwhile on this thread, while user input
// waits until the answer is in. A peer that leaves the bus ends the wait at
// once (the bus answers for it). An error reply throws it as Error.
QDBusMessage CallAndWait(const QDBusConnection& connection, const QDBusMessage& call);

}  // namespace pelorin::automation::wire
