#pragma once

// The client's one connection to the session bus, defined in client.cpp
// beside the objects it exports. Internal to the automation libraries and
// their fixtures: it carries libdbus types.

#include "platform/automation/wire/bus_connection.h"
#include "platform/automation/wire/bus_message.h"

namespace pelorin::automation::client {

// Opened by the first call that needs the bus, on the application's thread,
// and closed with the application. Calls reaching it are served by the
// objects the client exports. Throws Automation when there is no bus.
wire::BusConnection& ClientConnection();

// A call of ours, waited for while the server's calls to our exported
// objects are served; an error answer throws it as Error.
wire::Message CallAndWait(const wire::Message& call);

}  // namespace pelorin::automation::client
