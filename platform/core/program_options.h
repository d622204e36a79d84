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
  };
  // The program's other options, listed in --help; they are parsed by the
  // program itself, not here.
  QList<Option> options;
  // Printed after the option list: usage that a line per option cannot give.
  QString epilogue;
};

// Answers `--help` (-h) and `--version` (-v) before the program sets up its
// toolkit, so that both work without a display or a bus: prints to stdout and
// returns the exit status 0. Returns nothing when neither is asked for; every
// other argument, known or not, is left to the program (a single dash starts a
// word, so the toolkit's own "-reverse" is no "-v").
std::optional<int> AnswerProgramOptions(int argc, char* argv[], const ProgramAbout& about);

}  // namespace pelorin
