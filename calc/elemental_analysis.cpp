#include "calc/elemental_analysis.h"

#include "calc/counted_formula.h"
#include "calc/formula_rules.h"
#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "platform/core/error.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

[[noreturn]] void Refuse(const QString& why) { throw Error(ErrorCode::BadQuery, why); }

bool SameSymbol(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

constexpr NamedSolvent kSolvents[] = {
    {u"water", u"H2O"},  {u"CH2Cl2", u"CH2Cl2"},   {u"CHCl3", u"CHCl3"}, {u"EtOAc", u"C4H8O2"},
    {u"MeOH", u"CH4O"},  {u"Et2O", u"C4H10O"},     {u"hexane", u"C6H14"}, {u"DMF", u"C3H7NO"},
    {u"DMSO", u"C2H6OS"}, {u"toluene", u"C7H8"},
};

// The steps of solvent tried: a quarter molecule at a time up to two.
constexpr int kSolventSteps = 8;
constexpr double kSolventStep = 0.25;

QString AmountText(double amount) { return amount == 1 ? QString() : QString::number(amount, 'g', 6); }

// The percentages of `composition` for each found element, and how far
// each lies from what was found.
AnalysisFit Evaluate(std::span<const FoundPercent> found, std::span<const ElementAmount> composition) {
  double total = 0;
  for (const ElementAmount& element : composition) total += element.amount * element.atomicWeight;
  AnalysisFit fit;
  fit.weight = total;
  for (const FoundPercent& f : found) {
    double mass = 0;
    for (const ElementAmount& element : composition)
      if (SameSymbol(element.symbol, f.symbol)) mass += element.amount * element.atomicWeight;
    const double calculated = total > 0 ? 100 * mass / total : 0;
    const double difference = f.percent - calculated;
    fit.calculated.push_back(calculated);
    fit.differences.push_back(difference);
    if (std::abs(difference) > std::abs(fit.largest)) fit.largest = difference;
    fit.sumOfSquares += difference * difference;
  }
  fit.accepted = std::abs(fit.largest) <= kAnalysisTolerance;
  return fit;
}

bool Better(const AnalysisFit& a, const AnalysisFit& b) {
  if (std::abs(a.largest) != std::abs(b.largest)) return std::abs(a.largest) < std::abs(b.largest);
  if (a.sumOfSquares != b.sumOfSquares) return a.sumOfSquares < b.sumOfSquares;
  return a.weight < b.weight;
}

}  // namespace

std::vector<FoundPercent> ParseFoundPercentages(QStringView text, const AtomicWeightOf& weightOf) {
  // "C 69.49", "C, 69.49;" or "C: 69.49": a symbol and its percentage.
  static const QRegularExpression separators(QStringLiteral("[\\s,;:]+"));
  const QStringList pieces = text.toString().split(separators, Qt::SkipEmptyParts);
  if (pieces.isEmpty()) Refuse(QStringLiteral("No percentage was given: write them as C 69.49 H 6.21 N 8.09"));
  if (pieces.size() % 2 != 0)
    Refuse(QStringLiteral("'%1' has no percentage: write each element with its own, as C 69.49").arg(pieces.back()));
  std::vector<FoundPercent> found;
  double sum = 0;
  for (qsizetype i = 0; i < pieces.size(); i += 2) {
    const QString& symbol = pieces[i];
    if (!(weightOf(symbol) > 0)) Refuse(QStringLiteral("The element table holds no element '%1'").arg(symbol));
    bool ok = false;
    const double percent = QLocale::c().toDouble(pieces[i + 1], &ok);
    if (!ok || !(percent >= 0 && percent <= 100))
      Refuse(QStringLiteral("'%1' is no percentage for %2: give one from 0 to 100").arg(pieces[i + 1], symbol));
    for (const FoundPercent& earlier : found)
      if (SameSymbol(earlier.symbol, symbol)) Refuse(QStringLiteral("%1 was given twice").arg(symbol));
    found.push_back({symbol, percent});
    sum += percent;
  }
  if (sum > 100 + 1e-9)
    Refuse(QStringLiteral("The percentages add up to %1, past 100").arg(QString::number(sum, 'f', 2)));
  return found;
}

