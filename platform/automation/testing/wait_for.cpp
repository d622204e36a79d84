#include "platform/automation/testing/wait_for.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace pelorin::automation::testing {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace pelorin::automation::testing
