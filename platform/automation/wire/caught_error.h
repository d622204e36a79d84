#pragma once

// Exceptions turned into our Error, in one place for both sides of the
// automation.

#include "platform/core/error.h"

#include <functional>
#include <optional>

namespace pelorin::automation::wire {

// Runs `step` and answers what it raised as an Error, or nothing when it
// returned: an Error as it is, any other std::exception as an Automation
// error with its text, anything else as an Automation error saying
// `unknownFailure`. No exception leaves it, so callers that must not throw
// (a deleter, a bus handler, the event loop) can use it.
std::optional<Error> CaughtError(const std::function<void()>& step,
                                 const QString& unknownFailure = QStringLiteral("Unknown failure"));

}  // namespace pelorin::automation::wire
