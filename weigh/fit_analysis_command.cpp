#include "weigh/finder_commands.h"

#include "calc/weighing.h"
#include "elements/database_path.h"
#include "platform/data/data_control.h"
#include "weigh/field_rows.h"
#include "weigh/finder_options.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pelorin {

namespace {

constexpr char kCommand[] = "chemical --fit-analysis";

struct Request {
  QString found;
  std::optional<QString> formula;
  std::optional<QString> solvents;
  std::optional<QString> ranges;
  std::optional<QString> table;
  std::size_t top = 10;
  bool rules = true;
  weigh::Format format = weigh::Format::Tsv;
};

// To 2 places, a difference that rounds to 0 written 0.00, never -0.00.
QString Percent(double value) { return QString::number(std::round(value * 100) / 100 + 0.0, 'f', 2); }

// A fit as named fields, for the formats that name them: each element's
// symbol, calculated percentage and difference in one field,
// "C:69.55:-0.06 H:6.13:0.08".
std::vector<weigh::NamedField> FitFields(const AnalysisFit* fit, std::span<const FoundPercent> found) {
  QString elements;
  if (fit)
    for (std::size_t i = 0; i < found.size(); ++i)
      elements += (i ? QStringLiteral(" ") : QString()) + found[i].symbol + u':' + Percent(fit->calculated[i]) + u':' +
                  Percent(fit->differences[i]);
  return {{"formula", fit ? fit->formula : QString()},
          {"largest", fit ? Percent(fit->largest) : QString(), true},
          {"sum_of_squares", fit ? QString::number(fit->sumOfSquares, 'f', 4) : QString(), true},
          {"accepted", fit ? (fit->accepted ? QStringLiteral("yes") : QStringLiteral("no")) : QString()},
          {"elements", elements},
          {"analysis", fit ? AnalysisLine(*fit, found) : QString()}};
}

QString FitLine(const AnalysisFit& fit, std::span<const FoundPercent> found, weigh::Format format) {
  if (format != weigh::Format::Tsv) return QString::fromStdString(weigh::FieldsLine(format, FitFields(&fit, found)));
  QString line = QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(fit.formula, Percent(fit.largest), QString::number(fit.sumOfSquares, 'f', 4),
                          fit.accepted ? QStringLiteral("yes") : QStringLiteral("no"));
  for (std::size_t i = 0; i < found.size(); ++i)
    line += QStringLiteral("\t%1\t%2\t%3").arg(found[i].symbol, Percent(fit.calculated[i]), Percent(fit.differences[i]));
  return line + u'\t' + AnalysisLine(fit, found) + u'\n';
}

int Fit(const Request& request, const ElementTable& table) {
  const AtomicWeightOf weightOf = WeightsOf(table);
  const std::vector<FoundPercent> found = ParseFoundPercentages(request.found, weightOf);
  std::vector<AnalysisFit> fits;
  bool stopped = false;
  if (request.formula) {
    fits = FitAnalysis(found, ReadAnalysisFormula(*request.formula, table, QStringLiteral("formula")),
                       ReadSolvents(request.solvents.value_or(QString()), table));
  } else {
    AnalysisSearch search = SearchAnalysis(found, ParseElementRanges(request.ranges.value_or(DefaultElementRanges())),
                                           weightOf, request.rules);
    fits = std::move(search.fits);
    stopped = search.stopped;
  }
  QString out;
  const std::size_t shown = request.top == 0 ? fits.size() : std::min(request.top, fits.size());
  if (request.format == weigh::Format::Csv) out += QString::fromStdString(weigh::CsvHeader(FitFields(nullptr, found)));
  for (std::size_t i = 0; i < shown; ++i) out += FitLine(fits[i], found, request.format);
  const QByteArray bytes = out.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
  if (stopped)
    weigh::Complain(kCommand, QStringLiteral("the search stopped at its bounds with the fits found so far; "
                                             "narrow the ranges to see all"));
  if (fits.empty()) weigh::Complain(kCommand, QStringLiteral("no formula within the ranges fits within 0.4"));
  return stopped || fits.empty() ? 1 : 0;
}

}  // namespace

