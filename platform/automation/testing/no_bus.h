#pragma once

#include <QTemporaryDir>

namespace pelorin::automation::testing {

// While it lives, this process and its children are pointed at a session
// bus address where no bus listens: a socket path in a folder of its own
// (under the test's own temporary folder), and any bus that started us is
// forgotten. Make it before the QApplication.
class NoBus {
 public:
  NoBus();
  // False when no folder could be made; the environment is then untouched.
  bool IsValid() const { return folder_.isValid(); }

 private:
  QTemporaryDir folder_;
};

}  // namespace pelorin::automation::testing