AnalysisFormula ReadAnalysisFormula(const QString& text, const ElementTable& table, const QString& what) {
  QString copy = text;
  FormulaDetails details = FormulaWeightDetails(copy, table);
  QString unread;
  for (const SkippedRun& run : details.skipped)
    if (!run.text.trimmed().isEmpty()) unread = run.text;
  if (!unread.isEmpty() || !(details.weight > 0))
    Refuse(unread.isEmpty() ? QStringLiteral("The %1 '%2' weighs nothing").arg(what, text)
                            : QStringLiteral("The %1 '%2' holds '%3', which the element table cannot read")
                                  .arg(what, text, unread));
  return {text.trimmed(), std::move(details.composition)};
}

std::span<const NamedSolvent> CommonSolvents() { return kSolvents; }

AtomicWeightOf WeightsOf(const ElementTable& table) {
  return [&table](QStringView symbol) {
    const QString stored = table.FindElementSymbol(symbol);
    return stored.size() == symbol.size() ? table.AtomicWeightBySymbol(stored) : 0.0;
  };
}

std::vector<AnalysisFormula> ReadSolvents(QStringView list, const ElementTable& table) {
  QStringList names;
  for (const NamedSolvent& named : kSolvents) names << QString::fromUtf16(named.name);
  const QString given = list.trimmed().isEmpty() ? names.join(u',') : list.toString();
  std::vector<AnalysisFormula> solvents;
  for (QStringView piece : QStringView(given).split(u',', Qt::SkipEmptyParts)) {
    QString text = piece.trimmed().toString();
    if (text.isEmpty()) continue;
    for (const NamedSolvent& named : kSolvents)
      if (SameSymbol(QStringView(named.name), text)) text = QString::fromUtf16(named.formula);
    try {
      solvents.push_back(ReadAnalysisFormula(text, table, QStringLiteral("solvent")));
    } catch (const Error& e) {
      Refuse(QStringLiteral("%1; give a formula or one of %2").arg(e.message(), names.join(u' ')));
    }
  }
  return solvents;
}

std::vector<AnalysisFit> FitAnalysis(std::span<const FoundPercent> found, const AnalysisFormula& formula,
                                     std::span<const AnalysisFormula> solvents) {
  std::vector<AnalysisFit> fits;
  AnalysisFit alone = Evaluate(found, formula.composition);
  alone.formula = formula.text;
  fits.push_back(std::move(alone));
  for (const AnalysisFormula& solvent : solvents)
    for (int step = 1; step <= kSolventSteps; ++step) {
      const double amount = step * kSolventStep;
      std::vector<ElementAmount> solvated = formula.composition;
      for (ElementAmount element : solvent.composition) {
        element.amount *= amount;
        solvated.push_back(element);
      }
      AnalysisFit fit = Evaluate(found, solvated);
      fit.formula = formula.text + u'･' + AmountText(amount) + solvent.text;
      fit.solvent = amount;
      fits.push_back(std::move(fit));
    }
  std::stable_sort(fits.begin(), fits.end(), Better);
  return fits;
}

