#pragma once

#include <functional>

namespace pelorin::automation::testing {

// Serves this thread's events until `done` holds: true then, false once
// `timeoutMs` has passed without it.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 15000);

}  // namespace pelorin::automation::testing
