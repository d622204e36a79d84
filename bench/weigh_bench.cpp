// chemical --weigh over generated formulas against the same formulas
// weighed in this process: lines a second of both, their ratio in each
// round (min/median/max over the rounds, which take turns), whether the
// weights the command wrote are the ones weighed here, and the peak
// resident memory of the command, for a hundred thousand and for a million
// lines, so that a memory that grows with the input shows.
//   build/bin/weigh_bench [--composition] [--uncertainty] [--rounds N] [LINES...]
// With --figures, each figure's command against the plain command instead,
// over LINES distinct formulas (a million unless given), the runs by turns:
// lines a second of each, the ratio to the plain run of the same round,
// and whether every weight the figure's run wrote is the plain run's.
// With --only FIGURE (again for more), those figures alone beside the
// plain command: --only --pattern.
//   build/bin/weigh_bench --figures [--only FIGURE]... [--rounds N] [LINES]
#include "calc/formula_details.h"
#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "platform/core/number_text.h"
#include "platform/core/xorshift.h"
#include "platform/data/data_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A generated formula: symbols with subscripts, groups and hydrates.
QByteArray GeneratedFormula(pelorin::Xorshift64& next) {
  static const char* const kSymbols[] = {"H", "C", "N", "O", "Na", "Mg", "Al", "Si", "P", "S",
                                         "Cl", "K", "Ca", "Fe", "Co", "Cu", "Zn", "Br", "Ag", "I"};
  QByteArray formula;
  const int items = 1 + int(next() % 6);
  for (int i = 0; i < items; ++i) {
    const bool group = next() % 5 == 0;
    if (group) formula += '(';
    formula += kSymbols[next() % std::size(kSymbols)];
    if (next() % 2) formula += QByteArray::number(qulonglong(2 + next() % 11));
    if (group) formula += ")" + QByteArray::number(qulonglong(2 + next() % 3));
  }
  if (next() % 4 == 0) formula += "･" + QByteArray::number(qulonglong(1 + next() % 9)) + "H2O";
  return formula;
}

// Ordinary formulas and generated ones, and now and then a skipped
// character; with `distinct`, generated ones alone, none twice.
void WriteFormulas(const QString& path, long long lines, bool distinct = false) {
  static const char* const kKnown[] = {"H2O", "CuSO4･5H2O", "[Co(NH3)6]Cl3", "C6H12O6", "Ca3(PO4)2",
                                       "K3[Fe(CN)6]", "NaCl", "CH3COOH", "Mg(OH)2", "CuSO4・5H2O"};
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::exit(2);
  pelorin::Xorshift64 next(42);
  QSet<QByteArray> seen;
  QByteArray block;
  for (long long n = 0; n < lines; ++n) {
    if (distinct) {
      QByteArray formula;
      do formula = GeneratedFormula(next);
      while (seen.contains(formula));
      seen.insert(formula);
      block += formula;
    } else {
      block += n % 3 == 0 ? QByteArray(kKnown[next() % std::size(kKnown)]) : GeneratedFormula(next);
    }
    block += '\n';
    if (block.size() > (1 << 20)) {
      file.write(block);
      block.clear();
    }
  }
  file.write(block);
}

// The weights in this process, as the command weighs each line: a fresh
// QString from the line's UTF-8, and its weight (or its composition too).
struct InProcess {
  double seconds = 0;
  std::vector<double> weights;  // NaN where a line could not be weighed
};

