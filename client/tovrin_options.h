#pragma once

#include <optional>

namespace pelorin {

// Tovrin's --help and --version, answered before any window is set up: the
// exit status when one was asked for, nothing otherwise.
std::optional<int> AnswerTovrinOptions(int argc, char* argv[]);

}  // namespace pelorin
