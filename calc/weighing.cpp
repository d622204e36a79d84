#include "calc/weighing.h"

#include <cmath>
#include <utility>

namespace pelorin {

void CheckCutOff(double percent, QStringView what) {
  if (!(percent >= 0 && percent <= 100))
    throw Error(ErrorCode::TypeMismatch, QStringLiteral("%1 %2 is no percentage of the largest peak, from 0 to 100").arg(what).arg(percent));
}

namespace {

// Whether the request needs the elements the parse read, beyond the weight
// and its runs: the average mass of the molecule is the weight itself.
bool NeedsComposition(const WeighingRequest& request) {
  return request.composition || request.counted || request.uncertainty || request.pattern != PatternKind::None ||
         (request.mass && (*request.mass != MassKind::Average || !request.ion.isEmpty()));
}

// Why the figures of `formula`'s ion `adduct` (none: the molecule, or an
// ion that could not be read) failed with `error`, as far as the formula
// tells.
FigureFault FaultOf(const Error& error, const FormulaDetails& details, const std::optional<Adduct>& adduct) {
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
    case ErrorCode::NoIon: return {adduct ? Kind::NoIonAtoms : Kind::NoIon, {}};
    default: break;
  }
  return {};
}

// The figure `work` gives, or the error it raised and why.
template <typename T, typename Work>
void WorkOut(Figure<T>& figure, const FormulaDetails& details, const std::optional<Adduct>& adduct, Work work) {
  try {
    figure.value = work();
  } catch (const Error& error) {
    figure.error = error;
    figure.fault = FaultOf(error, details, adduct);
  }
}

// The request's ion. An unknown one raises NoIon, but after the formula's
// own error where the figure is exact (`exact`) and the formula has none.
Adduct IonOf(const WeighingRequest& request, const FormulaDetails& details, bool exact) {
  try {
    return ParseAdduct(request.ion);
  } catch (const Error&) {
    if (exact) MatchIsotopes(details.composition);
    throw;
  }
}

std::vector<IsotopePeak> PatternOf(const FormulaDetails& details, const WeighingRequest& request,
                                   std::optional<Adduct>& adduct) {
  const IsotopeFormula formula = MatchIsotopes(details.composition);
  CheckCutOff(request.cutoff, u"the cut-off");
  if (!request.ion.isEmpty() && !adduct) adduct = IonOf(request, details, false);
  switch (request.pattern) {
    case PatternKind::None: break;
    case PatternKind::Unit: return IsotopePattern(formula, request.cutoff, adduct ? &*adduct : nullptr);
  }
  return {};
}

// The figures of the request beyond what the parse read itself.
Weighing Finish(FormulaDetails&& details, QStringView text, const ElementTable& table,
                const WeighingRequest& request) {
  Weighing weighing;
  static_cast<FormulaDetails&>(weighing) = std::move(details);
  if (request.hints) weighing.hints = FormulaHints(text, weighing.skipped, table);
  if (request.counted) weighing.counted = CountedFormula(weighing);
  if (request.uncertainty) weighing.uncertainty = FormulaWeightUncertainty(weighing);
  std::optional<Adduct> adduct;
  if (request.mass)
    WorkOut(weighing.mass, weighing, adduct, [&] {
      if (!request.ion.isEmpty()) adduct = IonOf(request, weighing, *request.mass != MassKind::Average);
      return WeighedMass(weighing, *request.mass, adduct ? &*adduct : nullptr, table);
    });
  if (request.pattern != PatternKind::None)
    WorkOut(weighing.pattern, weighing, adduct, [&] { return PatternOf(weighing, request, adduct); });
  if (!request.composition) weighing.composition.clear();
  if (!request.skipped && !request.hints) weighing.skipped.clear();
  return weighing;
}

// The weight and its runs alone: a formula the parse finds quiet has no
// hints to look for.
Weighing Noted(NotedWeight&& noted, QStringView text, const ElementTable& table, const WeighingRequest& request) {
  Weighing weighing;
  weighing.weight = noted.weight;
  if (request.mass) weighing.mass.value = noted.weight;
  if (noted.quiet) [[likely]]
    return weighing;
  weighing.skipped = std::move(noted.skipped);
  if (request.hints) weighing.hints = FormulaHints(text, weighing.skipped, table);
  if (!request.skipped && !request.hints) weighing.skipped.clear();
  return weighing;
}

}  // namespace

Weighing Weigh(QString& text, const ElementTable& table, const WeighingRequest& request) {
  if (!NeedsComposition(request)) return Noted(FormulaWeightNotingSkips(text, table), text, table, request);
  return Finish(FormulaWeightDetails(text, table), text, table, request);
}

Weighing Weigh(RewrittenFormula formula, const ElementTable& table, const WeighingRequest& request) {
  if (!NeedsComposition(request))
    return Noted(RewrittenWeightNotingSkips(formula.text, table), formula.text, table, request);
  return Finish(RewrittenWeightDetails(formula.text, table), formula.text, table, request);
}

}  // namespace pelorin
