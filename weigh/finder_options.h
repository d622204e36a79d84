#pragma once

// The options of the finder's two commands: read from one table each.

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pelorin::weigh {

// A wrong option or value: the status a command answers for it.
inline constexpr int kUsageError = 2;

// One option: its name, whether it takes a value, and what the value (or
// the flag) does; the work raises calc's Error for a wrong value, whose
// message is the complaint.
struct FinderOption {
  const char* name;
  bool takesValue;
  std::function<void(const QString& value)> apply;
};

// "`command`: `message`" on stderr.
void Complain(const char* command, const QString& message);

// The arguments behind argv[1]: the options anywhere among them up to
// "--", and the other arguments, which come back in order. None, with a
// complaint, for a wrong option or value.
std::optional<std::vector<QString>> ReadOptions(const char* command, int argc, char** argv,
                                                std::span<const FinderOption> options);

// A number of the C locale, the whole text of it; BadQuery naming `what`.
double NumberOption(const QString& text, const char* what);
// A count of 0 or more.
int CountOption(const QString& text, const char* what);

}  // namespace pelorin::weigh
