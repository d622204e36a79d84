#include "platform/forms/display.h"

#include <cstdio>
#include <cstdlib>

namespace pelorin::forms {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

void ReportNoDisplay(const char* program) {
  std::fprintf(stderr,
               "%s: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set).\nRun it inside a desktop session, or under a virtual X server with a\n"
               "session bus of its own, so that the server and its clients find each other:\n\n"
               "    dbus-run-session -- xvfb-run -a -s \"-screen 0 1280x800x24\" %s\n",
               program, program);
}

}  // namespace pelorin::forms
