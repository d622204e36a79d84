#include "platform/automation/testing/client_calls.h"

#include "platform/automation/client/client_connection.h"

namespace pelorin::automation::testing {

QVariantList CallBlocking(const QString& service, const QString& path, const QString& interface,
                          const QString& member, int timeoutMs) {
  const wire::Message reply =
      client::ClientConnection().Call(wire::Message::MethodCall(service, path, interface, member), timeoutMs);
  if (!reply.IsReturn()) throw wire::ErrorFromReply(reply);
  return reply.Arguments();
}

QVariantList CallAsTheClientWaits(const QString& service, const QString& path, const QString& interface,
                                  const QString& member) {
  return client::CallAndWait(wire::Message::MethodCall(service, path, interface, member)).Arguments();
}

}  // namespace pelorin::automation::testing
