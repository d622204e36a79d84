#include "calc/weighing.h"

#include "calc/standard_atomic_weights.h"
#include "platform/core/number_text.h"

#include <QLocale>
#include <QStringList>
#include "calc/fine_pattern.h"
#include "calc/profile.h"

#include <cmath>
#include <utility>

namespace pelorin {

void CheckCutOff(double percent, QStringView what) {
  if (!(percent >= 0 && percent <= 100))
    throw Error(ErrorCode::TypeMismatch, QStringLiteral("%1 %2 is no percentage of the largest peak, from 0 to 100").arg(what).arg(percent));
}

std::vector<DifferentWeight> DifferentWeights(const FormulaDetails& details) {
  std::vector<DifferentWeight> different;
  for (const ElementAmount& element : details.composition) {
    if (element.amount == 0) continue;
    const StandardAtomicWeight* entry = FindStandardAtomicWeight(element.symbol);
    if (entry && element.atomicWeight != entry->shippedWeight)
      different.push_back({element.symbol, element.atomicWeight, entry->shippedWeight});
  }
  return different;
}

QString DifferentWeightsNote(const std::vector<DifferentWeight>& different) {
  const QLocale c = QLocale::c();
  QStringList weights;
  for (const DifferentWeight& element : different)
    weights << QStringLiteral("%1 the weight %2, not the shipped %3")
                   .arg(element.symbol, GeneralNumberText(element.tableWeight, 15, c),
                        GeneralNumberText(element.shippedWeight, 15, c));
  return QStringLiteral("the element table gives %1: the exact figures take the isotope table's masses, not the "
                        "element table's")
      .arg(weights.join(QStringLiteral(", ")));
}

void CheckResolvingPower(double r, QStringView what) {
  if (!(r > 0 && std::isfinite(r)))
    throw Error(ErrorCode::TypeMismatch, QStringLiteral("%1 %2 is no resolving power above 0").arg(what).arg(r));
}

namespace {

// Whether an exact figure is asked for (every mass but the average, the
// pattern): its masses come from the isotope table rather than from the
// element table, and it reads the text as a chemist means it.
inline bool AsksExactFigure(const WeighingRequest& request) {
  return request.pattern != PatternKind::None || (request.mass && *request.mass != MassKind::Average);
}

// Whether the text is read as a chemist means it: for every exact figure,
// and for an m/z, whose ion a charged formula already is.
inline bool ReadsAsChemist(const WeighingRequest& request) {
  return AsksExactFigure(request) || (request.mass && !request.ion.isEmpty());
}

// Whether the request needs the elements the parse read, beyond the weight
// and its runs: the average mass of the molecule is the weight itself.

inline bool NeedsComposition(const WeighingRequest& request) {
  return request.composition || request.counted || request.uncertainty || request.pattern != PatternKind::None ||
         (request.mass && (*request.mass != MassKind::Average || !request.ion.isEmpty()));
}

// Why the figures of `formula`'s ion `adduct` (none: the molecule, or an
// ion that could not be read) failed with `error`, as far as the formula
// tells.
FigureFault FaultOf(const Error& error, const Weighing& details, const std::optional<Adduct>& adduct) {
  using Kind = FigureFault::Kind;
  switch (error.code()) {
    case ErrorCode::NoIsotopes:
      for (const ElementAmount& element : details.composition)
        if (!IsotopesOf(element.symbol)) return {Kind::NoIsotopes, element.symbol};
      break;
    case ErrorCode::NoPattern:
      for (const ElementAmount& element : details.composition)
        if (element.amount != std::floor(element.amount)) return {Kind::DecimalAmount, {}};
      return {Kind::TooBroad, {}};
    // An ion read whole that the formula cannot make lacks its atoms.
    case ErrorCode::NoIon:
      if (adduct && details.chemist && details.chemist->charge != 0) return {Kind::ChargedFormula, {}};
      return {adduct ? Kind::NoIonAtoms : Kind::NoIon, {}};
    default: break;
  }
  return {};
}

// The hints of the rules' reading, and first the one that says what the
// exact figures read otherwise (labels, a charge) in `written`.
std::vector<FormulaHint> HintsOf(QStringView text, QStringView written, const std::vector<SkippedRun>& skipped,
                                 const ElementTable& table) {
  std::vector<FormulaHint> hints = FormulaHints(text, skipped, table);
  if (std::optional<FormulaHint> chemist = ChemistReadingHint(written, table))
    hints.insert(hints.begin(), std::move(*chemist));
  return hints;
}

// The figure `work` gives, or the error it raised and why.
template <typename T, typename Work>
void WorkOut(Figure<T>& figure, const Weighing& details, const std::optional<Adduct>& adduct, Work work) {
  try {
    figure.value = work();
  } catch (const Error& error) {
    figure.failure = std::make_shared<const FigureFailure>(FigureFailure{error, FaultOf(error, details, adduct)});
  }
}

// The request's ion, also set in `ion` once read. An unknown one, and one
// the formula cannot form, raise NoIon saying why, but after the formula's
// own error where the figure is exact (`exact`) and the formula has one.
const Adduct& IonOf(const WeighingRequest& request, const FormulaDetails& details, bool exact,
                    std::optional<Adduct>& ion) {
  const auto formulasOwnErrorFirst = [&] {
    if (exact) MatchIsotopes(details.composition);
  };
  try {
    ion = ParseAdduct(request.ion);
  } catch (const Error&) {
    formulasOwnErrorFirst();
    throw;
  }
  if (const std::optional<QString> why = WhyNoIon(details.composition, *ion)) {
    formulasOwnErrorFirst();
    throw Error(ErrorCode::NoIon, *why);
  }
  return *ion;
}

std::vector<IsotopePeak> PatternOf(const Weighing& details, const WeighingRequest& request,
                                   std::optional<Adduct>& adduct, std::vector<IsotopePeak>& profile) {
  const std::optional<ChemistFormula>& chemist = details.chemist;
  const IsotopeFormula formula = chemist ? chemist->Isotopes() : MatchIsotopes(details.composition);
  CheckCutOff(request.cutoff, u"the cut-off");
  if (!request.ion.isEmpty()) IonOf(request, details, false, adduct);
  CheckNoAdductOnIon(chemist, adduct ? &*adduct : nullptr);
  // A charged formula is its own ion: [M]2- for SO4^2-.
  std::optional<Adduct> ion = adduct;
  if (chemist && chemist->charge != 0) ion = Adduct{SuperscriptCharge(chemist->charge), 1, {}, chemist->charge};
  switch (request.pattern) {
    case PatternKind::None: break;
    case PatternKind::Unit: return IsotopePattern(formula, request.cutoff, ion ? &*ion : nullptr);
    case PatternKind::Fine: {
      const IsotopeFormula atoms = ion ? WithAdduct(formula, *ion) : formula;
      const int charge = ion ? ion->charge : 0;
      if (request.resolvingPower == 0) return FineIsotopePattern(atoms, request.cutoff, charge);
      CheckResolvingPower(request.resolvingPower, u"the resolving power");
      if (!request.profile) return Centroids(atoms, request.resolvingPower, request.cutoff, charge);
      MassProfile seen = ProfileOf(atoms, request.resolvingPower, request.cutoff, charge);
      profile = std::move(seen.points);
      return std::move(seen.centroids);
    }
  }
  return {};
}

// What a weighing kept from one formula to the next holds of the last:
// after a weighing of the weight alone, as most are, nothing to clear.
[[gnu::always_inline]] inline void Clear(Weighing& weighing) {
  if (!weighing.skipped.empty()) [[unlikely]]
    weighing.skipped.clear();
  if (!weighing.hints.empty()) [[unlikely]]
    weighing.hints.clear();
  weighing.mass.value.reset();
  weighing.quiet = false;
  if (!weighing.composition.empty() || !weighing.counted.isNull() || weighing.uncertainty || weighing.mass.failure ||
      weighing.pattern.value || weighing.pattern.failure || weighing.chemist || !weighing.differentWeights.empty())
      [[unlikely]] {
    weighing.chemist.reset();
    weighing.composition.clear();
    weighing.counted.truncate(0);  // its storage kept for the next
    weighing.uncertainty.reset();
    weighing.mass.failure.reset();
    weighing.pattern.value.reset();
    weighing.pattern.failure.reset();
    weighing.profile.clear();
    weighing.differentWeights.clear();
  }
}

// The figures of the request beyond what the parse read itself; a
// formula the parse finds `quiet` has no hints to look for.
void Figures(QStringView text, QStringView written, const ElementTable& table, const WeighingRequest& request,
             bool quiet, Weighing& weighing) {
  if (request.hints && !quiet) weighing.hints = HintsOf(text, written, weighing.skipped, table);
  if (request.counted) CountedFormula(weighing, weighing.counted);
  if (request.uncertainty) weighing.uncertainty = FormulaWeightUncertainty(weighing);
  // A text the chemist reads otherwise (a label, a charge) and cannot read
  // ([99C], a charge of 0) has no exact figures, and says why in each.
  std::optional<Error> unread;
  if (ReadsAsChemist(request)) try {
      weighing.chemist = ReadAsChemist(written, table);
    } catch (const Error& error) {
      unread = error;
    }
  std::optional<Adduct> adduct;
  // The average mass of the molecule is its weight, which nothing can fail.
  if (request.mass == MassKind::Average && request.ion.isEmpty())
    weighing.mass.value = weighing.weight;
  else if (request.mass)
    WorkOut(weighing.mass, weighing, adduct, [&] {
      if (unread && *request.mass != MassKind::Average) throw *unread;
      if (!request.ion.isEmpty()) IonOf(request, weighing, *request.mass != MassKind::Average, adduct);
      return WeighedMass(weighing, weighing.chemist, *request.mass, adduct ? &*adduct : nullptr, table);
    });
  if (request.pattern != PatternKind::None)
    WorkOut(weighing.pattern, weighing, adduct, [&] {
      if (unread) {
        // A cut-off that is none is refused as such, whatever the text.
        CheckCutOff(request.cutoff, u"the cut-off");
        throw *unread;
      }
      return PatternOf(weighing, request, adduct, weighing.profile);
    });
  if (AsksExactFigure(request)) weighing.differentWeights = DifferentWeights(weighing);
  if (!request.composition) weighing.composition.clear();
  if (!request.skipped && !request.hints) weighing.skipped.clear();
}

// The weight and its runs alone: a formula the parse finds quiet has no
// hints to look for.
[[gnu::always_inline]] inline void Noted(NotedWeight&& noted, QStringView text, QStringView written,
                                        const ElementTable& table, const WeighingRequest& request, Weighing& into) {
  Clear(into);
  into.weight = noted.weight;
  if (request.mass) into.mass.value = noted.weight;
  into.quiet = noted.quiet;
  if (noted.quiet) [[likely]]
    return;
  if (request.skipped || request.hints) into.skipped = std::move(noted.skipped);
  if (request.hints) into.hints = HintsOf(text, written, into.skipped, table);
}

}  // namespace

Weighing Weigh(QString& text, const ElementTable& table, const WeighingRequest& request) {
  // The text as written, for the chemist's reading: shared until the
  // rewrite of its brackets parts them.
  const QString written = text;
  return Weigh(text, written, table, request);
}

Weighing Weigh(QString& text, QStringView written, const ElementTable& table, const WeighingRequest& request) {
  // The text is looked at only once rewritten: a view taken before would
  // see the buffer the rewrite detached from.
  Weighing weighing;
  if (!NeedsComposition(request)) {
    NotedWeight noted = FormulaWeightNotingSkips(text, table);
    Noted(std::move(noted), text, written, table, request, weighing);
    return weighing;
  }
  const bool quiet = FormulaWeightDetails(text, table, weighing);
  Figures(text, written, table, request, quiet, weighing);
  return weighing;
}

void Weigh(RewrittenFormula formula, const ElementTable& table, const WeighingRequest& request, Weighing& into) {
  if (!NeedsComposition(request)) [[likely]]
    return Noted(RewrittenWeightNotingSkips(formula.text, table), formula.text, formula.text, table, request, into);
  Clear(into);
  const bool quiet = RewrittenWeightDetails(formula.text, table, into);
  Figures(formula.text, formula.text, table, request, quiet, into);
}

Weighing Weigh(RewrittenFormula formula, const ElementTable& table, const WeighingRequest& request) {
  Weighing weighing;
  Weigh(formula, table, request, weighing);
  return weighing;
}

}  // namespace pelorin