bool IsFitAnalysisCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--fit-analysis") == 0; }

int RunFitAnalysisCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Request request;
  const weigh::FinderOption options[] = {
      {"--formula", "F", [&](const QString& v) { request.formula = v; }},
      {"--solvents", "LIST", [&](const QString& v) { request.solvents = v; }},
      {"--elements", "RANGES", [&](const QString& v) { request.ranges = v; }},
      {"--table", "FILE", [&](const QString& v) { request.table = v; }},
      {"--top", "N", [&](const QString& v) { request.top = std::size_t(weigh::CountOption(v, "--top")); }},
      {"--no-rules", nullptr, [&](const QString&) { request.rules = false; }},
      {"--format", "FORMAT", [&](const QString& v) { request.format = weigh::FormatOption(v); }},
  };
  const std::optional<std::vector<QString>> rest = weigh::ReadOptions(kCommand, argc, argv, options);
  if (!rest) return weigh::kUsageError;
  if (rest->size() != 1) {
    weigh::Complain(kCommand, QStringLiteral("give the found percentages as one argument, as 'C 69.49 H 6.21 N 8.09'"));
    return weigh::kUsageError;
  }
  request.found = rest->front();

  const QString path = request.table.value_or(RememberedDataBaseFileName(QCoreApplication::applicationFilePath()));
  if (!FileExists(path)) {
    weigh::Complain(kCommand, QStringLiteral("the element table '%1' is no file; name one with --table").arg(path));
    return 1;
  }
  try {
    DataControl view;
    view.DatabaseName = path;
    view.RecordSource = QStringLiteral("ATOMS");
    view.Refresh();
    const ElementTable table([&view]() -> DataControl& { return view; });
    return Fit(request, table);
  } catch (const std::exception& error) {
    weigh::Complain(kCommand, QString::fromUtf8(error.what()));
    return 1;
  }
}

QString FinderUsage() {
  return QStringLiteral(
      "  --find-formula [--adduct ION] [--ppm N] [--elements RANGES] [--top N]\n"
      "                 [--no-rules] [--calcd] [--format FORMAT] [MZ...]\n"
      "      The formulas M whose ion ION ([M+H]+ by default; any of --weigh's, as\n"
      "      [2M+Na]+) lies within N ppm (5) of each MZ, or of each line of standard\n"
      "      input (the m/z, then measured peaks as tab-separated mz:intensity),\n"
      "      with each element within RANGES (C0-80 H0-160 N0-15 O0-25 P0-4 S0-4)\n"
      "      and, unless --no-rules, whole rings and double bonds and the Seven\n"
      "      Golden Rules' element ratios. One line per\n"
      "      candidate, the best N (10; 0 for all) first: the m/z, the rank, M, its\n"
      "      m/z, the error in ppm, rings and double bonds, and the score of its fit\n"
      "      to the peaks; --calcd adds the journal's line. --format as --weigh's:\n"
      "      csv and json name the fields mz, rank, formula, candidate_mz, ppm,\n"
      "      rdbe, score and calcd.\n"
      "  --fit-analysis 'C 69.49 H 6.21 N 8.09' [--formula F] [--solvents LIST]\n"
      "                 [--elements RANGES] [--top N] [--no-rules] [--table FILE]\n"
      "                 [--format FORMAT]\n"
      "      The fits of an elemental analysis, best first: F alone and with each\n"
      "      solvent of LIST (formulas or names, comma-separated; water, CH2Cl2,\n"
      "      CHCl3, EtOAc, MeOH, Et2O, hexane, DMF, DMSO, toluene by default) in\n"
      "      steps of 0.25 up to 2, or without F the formulas within RANGES that fit.\n"
      "      One line per fit: the formula, the largest difference, the sum of\n"
      "      squares, yes or no within 0.4, each element's calculated percentage and\n"
      "      difference, and the journal's line; with --format csv or json the fields\n"
      "      formula, largest, sum_of_squares, accepted, elements (C:69.55:-0.06 ...)\n"
      "      and analysis.\n");
}

}  // namespace pelorin
