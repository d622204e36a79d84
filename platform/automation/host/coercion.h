#pragma once

// The host's conversions between a member's declared type and the values on
// the wire, as pure functions: no bus, no object. Internal to the host.

#include "platform/automation/host/class_description.h"

#include <QVariant>

namespace pelorin::automation::host {

// The argument of a put, turned into the member's declared type the way late
// binding does. Text: from text as it is; from a boolean "True"/"False"; from
// an integer its digits; from a double its general number form (15
// significant digits, in the user's locale). Single: from a number; from a
// boolean -1 or 0; from text read as a number in the user's locale. Anything
// else is TypeMismatch, and a number beyond a single's range is Overflow,
// each naming the member. Variants wrapped in D-Bus variants are unwrapped
// first; an object path is for the caller to resolve (it needs the bus) and
// is refused here as any other type.
QVariant ToMemberType(const MemberDescription& member, const QVariant& argument);

// A D-Bus variant's content, unwrapped up to 8 levels deep.
QVariant Unwrapped(QVariant value);

// A member's value as it travels: text as a D-Bus string, a single as a
// D-Bus double holding exactly the single's value. A single member that
// answers no number is TypeMismatch.
QVariant ToWire(const MemberDescription& member, const QVariant& value);

// What an error message calls the type of `value`: "D-Bus type 'ay'", "an
// empty value".
QString DescribeType(const QVariant& value);

}  // namespace pelorin::automation::host
