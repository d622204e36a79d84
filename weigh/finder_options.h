#pragma once

// The options of the finder's two commands: read from one table each.

#include "weigh/option_table.h"
#include "weigh/record_writer.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pelorin::weigh {

// One option of a command that is not the weigher's (the finder's, the
// bench's): its name, its value's name (none for a flag), and what the
// value (or the flag) does; the work raises calc's Error for a wrong value,
// whose message is the complaint. Its line of --help, where it has one,
// also follows a missing value's complaint.
struct FinderOption {
  const char* name;
  const char* argument;
  std::function<void(const QString& value)> apply;
  const char* help = nullptr;
};

// "`command`: `message`" on stderr.
void Complain(const char* command, const QString& message);

// The arguments behind argv[1], read as ParseRows reads them: the other
// arguments come back in order. None, with a complaint, for a wrong option
// or value.
std::optional<std::vector<QString>> ReadOptions(const char* command, int argc, char** argv,
                                                std::span<const FinderOption> options);

// A number of the C locale, the whole text of it; BadQuery naming `what`.
double NumberOption(const QString& text, const char* what);
// A count of 0 or more.
int CountOption(const QString& text, const char* what);
// --format's value: tsv, csv or json.
Format FormatOption(const QString& text);

}  // namespace pelorin::weigh
