#pragma once

// A method's answer on the wire. Internal to the host.

#include "platform/automation/class_description.h"

#include <QMetaType>
#include <QVariant>

#include <vector>

namespace pelorin::automation::wire {

// Rows checked against their method, ready to be written: an array of
// structures of the fields, one per row.
struct MethodRows {
  QString signature;  // "a(sdd)"
  std::vector<FieldType> fields;
  std::vector<QVariantList> rows;
};

// The D-Bus value of an answer of `method`: its rows as MethodRows in a
// QVariant. A row whose fields do not match the method's raises TypeMismatch
// naming the method.
QVariant MethodAnswer(const MethodDescription& method, const std::vector<QVariantList>& rows);

}  // namespace pelorin::automation::wire

Q_DECLARE_METATYPE(pelorin::automation::wire::MethodRows)
