#include "weigh/weigh_options.h"

#include "platform/core/error.h"
#include "weigh/option_table.h"
#include "weigh/weigh_command.h"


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

// The number `value`, all of it read into `number`; where it is none, says
// that `name` is `meaning`.
bool ReadNumber(const char* value, double& number, const char* name, const char* meaning) {
  const char* end = value + std::strlen(value);
  const std::from_chars_result read = std::from_chars(value, end, number);
  if (read.ec == std::errc() && read.ptr == end) return true;
  Complain(QStringLiteral("%1 is %2, not '%3'").arg(QLatin1String(name), QLatin1String(meaning),
                                                     QString::fromLocal8Bit(value)));
  return false;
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
    {"--mass", "KIND", "average (default), monoisotopic, nominal, most-abundant or molar",
     [](Options& o, const char* value) {
       const QString name = QString::fromLocal8Bit(value);
       o.mass = MassKindNamed(name);
       if (!o.mass) Complain(QStringLiteral("--mass is average, monoisotopic, nominal, most-abundant or molar, not '%1'")
                             .arg(name));
       return o.mass.has_value();
     }},
    {"--adduct", "ION", "the m/z of an ion instead, such as [M+H]+",
     [](Options& o, const char* value) {
       o.ion = QString::fromLocal8Bit(value);
       return Complaining([&] { ParseAdduct(o.ion); });
     }},
    {"--pattern", nullptr, "add the isotope pattern, a peak per nominal mass",
     [](Options& o, const char*) { return o.pattern = true; }},
    {"--cutoff", "PERCENT", "the pattern's least peak, % of the largest (0.1)",
     [](Options& o, const char* value) {
       return ReadNumber(value, o.cutoff, "--cutoff", "a percentage of the largest peak") &&
              Complaining([&] { CheckCutOff(o.cutoff, u"--cutoff"); });
     }},
    {"--fine", nullptr, "each isotopologue apart (implies --pattern)",
     [](Options& o, const char*) { return o.pattern = o.fine = true; }},
    {"--resolution", "R", "the centroids at resolving power R (implies --fine)",
     [](Options& o, const char* value) {
       o.pattern = o.fine = true;
       return ReadNumber(value, o.resolvingPower, "--resolution",
                         "a resolving power, m over the peak width at half height") &&
              Complaining([&] { CheckResolvingPower(o.resolvingPower, u"--resolution"); });
     }},
};

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  if (!ParseOptionRows<Options>(kOptions, 2, argc, argv, options, options.formulas, Complain)) return std::nullopt;
  return options;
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
             "    {\"formula\":\"C6H12O6\",\"weight\":180.156,\"mz\":181.070664550325}\n"
             "    $ chemical --weigh --mass molar '[13C]6H12O6' 2>/dev/null\n"
             "    [13C]6H12O6\t186.11012901204\n"
             "    $ chemical --weigh --fine --cutoff 0.2 C6H12O6\n"
             "    C6H12O6\t180.156\t180.063388:100\t181.066743:6.49\t181.067605:0.23\t182.067633:1.23\n"
             "    $ chemical --weigh --resolution 10000 --cutoff 0.2 C6H12O6\n"
             "    C6H12O6\t180.156\t180.063388:100\t181.06683:6.86\t182.068006:1.43\n");
}

}  // namespace pelorin
