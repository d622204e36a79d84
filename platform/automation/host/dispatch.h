#pragma once

#include "platform/automation/host/class_description.h"

#include <QVariant>

#include <vector>

namespace pelorin::automation {

// One object of a server's class, reached by member. The host resolves names
// to members, checks access and converts the argument before it calls here,
// so an implementation sees only members of its own class, a put only of a
// writable member, and a value of the member's declared type.
//
// Objects are reference counted with std::shared_ptr: ServerHost::CreateObject
// makes them, and the last reference to go runs FinalRelease in the server's
// thread, whether that reference was a client's or the server's own.
class Dispatch {
 public:
  virtual ~Dispatch() = default;

  // A text member answers a QString, a single member a float.
  virtual QVariant GetProperty(const MemberDescription& member) = 0;
  // `value` is a QString for a text member and a float for a single member.
  virtual void PutProperty(const MemberDescription& member, const QVariant& value) = 0;

  // A method of one of the class's method interfaces: one row per
  // structure of the answer, each with the method's fields in order (a
  // QString for text, a double, an int); a method that answers a value
  // answers one row of its one field. The host checks the row shape.
  virtual std::vector<QVariantList> CallMethod(const MethodDescription& method);

  // The class's final-release step, run once when the last reference goes.
  virtual void FinalRelease() {}
};

}  // namespace pelorin::automation
