#include "platform/automation/testing/peer_message.h"

#include "platform/automation/host/class_description.h"
#include "platform/automation/host/coercion.h"
#include "platform/automation/wire/bus_message.h"
#include "platform/core/error.h"

#include <dbus/dbus.h>

namespace pelorin::automation::testing {

bool ReadAsAPeerSentIt(const uint8_t* data, size_t size) {
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* raw = dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
  dbus_error_free(&error);
  if (!raw) return false;
  const wire::Message message = wire::Message::Adopt(raw);
  (void)(message.Sender() + message.Path() + message.Interface() + message.Member() + message.Signature() +
         message.ErrorName() + message.ErrorText());
  (void)message.FirstArgumentRows();
  static const MemberDescription text{QStringLiteral("Formula"), MemberAccess::ReadWrite, MemberType::Text, 1};
  static const MemberDescription single{QStringLiteral("Weight"), MemberAccess::ReadOnly, MemberType::Single, 2};
  QVariantList writable;
  for (const QVariant& argument : message.Arguments()) {
    (void)host::DescribeType(argument);
    for (const MemberDescription* member : {&text, &single}) {
      try {
        (void)host::ToMemberType(*member, argument);
      } catch (const Error&) {
      }
    }
    try {
      (void)wire::SignatureOf(argument);
      writable << argument;
    } catch (const Error&) {
      // A value the host never sends (a structure it read only by name).
    }
  }
  (void)wire::Message::MethodCall(QStringLiteral("org.example.Peer"), QStringLiteral("/fuzz"),
                                  QStringLiteral("org.example.Fuzz"), QStringLiteral("Echo"), writable);
  return true;
}

}  // namespace pelorin::automation::testing
