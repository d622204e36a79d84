#pragma once

// A method's answer on the wire. Internal to the host.

#include "platform/automation/host/class_description.h"

#include <QVariant>

#include <vector>

namespace pelorin::automation::host {

// The D-Bus value of an answer of `method`: its rows, checked, as
// StructureRows (values.h) in a QVariant, or for a method that answers a
// value the one field of its one row. A row whose fields do not match the
// method's raises TypeMismatch naming the method.
QVariant MethodAnswer(const MethodDescription& method, const std::vector<QVariantList>& rows);

}  // namespace pelorin::automation::host
