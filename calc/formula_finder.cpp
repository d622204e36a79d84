#include "calc/formula_finder.h"

#include "calc/counted_formula.h"
#include "calc/formula_rules.h"
#include "calc/isotope_pattern.h"
#include "calc/pattern_fit.h"
#include "platform/core/error.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace pelorin {

namespace {

[[noreturn]] void Refuse(const QString& why) { throw Error(ErrorCode::BadQuery, why); }

QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The first whole count at or above x, and the last at or below it, held
// within [least, most] before they become int: far outside, x would not
// fit. By truncation, not std::ceil, which without SSE4.1 is a call into
// libm, and the search makes a dozen of them for each count it tries.
int CeilWithin(double x, int least, int most) {
  if (x <= least) return least;
  if (x > most) return most + 1;
  const int t = int(x);  // x > least >= 0: truncation is the floor
  return t + (x > t);
}
int FloorWithin(double x, int least, int most) {
  if (x >= most) return most;
  if (x < least) return least - 1;
  return int(x);  // x >= least >= 0
}
// The same for the nominal masses, which may lie below 0.
double Ceil(double x) {
  const double t = double(static_cast<long long>(x));
  return t + (x > t);
}
double Floor(double x) {
  const double t = double(static_cast<long long>(x));
  return t - (x < t);
}

// One element of the search: its monoisotopic mass, its counts, and the
// least and most mass the elements after it can add.
struct Level {
  const ElementIsotopes* element = nullptr;
  double mass = 0;
  double inverse = 0;  // 1 / mass: the bounds multiply by it
  int least = 0, most = 0;
  double restLeast = 0, restMost = 0;
};

// The bounded search: at each element, only the counts from which the
// elements still to come can reach the window [low, high] of M's mass.
class Search {
 public:
  Search(std::vector<Level> levels, const FormulaQuery& query, double low, double high, double ionShift)
      : levels_(std::move(levels)), query_(query), counts_(levels_.size()), ionShift_(ionShift),
        deadline_(std::chrono::steady_clock::now() + query.mostTime) {
    std::vector<const ElementIsotopes*> elements;
    for (const Level& level : levels_) elements.push_back(level.element);
    rules_.emplace(elements, query.adduct->parts.empty());
    if (levels_.size() >= 2) {
      const Level& a = levels_[levels_.size() - 2];
      const Level& b = levels_.back();
      pair_.nominalA = std::llround(a.mass);
      pair_.nominalB = std::llround(b.mass);
      pair_.defectA = a.mass - double(pair_.nominalA);
      pair_.defectB = b.mass - double(pair_.nominalB);
      pair_.slope = pair_.defectA - double(pair_.nominalA) * pair_.defectB / double(pair_.nominalB);
      // By nominal mass where the window holds fewer nominal masses than
      // the heavier element has counts to try: the pair's span of defects
      // against the lighter element's span of mass.
      const double defectSpan = std::abs(pair_.defectA) * (a.most - a.least) + std::abs(pair_.defectB) * (b.most - b.least);
      pair_.byNominalMass = pair_.nominalB > 0 && std::abs(pair_.slope) > 1e-6 &&
                            defectSpan + 2 < (b.most - b.least) * b.mass * a.inverse + 1;
      pair_.inverseSlope = 1 / pair_.slope;
      pair_.defectPerNominalB = pair_.defectB / double(pair_.nominalB);
      pair_.defectLow = std::min(a.least * pair_.defectA, a.most * pair_.defectA) +
                        std::min(b.least * pair_.defectB, b.most * pair_.defectB);
      pair_.defectHigh = std::max(a.least * pair_.defectA, a.most * pair_.defectA) +
                         std::max(b.least * pair_.defectB, b.most * pair_.defectB);
    }
    // A little slack keeps a formula at the window's edge from being lost
    // to rounding in the bounds; each formula is then held to the window.
    const double slack = 1e-9 * high;
    start_ = low - slack;
    if (levels_.size() == 1) Last(0, start_, high + slack);
    else Descend(0, start_, high + slack);
  }

