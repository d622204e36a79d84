#pragma once

#include <cstring>
#include <optional>

namespace pelorin {

// `chemical --register` writes the user's service file, with which the
// session bus starts this executable for a client, and `chemical
// --unregister` removes it when it names this executable. Either ends the
// run: answers its exit status (0 when done, 1 with the reason on stderr).
// Answers nothing when the command line asks for neither. Needs no display
// and no bus.
std::optional<int> RunRegistrationOption(int argc, char* argv[]);

// Whether the command line asks for either, anywhere on it.
inline bool HasRegistrationOption(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--register") == 0 || std::strcmp(argv[i], "--unregister") == 0) return true;
  return false;
}

}  // namespace pelorin
