#pragma once

// The wire contract both sides speak: names on the bus and error names.

#include "platform/core/error.h"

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

// The error that an error reply of this name and text stands for, its text
// kept; a foreign error name is put in front of the text so that it is not
// lost.
Error ErrorFromBus(const QString& name, const QString& text);

}  // namespace pelorin::automation::wire