  // The counts of each formula found, one after the other, and its m/z.
  std::vector<int> hits;
  std::vector<double> hitMz;
  std::size_t size() const { return hitMz.size(); }
  SearchEnd end = SearchEnd::Complete;
  const FormulaRules& rules() const { return *rules_; }

 private:
  bool Stopped() const { return end != SearchEnd::Complete; }

  void Descend(std::size_t i, double low, double high) {
    if (i + 2 == levels_.size()) return LastTwo(low, high);
    const Level& l = levels_[i];
    const int from = CeilWithin((low - l.restMost) * l.inverse, l.least, l.most);
    const int to = FloorWithin((high - l.restLeast) * l.inverse, l.least, l.most);
    for (int c = from; c <= to && !Stopped(); ++c) {
      counts_[i] = c;
      Descend(i + 1, low - c * l.mass, high - c * l.mass);
    }
  }

  // The last two elements, a then b, counted c and d. For each count of a,
  // b's counts follow from the window directly; but a window of a few
  // mass units holds fewer nominal masses than counts of a (of carbon
  // beside hydrogen, 2 or 3 against 13), so where it does the pair is
  // found by nominal mass K = c Na + d Nb: its mass is K plus the defect
  // c da + d db, which for a given K is linear in c, and narrows c to the
  // one or two counts that reach the window (finder_bench over HMDB's
  // masses: a median of 55 µs a query, against 137 µs count by count).
  void LastTwo(double low, double high) {
    if ((++steps_ & 1023) == 0 && std::chrono::steady_clock::now() > deadline_) {
      end = SearchEnd::MostTime;
      return;
    }
    const std::size_t i = levels_.size() - 2;
    const Level& a = levels_[i];
    const Level& b = levels_[i + 1];
    const Pair& p = pair_;
    if (!p.byNominalMass) {
      const int from = CeilWithin((low - b.most * b.mass) * a.inverse, a.least, a.most);
      const int to = FloorWithin((high - b.least * b.mass) * a.inverse, a.least, a.most);
      for (int c = from; c <= to && !Stopped(); ++c) {
        counts_[i] = c;
        Last(i + 1, low - c * a.mass, high - c * a.mass);
      }
      return;
    }
    const int from = a.least, to = a.most;
    const double firstK = Ceil(low - p.defectHigh - 1e-9), lastK = Floor(high - p.defectLow + 1e-9);
    for (double k = firstK; k <= lastK && !Stopped(); ++k) {
      // The defect is k db / Nb + c × slope.
      const double base = k + k * p.defectPerNominalB;
      const double x = ((p.slope < 0 ? high : low) - base) * p.inverseSlope;
      const double y = ((p.slope < 0 ? low : high) - base) * p.inverseSlope;
      const int first = CeilWithin(x - 1e-9, from, to), last = FloorWithin(y + 1e-9, from, to);
      for (int c = first; c <= last; ++c) {
        const long long rest = static_cast<long long>(k) - static_cast<long long>(c) * p.nominalA;
        // Nb is 1 for hydrogen, the usual last element: no division then.
        const long long d = p.nominalB == 1 ? rest : rest % p.nominalB == 0 ? rest / p.nominalB : -1;
        if (d < b.least || d > b.most) continue;
        counts_[i] = c;
        counts_[i + 1] = int(d);
        Hit(start_ - low + double(c) * a.mass + double(d) * b.mass);
      }
    }
  }

  void Last(std::size_t i, double low, double high) {
    const Level& l = levels_[i];
    const int from = CeilWithin(low * l.inverse, l.least, l.most);
    const int to = FloorWithin(high * l.inverse, l.least, l.most);
    for (int c = from; c <= to && !Stopped(); ++c) {
      counts_[i] = c;
      Hit(start_ - low + c * l.mass);
    }
  }

