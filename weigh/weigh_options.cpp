#include "weigh/weigh_options.h"

#include "elements/database_path.h"
#include "platform/core/error.h"
#include "weigh/weigh_command.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace pelorin {

namespace weigh {

void Complain(const QString& message) {
  std::fprintf(stderr, "%s: %s\n", kCommand, message.toLocal8Bit().constData());
}

namespace {

// What an option's value does to the options; false once it has
// complained of a wrong one.
using Apply = bool (*)(Options& options, const char* value);

// One option: its name, and for one that takes a value what it says when
// the value is missing. A new option is one more row.
struct OptionRow {
  const char* name;
  const char* missing;  // none for a flag
  Apply apply;
  bool joined = false;  // also written --name=VALUE
};

// The calc error a value raises, told as the complaint.
template <typename Work>
bool Complaining(Work work) {
  try {
    work();
    return true;
  } catch (const Error& error) {
    Complain(error.message());
    return false;
  }
}

const OptionRow kOptions[] = {
    {"--composition", nullptr, [](Options& o, const char*) { return o.composition = true; }},
    {"--uncertainty", nullptr, [](Options& o, const char*) { return o.uncertainty = true; }},
    {"--counted", nullptr, [](Options& o, const char*) { return o.counted = true; }},
    {"--strict", nullptr, [](Options& o, const char*) { return o.strict = true; }},
    {"--pattern", nullptr, [](Options& o, const char*) { return o.pattern = true; }},
    {"--mass", "--mass needs average, monoisotopic, nominal, most-abundant or molar",
     [](Options& o, const char* value) {
       const QString name = QString::fromLocal8Bit(value);
       const std::optional<MassKind> kind = MassKindNamed(name);
       if (!kind) Complain(QStringLiteral("--mass is average, monoisotopic, nominal, most-abundant or molar, not '%1'").arg(name));
       else o.mass = *kind;
       return kind.has_value();
     }},
    {"--adduct", "--adduct needs an ion, such as [M+H]+",
     [](Options& o, const char* value) {
       o.ion = QString::fromLocal8Bit(value);
       return Complaining([&] { ParseAdduct(o.ion); });
     }},
    {"--cutoff", "--cutoff needs a percentage of the largest peak, such as 0.1",
     [](Options& o, const char* value) {
       const char* end = value + std::strlen(value);
       const std::from_chars_result read = std::from_chars(value, end, o.cutoff);
       if (read.ec != std::errc() || read.ptr != end) {
         Complain(QStringLiteral("--cutoff is a percentage of the largest peak, not '%1'")
                      .arg(QString::fromLocal8Bit(value)));
         return false;
       }
       return Complaining([&] { CheckCutOff(o.cutoff, u"--cutoff"); });
     }},
    {"--table", "--table needs a file",
     [](Options& o, const char* value) {
       o.table = QString::fromLocal8Bit(value);
       return true;
     },
     true},
};

}  // namespace

// Options come first; "--" ends them, and so does the first formula. A
// formula may begin with one "-" (a minus is skipped like any other
// character), never with two.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  int i = 2;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (std::strncmp(arg, "--", 2) != 0) break;
    const char* const equals = std::strchr(arg, '=');
    const OptionRow* row = nullptr;
    for (const OptionRow& option : kOptions)
      if (std::strcmp(arg, option.name) == 0 ||
          (option.joined && equals && std::strncmp(arg, option.name, std::size_t(equals - arg)) == 0 &&
           option.name[equals - arg] == '\0'))
        row = &option;
    if (!row) {
      Complain(QStringLiteral("unknown option '%1'; see chemical --help").arg(QString::fromLocal8Bit(arg)));
      return std::nullopt;
    }
    const char* value = nullptr;
    if (row->joined && std::strcmp(arg, row->name) != 0) {
      value = equals + 1;  // --table=FILE
    } else if (row->missing) {
      if (i + 1 >= argc) {
        Complain(QString::fromLatin1(row->missing));
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (!row->apply(options, value)) return std::nullopt;
  }
  for (; i < argc; ++i) options.formulas.push_back(argv[i]);
  return options;
}

std::optional<QString> TablePath(const Options& options) {
  const QString path =
      options.table ? *options.table : RememberedDataBaseFileName(QCoreApplication::applicationFilePath());
  if (FileExists(path)) return path;
  Complain(options.table ? QStringLiteral("the element table '%1' is no file").arg(path)
                         : QStringLiteral("the element table '%1' is no file; choose one in the window, or "
                                          "name one with --table")
                               .arg(path));
  return std::nullopt;
}

}  // namespace weigh

QString WeighUsage() {
  return QStringLiteral(
      "  --weigh [--table FILE] [--uncertainty] [--counted] [--composition] [--strict]\n"
      "          [--mass KIND] [--adduct ION] [--pattern [--cutoff PERCENT]] [FORMULA...]\n"
      "      Weigh each FORMULA, or each line of standard input when none is given,\n"
      "      and write one line per formula: the formula, a tab, and its weight.\n"
      "      --uncertainty adds the weight's standard uncertainty from the standard\n"
      "      atomic weights; where they do not give it (an element without one, or a\n"
      "      table weight other than the shipped one) the column is empty and the\n"
      "      reason goes to stderr. --counted adds the formula as counted, in Hill\n"
      "      order; --composition symbol, amount and mass percent of each element;\n"
      "      all as further tab-separated columns, in that order. --mass average\n"
      "      (the default), monoisotopic, nominal, most-abundant (isotopologue) or\n"
      "      molar (labelled atoms at their nuclides' masses) chooses the mass; all\n"
      "      but the average read labels ([13C]6H12O6, D2O) and a charge at the end\n"
      "      (NH4+, SO4^2-), a charged formula's mass its ion's. --adduct gives the\n"
      "      m/z of an ion instead, [nM+formula-formula]z+ as in [M+H]+, [2M+Na]+,\n"
      "      [M-H2O+H]+, [M-2H]2-. --pattern adds the isotope pattern's peaks of\n"
      "      at least 0.1 % of the largest (--cutoff PERCENT, from 0 to 100) as\n"
      "      columns mass:intensity (the largest 100), last. The element table is\n"
      "      the one the window uses (never asked for: a missing file is an error)\n"
      "      or FILE. A formula that cannot be\n"
      "      weighed gets an empty weight and its reason on stderr with its line\n"
      "      number; so does one with no exact mass (an element the isotope table\n"
      "      lacks), and one with no pattern (decimal amounts) gets no pattern\n"
      "      columns; one with skipped characters or read otherwise than other\n"
      "      tools mean it gets the position and the reason, while its weight is\n"
      "      given unless --strict. Exit status 0 when every formula was weighed in\n"
      "      full (with its uncertainty, when asked for), 1 otherwise. Needs no\n"
      "      display and no session bus.\n"
      "\n"
      "  Examples:\n"
      "    $ chemical --weigh --counted 'CuSO4･5H2O' '[Co(NH3)6]Cl3'\n"
      "    CuSO4･5H2O\t249.677\tCuH10O9S\n"
      "    [Co(NH3)6]Cl3\t267.469194\tCl3CoH18N6\n"
      "    $ chemical --weigh --strict 'CuSO4.5H2O' 2>/dev/null; echo $?\n"
      "    CuSO4.5H2O\t\n"
      "    1\n"
      "    $ chemical --weigh --mass monoisotopic --adduct '[M+H]+' C6H12O6\n"
      "    C6H12O6\t181.070664550325\n");
}

}  // namespace pelorin
