#pragma once

#include <optional>

namespace pelorin {

// chemical's --help and --version, answered before any window or bus is set
// up: the exit status when one was asked for, nothing otherwise.
std::optional<int> AnswerChemicalOptions(int argc, char* argv[]);

}  // namespace pelorin
