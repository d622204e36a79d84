#include "weigh/weigh_options.h"

#include "elements/database_path.h"
#include "platform/core/error.h"
#include "weigh/option_table.h"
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

using Row = OptionRow<Options>;

// chemical --weigh's options, in the order --help lists them.
const Row kOptions[] = {
    {"--table", "FILE", "the element table (default: the window's)",
     [](Options& o, const char* value) {
       o.table = QString::fromLocal8Bit(value);
       return true;
     }},
    {"--format", "FORMAT", "tsv (default), csv or json (JSON Lines)",
     [](Options& o, const char* value) {
       const std::optional<Format> format = FormatNamed(value);
       if (!format) Complain(QStringLiteral("--format is tsv, csv or json, not '%1'").arg(QString::fromLocal8Bit(value)));
       else o.format = *format;
       return format.has_value();
     }},
    {"--uncertainty", nullptr, "add the weight's standard uncertainty",
     [](Options& o, const char*) { return o.uncertainty = true; }},
    {"--counted", nullptr, "add the formula as counted, in Hill order",
     [](Options& o, const char*) { return o.counted = true; }},
    {"--composition", nullptr, "add each element's symbol, amount and mass %",
     [](Options& o, const char*) { return o.composition = true; }},
    {"--strict", nullptr, "fail a line with skipped characters or a hint",
     [](Options& o, const char*) { return o.strict = true; }},
    {"--mass", "KIND", "average (default), monoisotopic or nominal",
     [](Options& o, const char* value) {
       const QString name = QString::fromLocal8Bit(value);
       o.mass = MassKindNamed(name);
       if (!o.mass) Complain(QStringLiteral("--mass is average, monoisotopic or nominal, not '%1'").arg(name));
       return o.mass.has_value();
     }},
    {"--adduct", "ION", "the m/z of an ion instead, such as [M+H]+",
     [](Options& o, const char* value) {
       o.ion = QString::fromLocal8Bit(value);
       return Complaining([&] { FindAdduct(o.ion); });
     }},
    {"--pattern", nullptr, "add the isotope pattern, a peak per nominal mass",
     [](Options& o, const char*) { return o.pattern = true; }},
    {"--cutoff", "PERCENT", "the pattern's least peak, % of the largest (0.1)",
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
    {"--help", nullptr, "print this summary and exit", [](Options& o, const char*) { return o.help = true; }},
};

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  if (!ParseOptionRows<Options>(kOptions, 2, argc, argv, options, options.formulas, Complain)) return std::nullopt;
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
             "  --weigh [OPTION]... [FORMULA]...\n"
             "      Weigh each FORMULA, or each line of standard input when none is given,\n"
             "      and write one line per formula: the formula, a tab, and its weight\n"
             "      (exit status 0 when all were weighed, 1 otherwise, 2 for a usage\n"
             "      error). Options may stand anywhere; -- ends them. See chemical(1).\n") +
         weigh::OptionRowsHelp<weigh::Options>(weigh::kOptions, "      ") +
         QStringLiteral(
             "\n"
             "  Examples:\n"
             "    $ chemical --weigh --counted 'CuSO4･5H2O' '[Co(NH3)6]Cl3'\n"
             "    CuSO4･5H2O\t249.677\tCuH10O9S\n"
             "    [Co(NH3)6]Cl3\t267.469194\tCl3CoH18N6\n"
             "    $ chemical --weigh --strict 'CuSO4.5H2O' 2>/dev/null; echo $?\n"
             "    CuSO4.5H2O\t\n"
             "    1\n"
             "    $ chemical --weigh C6H12O6 --format json --mass monoisotopic --adduct '[M+H]+'\n"
             "    {\"formula\":\"C6H12O6\",\"weight\":180.156,\"mz\":181.070664550325}\n");
}

}  // namespace pelorin
