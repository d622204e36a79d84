#pragma once

#include <optional>

namespace pelorin {

// `chemical --register` writes the user's service file, with which the
// session bus starts this executable for a client, and `chemical
// --unregister` removes it when it names this executable. Either ends the
// run: answers its exit status (0 when done, 1 with the reason on stderr).
// Answers nothing when the command line asks for neither. Needs no display
// and no bus.
std::optional<int> RunRegistrationOption(int argc, char* argv[]);

}  // namespace pelorin