  // A formula of M's mass `mass` (less the slack), held to the window.
  void Hit(double mass) {
    const double z = std::abs(query_.adduct->charge);
    const double mz = (mass * query_.adduct->molecules + ionShift_ - query_.adduct->charge * kElectronMass) / z;
    if (std::abs(mz - query_.mz) > query_.ppm * 1e-6 * query_.mz) return;
    if (query_.rules && !rules_->Plausible(counts_)) return;
    hits.insert(hits.end(), counts_.begin(), counts_.end());
    hitMz.push_back(mz);
    if (size() >= query_.mostCandidates) end = SearchEnd::MostCandidates;
  }

  std::vector<Level> levels_;
  const FormulaQuery& query_;
  std::vector<int> counts_;
  double ionShift_;  // the mass of the adduct's atoms
  double start_ = 0;  // the window's low end, from which each level's mass is taken
  std::chrono::steady_clock::time_point deadline_;
  std::uint64_t steps_ = 0;
  std::optional<FormulaRules> rules_;
  // The last two elements' nominal masses and mass defects.
  struct Pair {
    bool byNominalMass = false;
    long long nominalA = 0, nominalB = 1;
    double defectA = 0, defectB = 0, defectPerNominalB = 0, slope = 0, inverseSlope = 0;
    // The least and most defect of the pair over the two ranges.
    double defectLow = 0, defectHigh = 0;
  } pair_;
};

const Adduct& Protonated() {
  static const Adduct protonated = ParseAdduct(u"[M+H]+");
  return protonated;
}

}  // namespace

std::vector<MeasuredPeak> ParsePeaks(QStringView text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  std::vector<MeasuredPeak> peaks;
  for (const QString& piece : text.toString().split(blanks, Qt::SkipEmptyParts)) {
    const QStringList parts = piece.split(u':');
    bool mzRead = false, intensityRead = false;
    const MeasuredPeak peak{QLocale::c().toDouble(parts.value(0), &mzRead),
                            QLocale::c().toDouble(parts.value(1), &intensityRead)};
    if (parts.size() != 2 || !mzRead || !intensityRead || !(peak.mz > 0) || !(peak.intensity > 0))
      Refuse(QStringLiteral("'%1' is no peak: write mz:intensity, both above 0").arg(piece));
    peaks.push_back(peak);
  }
  return peaks;
}