InProcess WeighHere(const std::vector<QByteArray>& lines, const pelorin::ElementTable& table, bool composition) {
  InProcess result;
  result.weights.reserve(lines.size());
  const auto start = std::chrono::steady_clock::now();
  for (const QByteArray& line : lines) {
    QString text = QString::fromUtf8(line);
    try {
      result.weights.push_back(composition ? pelorin::FormulaWeightDetails(text, table).weight
                                           : pelorin::FormulaWeight(text, table));
    } catch (const std::exception&) {
      result.weights.push_back(std::nan(""));
    }
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

// Whether every line the command wrote holds the weight weighed here, in
// the window's number form.
bool SameWeights(const QString& output, const std::vector<double>& weights) {
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return false;
  std::size_t n = 0;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().chopped(1);
    if (n >= weights.size()) return false;
    const QList<QByteArray> columns = line.split('\t');
    const double weight = weights[n++];
    const QByteArray expected =
        std::isnan(weight) ? QByteArray() : pelorin::GeneralNumberText(weight, 15, QLocale::c()).toUtf8();
    if (columns.size() < 2 || columns[1] != expected) return false;
  }
  return n == weights.size();
}

// chemical --weigh over `input` into `output`, in seconds; -1 when it did
// not run through.
double RunCommand(const QString& input, const QString& output, const QStringList& extra) {
  QProcess weigher;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // "." as the decimal point
  weigher.setProcessEnvironment(env);
  weigher.setStandardInputFile(input);
  weigher.setStandardOutputFile(output);
  weigher.setStandardErrorFile(QProcess::nullDevice());
  const auto start = std::chrono::steady_clock::now();
  weigher.start(QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical"),
                QStringList{QStringLiteral("--weigh"), QStringLiteral("--table"),
                            QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb")} +
                    extra);
  if (!weigher.waitForFinished(-1) || weigher.exitStatus() != QProcess::NormalExit) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak RSS of one run of the command, from a small process of its own:
// a child forked from this one, which holds every formula, would count
// this process's pages as its own until it runs the command.
long PeakRss(const QString& input, const QStringList& extra) {
  QProcess measure;
  measure.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peak-rss"), input} + extra);
  if (!measure.waitForFinished(-1)) return -1;
  return measure.readAllStandardOutput().trimmed().toLong();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The second column of each line: the weight, where no --mass or
// --adduct asks for another figure.
std::vector<QByteArray> WeightColumn(const QString& output) {
  QFile file(output);
  std::vector<QByteArray> weights;
  if (!file.open(QIODevice::ReadOnly)) return weights;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) continue;
    const qsizetype end = line.indexOf('\t', tab + 1);
    weights.push_back(line.mid(tab + 1, end < 0 ? -1 : end - tab - 1));
  }
  return weights;
}

std::string Spread(const std::vector<double>& v) {
  char text[64];
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", *lo, Median(v), *hi);
  return text;
}

// Each figure's command against the plain one over distinct formulas.
int CompareFigures(long long lines, int rounds, const QStringList& only) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("distinct.txt"));
  WriteFormulas(input, lines, true);
  struct Figure {
    const char* name;
    QStringList args;
    bool weights;  // whether its second column is the weight
    std::vector<double> rates, ratios;
    bool same = true;
  };
  std::vector<Figure> figures = {
      {"--mass monoisotopic", {QStringLiteral("--mass"), QStringLiteral("monoisotopic")}, false, {}, {}},
      {"--counted", {QStringLiteral("--counted")}, true, {}, {}},
      {"--uncertainty", {QStringLiteral("--uncertainty")}, true, {}, {}},
      {"--composition", {QStringLiteral("--composition")}, true, {}, {}},
      {"--pattern", {QStringLiteral("--pattern")}, true, {}, {}},
  };
  if (!only.isEmpty())
    std::erase_if(figures, [&](const Figure& figure) { return !only.contains(QString::fromLatin1(figure.name)); });
  std::vector<double> plainRates;
  const QString plainOutput = dir.filePath(QStringLiteral("plain.txt"));
  const QString output = dir.filePath(QStringLiteral("figure.txt"));
  for (int round = 0; round < rounds; ++round) {
    const double plain = RunCommand(input, plainOutput, {});
    if (plain < 0) return 1;
    plainRates.push_back(double(lines) / plain / 1e6);
    const std::vector<QByteArray> weights = WeightColumn(plainOutput);
    for (Figure& figure : figures) {
      const double seconds = RunCommand(input, output, figure.args);
      if (seconds < 0) return 1;
      figure.rates.push_back(double(lines) / seconds / 1e6);
      figure.ratios.push_back(plain / seconds);
      if (figure.weights) figure.same = figure.same && WeightColumn(output) == weights;
    }
  }
  std::printf("%lld distinct formulas, %d rounds by turns (min/median/max)\n", lines, rounds);
  std::printf("%-21s %-20s %-18s %s\n", "chemical --weigh", "million lines/s", "of the plain rate", "same weights");
  std::printf("%-21s %-20s\n", "(plain)", Spread(plainRates).c_str());
  for (const Figure& figure : figures)
    std::printf("%-21s %-20s %-18s %s\n", figure.name, Spread(figure.rates).c_str(), Spread(figure.ratios).c_str(),
                figure.weights ? (figure.same ? "yes" : "NO") : "-");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList extra, only;
  QList<long long> counts;
  int rounds = 3;
  bool figures = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--composition") == 0 || std::strcmp(argv[i], "--uncertainty") == 0)
      extra << QString::fromLatin1(argv[i]);
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--peak-rss") == 0) ++i;
    else if (std::strcmp(argv[i], "--figures") == 0) figures = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only << QString::fromLatin1(argv[++i]);
    else counts << std::atoll(argv[i]);
  }
  if (figures) return CompareFigures(counts.isEmpty() ? 1000000 : counts.first(), rounds, only);
  if (counts.isEmpty()) counts = {100000, 1000000};
  // In process the weight alone, or with --composition its details: what
  // the command adds for --uncertainty is its own cost.
  const bool composition = extra.contains(QStringLiteral("--composition"));
  if (argc >= 3 && std::strcmp(argv[1], "--peak-rss") == 0) {
    if (RunCommand(QString::fromLocal8Bit(argv[2]), QProcess::nullDevice(), extra) < 0) return 1;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  }
  const QString table = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
  QTemporaryDir dir;

  pelorin::DataControl view;
  view.DatabaseName = table;
  view.Refresh();
  const pelorin::ElementTable elements([&view]() -> pelorin::DataControl& { return view; });

  std::printf("%-9s %-26s %-26s %-18s %-9s %s\n", "lines", "in process lines/s", "chemical --weigh lines/s",
              "command/process", "same", "peak RSS KiB");
  for (const long long lines : counts) {
    const QString input = dir.filePath(QStringLiteral("formulas-%1.txt").arg(lines));
    const QString output = dir.filePath(QStringLiteral("weights-%1.txt").arg(lines));
    WriteFormulas(input, lines);
    std::vector<QByteArray> formulas;
    {
      QFile file(input);
      if (!file.open(QIODevice::ReadOnly)) return 2;
      for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) formulas.push_back(line);
    }
    std::vector<double> here, command, ratio;
    bool same = true;
    for (int round = 0; round < rounds; ++round) {
      const InProcess weighed = WeighHere(formulas, elements, composition);
      const double seconds = RunCommand(input, output, extra);
      if (seconds < 0) {
        std::fprintf(stderr, "chemical --weigh did not run through\n");
        return 1;
      }
      here.push_back(double(lines) / weighed.seconds / 1e6);
      command.push_back(double(lines) / seconds / 1e6);
      ratio.push_back(weighed.seconds / seconds);
      same = same && SameWeights(output, weighed.weights);
    }
    const long peak = PeakRss(input, extra);
    std::printf("%-9lld %-26s %-26s %-18s %-9s %ld\n", lines, Spread(here).c_str(), Spread(command).c_str(),
                Spread(ratio).c_str(), same ? "yes" : "NO", peak);
  }
  std::printf("(lines/s in millions, and the ratio, min/median/max over %d rounds)\n", rounds);
  return 0;
}
