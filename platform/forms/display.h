#pragma once

namespace pelorin::forms {

// Whether the toolkit has somewhere to show windows: an X display, a
// Wayland display, or a platform chosen explicitly (QT_QPA_PLATFORM, such
// as offscreen). Without one the toolkit would abort with a message of its
// own; the programs say plainly what is missing instead.
bool HasDisplay();

// Prints, for `program`, that there is no display and how to run it under a
// virtual X server.
void ReportNoDisplay(const char* program);

}  // namespace pelorin::forms
