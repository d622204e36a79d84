#include "platform/automation/wire/caught_error.h"

namespace pelorin::automation::wire {

std::optional<Error> CaughtError(const std::function<void()>& step, const QString& unknownFailure) {
  try {
    step();
  } catch (const Error& e) {
    return e;
  } catch (const std::exception& e) {
    return Error(ErrorCode::Automation, QString::fromUtf8(e.what()));
  } catch (...) {
    return Error(ErrorCode::Automation, unknownFailure);
  }
  return std::nullopt;
}

}  // namespace pelorin::automation::wire