FormulaSearch FindFormulas(const FormulaQuery& given) {
  FormulaQuery query = given;
  if (!query.adduct) query.adduct = Protonated();
  if (query.ranges.empty()) query.ranges = ParseElementRanges(DefaultElementRanges());
  if (!(query.mz > 0) || !std::isfinite(query.mz))
    Refuse(QStringLiteral("The m/z %1 is no mass to search: give one above 0").arg(query.mz));
  if (!(query.ppm > 0) || !std::isfinite(query.ppm))
    Refuse(QStringLiteral("A window of %1 ppm holds no mass: give one above 0").arg(query.ppm));
  const Adduct& adduct = *query.adduct;

  // The elements, heaviest first, each with its least count raised to what
  // the ion takes away from M.
  std::vector<Level> levels;
  for (const ElementRange& range : query.ranges) {
    const ElementIsotopes* element = IsotopesOf(range.symbol);
    if (!element)
      throw Error(ErrorCode::NoIsotopes,
                  QStringLiteral("The isotope table holds no %1: it has no exact mass to search with").arg(range.symbol));
    const double mass = element->principal->mass;
    levels.push_back({element, mass, 1 / mass, range.minimum, range.maximum});
  }
  // An ion of n molecules takes what leaves from all n: each M gives at
  // least its share, rounded up.
  double ionShift = 0;
  for (const Adduct::Part& part : adduct.parts) {
    const ElementIsotopes* element = part.element;
    ionShift += part.count * element->principal->mass;
    if (part.count >= 0) continue;
    const int least = (-part.count + adduct.molecules - 1) / adduct.molecules;
    auto level = std::find_if(levels.begin(), levels.end(), [&](const Level& l) { return l.element == element; });
    if (level == levels.end() || level->most < least)
      Refuse(QStringLiteral("%1 takes %2 %3 from M, more than the ranges allow")
                 .arg(adduct.name).arg(-part.count).arg(element->symbol.toString()));
    level->least = std::max(level->least, least);
  }
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.mass > b.mass; });
  for (std::size_t i = levels.size(); i-- > 0;)
    if (i + 1 < levels.size()) {
      const Level& next = levels[i + 1];
      levels[i].restLeast = next.restLeast + next.least * next.mass;
      levels[i].restMost = next.restMost + next.most * next.mass;
    }

  // The window of M's mass: m/z × |z| plus the electrons the charge took,
  // less the adduct's atoms, shared among the n molecules.
  const double z = std::abs(adduct.charge);
  const double tolerance = query.ppm * 1e-6 * query.mz;
  auto massOf = [&](double mz) { return (mz * z + adduct.charge * kElectronMass - ionShift) / adduct.molecules; };
  const double low = massOf(query.mz - tolerance), high = massOf(query.mz + tolerance);
  const double lightest = levels.front().restLeast + levels.front().least * levels.front().mass;
  const double heaviest = levels.front().restMost + levels.front().most * levels.front().mass;
  if (heaviest < low || lightest > high)
    Refuse(QStringLiteral("The ranges weigh %1 to %2 u as M, which cannot make %3 at m/z %4")
               .arg(Number(lightest, 4), Number(heaviest, 4), adduct.name, Number(query.mz, 4)));

  Search search(levels, query, low, high, ionShift);
  FormulaSearch result;
  result.end = search.end;
  result.candidates.reserve(search.size());
  for (std::size_t h = 0; h < search.size(); ++h) {
    const std::span<const int> counts(search.hits.data() + h * levels.size(), levels.size());
    FormulaCandidate candidate;
    candidate.formula.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
      if (counts[i] > 0) candidate.formula.push_back({levels[i].element, double(counts[i])});
    candidate.mz = search.hitMz[h];
    candidate.ppm = (candidate.mz - query.mz) / query.mz * 1e6;
    candidate.rdbe = search.rules().TwiceRdbe(counts) / 2.0;
    const std::vector<IsotopePeak> pattern =
        query.peaks.empty() ? std::vector<IsotopePeak>{} : IsotopePattern(candidate.formula, 0.01, &adduct);
    candidate.score = PatternScore(pattern, query.peaks, candidate.ppm, query.ppm);
    result.candidates.push_back(std::move(candidate));
  }
  std::sort(result.candidates.begin(), result.candidates.end(), [](const FormulaCandidate& a, const FormulaCandidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return std::abs(a.ppm) < std::abs(b.ppm);
  });
  return result;
}

QString HillFormula(const IsotopeFormula& formula) {
  FormulaDetails details;
  for (const IsotopeAmount& part : formula) details.composition.push_back({part.element->symbol.toString(), part.amount, 0});
  return CountedFormula(details);
}

QString IonFormula(const IsotopeFormula& formula, const Adduct& adduct) {
  IsotopeFormula ion = WithAdduct(formula, adduct);
  std::erase_if(ion, [](const IsotopeAmount& part) { return part.amount == 0; });
  return HillFormula(ion);
}

QString HrmsLine(const FormulaCandidate& candidate, const Adduct& adduct, double measured) {
  return QStringLiteral("HRMS m/z: %1 calcd for %2 %3; found %4.")
      .arg(adduct.name, IonFormula(candidate.formula, adduct), Number(candidate.mz, 4),
           Number(measured, 4));
}

QString SearchEndText(SearchEnd end, const FormulaQuery& query) {
  switch (end) {
    case SearchEnd::Complete: return {};
    case SearchEnd::MostCandidates:
      return QStringLiteral("The search stopped at %1 candidates; narrow the ranges or the window to see all")
          .arg(query.mostCandidates);
    case SearchEnd::MostTime:
      return QStringLiteral("The search stopped after %1 ms with the candidates found so far; narrow the ranges "
                            "or the window to see all")
          .arg(query.mostTime.count());
  }
  return {};
}

}  // namespace pelorin
