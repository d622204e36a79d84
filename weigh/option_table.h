#pragma once

// A command's options as rows of one table: each row names its option, its
// argument and its line of help, and says what it does; the parser and the
// help are made from the rows, so that a new option is one new row.

#include <QString>

#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

namespace pelorin::weigh {

// A wrong option or value: the status a command answers for it, as other
// command-line tools do.
inline constexpr int kUsageError = 2;

template <typename Options>
struct OptionRow {
  const char* name;      // "--mass"
  const char* argument;  // "KIND" for an option with a value; none for a flag
  const char* help;      // one line of --help
  // What the option does to `options`, given its value (none for a flag);
  // false once it has complained of a wrong value.
  bool (*apply)(Options& options, const char* value);
};

// Reads argv[first] on against `rows`, each with a `name` and an
// `argument` (none for a flag): `use(row, value)` applies one, and is false
// once it has complained of a wrong value. Options may stand anywhere among
// the other arguments, as "--name VALUE" or "--name=VALUE"; "--" ends
// them, and every other argument (one that begins with a single "-" too: a
// minus is a character a formula may hold, and -3 a wrong m/z) is an
// operand. False, with a `complain`t, for an unknown option, a missing
// value or a wrong one: a usage error.
template <typename Row, typename Complain, typename Use>
bool ParseRows(std::span<const Row> rows, int first, int argc, char** argv, std::vector<const char*>& operands,
               Complain complain, Use use) {
  bool optionsEnded = false;
  for (int i = first; i < argc; ++i) {
    const char* arg = argv[i];
    if (optionsEnded || std::strncmp(arg, "--", 2) != 0) {
      operands.push_back(arg);
      continue;
    }
    if (arg[2] == '\0') {
      optionsEnded = true;
      continue;
    }
    const char* const equals = std::strchr(arg, '=');
    const std::size_t nameSize = equals ? std::size_t(equals - arg) : std::strlen(arg);
    const Row* row = nullptr;
    for (const Row& candidate : rows)
      if (std::strlen(candidate.name) == nameSize && std::strncmp(arg, candidate.name, nameSize) == 0) row = &candidate;
    const QString name = QString::fromLocal8Bit(arg, qsizetype(nameSize));
    if (!row) {
      complain(QStringLiteral("unknown option '%1'; see chemical --help").arg(QString::fromLocal8Bit(arg)));
      return false;
    }
    const char* value = nullptr;
    if (!row->argument) {
      if (equals) {
        complain(QStringLiteral("%1 takes no value").arg(name));
        return false;
      }
    } else if (equals) {
      value = equals + 1;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      QString missing = QStringLiteral("%1 needs %2").arg(name, QString::fromLatin1(row->argument));
      if constexpr (requires { row->help; })
        if (row->help) missing += QStringLiteral(": ") + QString::fromUtf8(row->help);
      complain(missing);
      return false;
    }
    if (!use(*row, value)) return false;
  }
  return true;
}

// ParseRows over OptionRow's: each row's apply on `options`.
template <typename Options>
bool ParseOptionRows(std::span<const OptionRow<Options>> rows, int first, int argc, char** argv,
                     Options& options, std::vector<const char*>& operands, void (*complain)(const QString&)) {
  return ParseRows(rows, first, argc, argv, operands, complain,
                   [&](const OptionRow<Options>& row, const char* value) { return row.apply(options, value); });
}

// The rows as --help lists them: each option on its own line with its
// argument, its help beside it; any rows with a name, an argument and a help.
template <typename Row>
QString RowsHelp(std::span<const Row> rows, const char* indent) {
  QString text;
  for (const Row& row : rows) {
    QString left = QString::fromLatin1(row.name);
    if (row.argument) left += u' ' + QString::fromLatin1(row.argument);
    text += QString::fromLatin1(indent) + left.leftJustified(22) + u' ' + QString::fromUtf8(row.help) + u'\n';
  }
  return text;
}

template <typename Options>
QString OptionRowsHelp(std::span<const OptionRow<Options>> rows, const char* indent) {
  return RowsHelp(rows, indent);
}

}  // namespace pelorin::weigh
