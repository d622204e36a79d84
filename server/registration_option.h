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

// Which of the two the command line asks for, anywhere on it.
struct RegistrationAsked {
  bool registering = false;
  bool unregistering = false;
  bool any() const { return registering || unregistering; }
};
inline RegistrationAsked AskedRegistration(int argc, char* argv[]) {
  RegistrationAsked asked;
  for (int i = 1; i < argc; ++i) {
    asked.registering = asked.registering || std::strcmp(argv[i], "--register") == 0;
    asked.unregistering = asked.unregistering || std::strcmp(argv[i], "--unregister") == 0;
  }
  return asked;
}

}  // namespace pelorin
