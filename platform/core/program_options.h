#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pelorin {

// What `--help` and `--version` say about one program.
struct ProgramAbout {
  QString name;         // the command, as in "chemical"
  QString description;  // the first lines of --help
  struct Option {
    QStringList names;  // without dashes: {"embedding"}
    QString description;
    // A command whose arguments are its own: when it comes first, what
    // follows it is the command's to read and check ("--weigh --table F H2O").
    bool ownsTheRest = false;
  };
  // The program's other options, listed in --help; they are acted on by the
  // program itself, not here.
  QList<Option> options;
  // Printed after the option list: usage that a line per option cannot give.
  QString epilogue;
};

// Reads the command line before the program sets up its toolkit, so that it
// answers without a display or a bus:
// - `--help` (-h) and `--version` (-v) print to stdout and return 0;
// - an option that is neither the program's nor the toolkit's ("-reverse",
//   "-style fusion", "-platform xcb" ...), or an argument that is no option,
//   is refused: one line on stderr naming it, one pointing to --help, and
//   the exit status 2, as command-line tools do for a usage error.
// Returns nothing when the program is to go on with its arguments. A single
// dash starts a word, as the toolkit reads its own options, so "-reverse" is
// no "-r -e -v ...".
std::optional<int> AnswerProgramOptions(int argc, char* argv[], const ProgramAbout& about);

}  // namespace pelorin
