// The formula finder on queries from a file, for bench/compare_formula_finder.sh.
//
//   finder_bench speed FILE RANGES PPM RULES   one m/z a line: for each, the
//       microseconds a search takes (the mean of repeated searches, at least
//       2 ms of them) and its candidates, tab-separated
//   finder_bench accuracy FILE                 one formula (C H N O P S) a
//       line: its [M+H]+ (a cation's [M]+) measured with ±3 ppm mass error and ±5 % intensity
//       error on each peak (uniform, from a fixed starting state), searched in the default
//       ranges at 5 ppm with its pattern; prints how often the true formula
//       ranks first, in the top five, and is a candidate at all by mass alone
#include "calc/formula_finder.h"
#include "calc/formula_rules.h"
#include "calc/isotope_pattern.h"
#include "platform/core/xorshift.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace pelorin;

namespace {

QStringList Lines(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "finder_bench: cannot read %s\n", path);
    std::exit(1);
  }
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

int Speed(const char* path, const char* ranges, double ppm, bool rules) {
  FormulaQuery query;
  query.ranges = ParseElementRanges(QString::fromLatin1(ranges));
  query.ppm = ppm;
  query.rules = rules;
  for (const QString& line : Lines(path)) {
    query.mz = line.toDouble();
    std::size_t candidates = 0;
    long rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    do {
      candidates = FindFormulas(query).candidates.size();
      ++rounds;
      now = std::chrono::steady_clock::now();
    } while (now - start < std::chrono::milliseconds(2));
    std::printf("%s\t%.3f\t%zu\n", qPrintable(line),
                std::chrono::duration<double, std::micro>(now - start).count() / double(rounds), candidates);
  }
  return 0;
}

IsotopeFormula Parse(const QString& formula) {
  static const QRegularExpression part(QStringLiteral("([A-Z][a-z]?)(\\d*)"));
  IsotopeFormula parsed;
  for (const QRegularExpressionMatch& m : part.globalMatch(formula))
    parsed.push_back({IsotopesOf(m.captured(1)), m.captured(2).isEmpty() ? 1.0 : m.captured(2).toDouble()});
  return parsed;
}

int Accuracy(const char* path) {
  Xorshift64 random(2007);
  auto uniform = [&](double half) { return (double(random() >> 11) / 9007199254740992.0 * 2 - 1) * half; };
  const Adduct protonated = ParseAdduct(u"[M+H]+");
  const Adduct charged = ParseAdduct(u"[M]+");

  const std::vector<ElementRange> ranges = ParseElementRanges(DefaultElementRanges());
  int inRanges = 0, queries = 0, cations = 0, molecules = 0, first = 0, topFive = 0, byMass = 0, withRules = 0;
  for (const QString& formula : Lines(path)) {
    const IsotopeFormula truth = Parse(formula);
    const QString hill = HillFormula(truth);
    // HMDB lists a cation by its own formula (choline C5H14NO): an odd
    // count of electrons as a molecule, measured as [M]+.
    int twiceRdbe = 2;
    for (const IsotopeAmount& part : truth)
      twiceRdbe += int(part.amount) * (RdbeValence(part.element->principal->atomicNumber) - 2);
    FormulaQuery query;
    query.adduct = twiceRdbe % 2 ? charged : protonated;
    ++(twiceRdbe % 2 ? cations : molecules);
    for (const IsotopePeak& peak : IsotopePattern(truth, 1, &*query.adduct))
      query.peaks.push_back({peak.mass * (1 + uniform(3e-6)), peak.intensity * (1 + uniform(0.05))});
    query.mz = query.peaks.front().mz;
    const FormulaSearch ranked = FindFormulas(query);
    ++queries;
    for (std::size_t i = 0; i < ranked.candidates.size() && i < 5; ++i)
      if (HillFormula(ranked.candidates[i].formula) == hill) {
        first += i == 0;
        ++topFive;
      }
    auto holds = [&](const FormulaSearch& search) {
      return std::any_of(search.candidates.begin(), search.candidates.end(),
                         [&](const FormulaCandidate& c) { return HillFormula(c.formula) == hill; });
    };
    withRules += holds(ranked);
    query.peaks.clear();
    query.rules = false;
    const bool within = std::all_of(truth.begin(), truth.end(), [&](const IsotopeAmount& part) {
      return std::any_of(ranges.begin(), ranges.end(), [&](const ElementRange& range) {
        return range.symbol == part.element->symbol && part.amount <= range.maximum;
      });
    });
    inRanges += within;
    byMass += within && holds(FindFormulas(query));
  }
  auto percent = [&](int n) { return 100.0 * n / std::max(queries, 1); };
  std::printf("queries\t%d ([M+H]+ %d, [M]+ %d)\nfirst\t%.1f %%\ntop five\t%.1f %%\nfound with the rules\t%.1f %%\n"
              "within the ranges\t%d, found by mass alone\t%d\n",
              queries, molecules, cations, percent(first), percent(topFive), percent(withRules), inRanges, byMass);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
  if (mode == u"speed" && argc == 6) return Speed(argv[2], argv[3], std::atof(argv[4]), std::atoi(argv[5]) != 0);
  if (mode == u"accuracy" && argc == 3) return Accuracy(argv[2]);
  std::fprintf(stderr, "usage: finder_bench speed FILE RANGES PPM RULES | finder_bench accuracy FILE\n");
  return 2;
}