AnalysisSearch SearchAnalysis(std::span<const FoundPercent> found, std::span<const ElementRange> ranges,
                              const AtomicWeightOf& weightOf, bool rules, std::size_t mostFits,
                              std::chrono::milliseconds mostTime) {
  std::vector<ElementAmount> composition;
  std::vector<const ElementIsotopes*> isotopes;
  for (const ElementRange& range : ranges) {
    const double weight = weightOf(range.symbol);
    if (!(weight > 0)) Refuse(QStringLiteral("The element table holds no element '%1'").arg(range.symbol));
    composition.push_back({range.symbol, 0, weight});
    isotopes.push_back(IsotopesOf(range.symbol));
    if (rules && !isotopes.back())
      Refuse(QStringLiteral("The rules know no valence for %1: search with no rules").arg(range.symbol));
  }
  // The element whose count follows from its percentage and the rest:
  // the found element of the widest range, searched last.
  std::size_t solved = ranges.size();
  double solvedPercent = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    for (const FoundPercent& f : found)
      if (SameSymbol(f.symbol, ranges[i].symbol) && f.percent < 100 &&
          (solved == ranges.size() || ranges[i].maximum - ranges[i].minimum >
                                          ranges[solved].maximum - ranges[solved].minimum)) {
        solved = i;
        solvedPercent = f.percent;
      }

  std::optional<FormulaRules> formulaRules;
  if (rules) formulaRules.emplace(isotopes);
  AnalysisSearch search;
  std::vector<int> counts(ranges.size());
  const auto deadline = std::chrono::steady_clock::now() + mostTime;
  std::uint64_t steps = 0;
  auto consider = [&] {
    if (std::all_of(counts.begin(), counts.end(), [](int n) { return n == 0; })) return;
    if (formulaRules && !formulaRules->Plausible(counts)) return;
    for (std::size_t i = 0; i < counts.size(); ++i) composition[i].amount = counts[i];
    AnalysisFit fit = Evaluate(found, composition);
    if (!fit.accepted) return;
    FormulaDetails details;
    for (const ElementAmount& element : composition)
      if (element.amount > 0) details.composition.push_back(element);
    fit.formula = CountedFormula(details);
    search.fits.push_back(std::move(fit));
    if (search.fits.size() >= mostFits) search.stopped = true;
  };
  // The solved element's counts within the tolerance of its percentage:
  // p = 100 n w / (rest + n w), so n = p × rest / (w (100 - p)).
  auto solve = [&] {
    double rest = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (i != solved) rest += counts[i] * composition[i].atomicWeight;
    const double w = composition[solved].atomicWeight;
    const double low = std::max(solvedPercent - kAnalysisTolerance, 0.0);
    const double high = std::min(solvedPercent + kAnalysisTolerance, 99.999999);
    const ElementRange& range = ranges[solved];
    const int from = std::max(range.minimum, int(std::ceil(std::min(low * rest / (w * (100 - low)), 1e9))));
    const int to = std::min(range.maximum, int(std::floor(std::min(high * rest / (w * (100 - high)), 1e9))));
    for (int n = from; n <= to && !search.stopped; ++n) {
      counts[solved] = n;
      consider();
    }
  };
  std::function<void(std::size_t)> descend = [&](std::size_t i) {
    if (search.stopped) return;
    if (i == ranges.size()) {
      if ((++steps & 4095) == 0 && std::chrono::steady_clock::now() > deadline) search.stopped = true;
      solved < ranges.size() ? solve() : consider();
      return;
    }
    if (i == solved) return descend(i + 1);
    for (int n = ranges[i].minimum; n <= ranges[i].maximum && !search.stopped; ++n) {
      counts[i] = n;
      descend(i + 1);
    }
  };
  descend(0);
  std::stable_sort(search.fits.begin(), search.fits.end(), Better);
  return search;
}

QString AnalysisLine(const AnalysisFit& fit, std::span<const FoundPercent> found) {
  QStringList calculated, measured;
  for (std::size_t i = 0; i < found.size(); ++i) {
    calculated << QStringLiteral("%1, %2").arg(found[i].symbol, QString::number(fit.calculated[i], 'f', 2));
    measured << QStringLiteral("%1, %2").arg(found[i].symbol, QString::number(found[i].percent, 'f', 2));
  }
  return QStringLiteral("Anal. Calcd for %1: %2. Found: %3.")
      .arg(fit.formula, calculated.join(QStringLiteral("; ")), measured.join(QStringLiteral("; ")));
}

}  // namespace pelorin
