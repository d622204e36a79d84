#pragma once

#include <QString>

namespace pelorin::automation::testing {

// Points this process and its children at a session bus address where no
// bus listens, a socket path in `folder` (a folder of the test's own), and
// forgets any bus that started it.
void PointAtNoBus(const QString& folder);

}  // namespace pelorin::automation::testing
