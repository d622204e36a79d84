#include "platform/automation/testing/no_bus.h"

#include <QByteArray>

namespace pelorin::automation::testing {

NoBus::NoBus() {
  if (!folder_.isValid()) return;
  qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_.path() + "/no-bus").toUtf8());
  qunsetenv("DBUS_STARTER_ADDRESS");
  qunsetenv("DBUS_STARTER_BUS_TYPE");
}

}  // namespace pelorin::automation::testing
