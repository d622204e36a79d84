#include "platform/automation/host/dispatch.h"

#include "platform/core/error.h"

namespace pelorin::automation {

std::vector<QVariantList> Dispatch::CallMethod(const MethodDescription& method) {
  throw Error(ErrorCode::UnknownMember, QStringLiteral("The object has no method %1").arg(method.name));
}

}  // namespace pelorin::automation
