#pragma once

// The one way into calc for the window, the bus and the batch weigher: a
// formula, an element table and a request of figures in; one value with
// the figures asked for out, each worked out from the one parse. The types
// a front end shows come with this header, and so do the inverse questions,
// which formulas fit what was measured (FindFormulas, FitAnalysis).

#include "calc/bench_weighing.h"
#include "calc/chemist_reading.h"
#include "calc/counted_formula.h"
#include "calc/elemental_analysis.h"
#include "calc/formula_details.h"
#include "calc/formula_finder.h"
#include "calc/formula_hints.h"
#include "calc/isotope_pattern.h"
#include "calc/weighed_mass.h"
#include "calc/weight_uncertainty.h"
#include "elements/element_table.h"
#include "platform/core/error.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pelorin {

// Which isotope pattern is asked for.
enum class PatternKind {
  None,
  Unit,  // one peak for each nominal mass
  // each isotopologue apart at its exact mass; with a resolving power, the
  // centroids an instrument of that power records of them
  Fine,
};

// The peaks a pattern keeps unless told otherwise: those of at least this
// percent of the largest.
inline constexpr double kDefaultCutOff = 0.1;

// Raises TypeMismatch naming `what` unless `percent` is a cut-off: a
// percentage of the largest peak from 0 to 100 (NaN and infinities are none).
void CheckCutOff(double percent, QStringView what);
// Raises TypeMismatch naming `what` unless `r` is a resolving power: a
// finite number above 0.
void CheckResolvingPower(double r, QStringView what);

// What to work out besides the weight, which is always worked out.
// A new figure is a field here and in Weighing, and a branch in Finish
// (weighing.cpp), which NeedsComposition must know of when it needs the
// elements read; a new kind of mass is a MassKind and a branch of
// WeighedMass, a new kind of pattern a PatternKind and a case of PatternOf.
struct WeighingRequest {
  bool composition = false;  // the elements read, with their amounts
  bool skipped = false;      // the runs the parse passed over
  bool hints = false;        // what was likely meant otherwise (the runs come too)
  bool counted = false;      // the formula as counted, in Hill order
  bool uncertainty = false;  // the weight's uncertainty from the standard atomic weights
  // The mass of this kind, of the ion when there is one; none asks no mass.
  std::optional<MassKind> mass;
  // The ion in the adduct notation ("[M+H]+", "[2M+Na]+", "[M-H2O+H]+");
  // empty for the molecule, or for the ion a charged formula is itself.
  QString ion;
  PatternKind pattern = PatternKind::None;  // of the ion when there is one
  double cutoff = kDefaultCutOff;  // percent of the largest peak; a peak equal to it is kept
  double resolvingPower = 0;  // the fine pattern's, m/FWHM; 0 for none: every isotopologue
  bool profile = false;       // with a resolving power, the profile the centroids come from
};

// Why a figure is missing, as a user is told it.
struct FigureFault {
  enum class Kind {
    Other,
    NoIsotopes,      // the isotope table lacks `symbol`
    DecimalAmount,   // decimal amounts have no pattern
    NoIonAtoms,      // the formula lacks atoms the ion takes away
    TooBroad,        // a pattern too broad to work out
    NoIon,           // no such ion, or one that cannot be formed
    ChargedFormula,  // an adduct asked of a formula that is an ion already
  };
  Kind kind = Kind::Other;
  QString symbol;
};

// Why a figure could not be worked out: the error it raised, and what of
// the formula caused it.
struct FigureFailure {
  Error error;
  FigureFault fault;
};

// A figure that can fail while the weight stands: its value, or why it
// could not be worked out; neither where it was not asked for.
template <typename T>
struct Figure {
  std::optional<T> value;
  // Held apart, so that a weighing that asks for little builds little.
  std::shared_ptr<const FigureFailure> failure;

  explicit operator bool() const { return value.has_value(); }
  // The value; raises the error where there is none.
  const T& operator*() const {
    if (value) [[likely]]
      return *value;
    if (failure) throw failure->error;
    throw std::logic_error("a figure that was not asked for");
  }
  const T* operator->() const { return &**this; }
};

// An element whose weight in the element table differs from the one the
// shipped table gives it (a user's table of other weights): the exact figures,
// which take the built-in isotope table's masses, do not follow it.
struct DifferentWeight {
  QString symbol;  // as the table stores it
  double tableWeight = 0;
  double shippedWeight = 0;
};

// The elements of `details`, counted more than 0 times, whose table weight
// differs from the shipped one; an element with no standard atomic weight
// (Tc, D) takes its isotope from the table's weight and is none of them.
std::vector<DifferentWeight> DifferentWeights(const FormulaDetails& details);

// For programmers, of a figure that stands beside such elements: "the
// element table gives H the weight 2.016, not the shipped 1.008: the exact
// figures take the isotope table's masses, not the element table's".
QString DifferentWeightsNote(const std::vector<DifferentWeight>& different);

// What one weighing gave: the weight, and every figure the request asked
// for (the others stay empty). The composition and the runs are
// FormulaDetails' own.
struct Weighing : FormulaDetails {
  std::vector<FormulaHint> hints;
  QString counted;
  std::optional<WeightUncertainty> uncertainty;
  Figure<double> mass;
  Figure<std::vector<IsotopePeak>> pattern;
  std::vector<IsotopePeak> profile;  // by mass, the highest 100; where asked and the pattern stands
  // Where an exact figure was asked for (any mass but the average, a
  // pattern) and the text holds a label or a charge: the text as a chemist
  // means it, which those figures read.
  std::optional<ChemistFormula> chemist;
  // Whether the parse found the formula quiet (read whole, nothing a hint
  // looks for), where only the weight, the runs and the hints were asked.
  bool quiet = false;
  // Where an exact figure (a monoisotopic or nominal mass, an ion's exact
  // m/z, a pattern) was asked for: the elements whose table weight it does
  // not follow.
  std::vector<DifferentWeight> differentWeights;
};

// A formula whose brackets its caller has rewritten to parentheses as
// FormulaWeight does: one with no "[", "{", "]" or "}", at most 32,767
// characters long. A request of the weight, the runs and the hints alone
// then weighs at the plain weight's speed when the parse finds the formula
// quiet (no hint can apply, nothing skipped). Its square brackets being
// parentheses, the exact figures and the hints read no label [13C] in it:
// a caller that shows them for a formula that is not quiet weighs the
// text as written.
struct RewrittenFormula {
  QStringView text;
};

// Weighs `text` on `table`: rewrites its brackets in place first as
// FormulaWeight does, keeping them so even where a later step raises.
// Raises what FormulaWeight raises, and what the hints' suggestions raise;
// a mass or a pattern that cannot be worked out is held in its figure.
Weighing Weigh(QString& text, const ElementTable& table, const WeighingRequest& request);
// The same for a caller that keeps `text` as it was written before an
// earlier weighing rewrote its brackets: the exact figures read `written`.
Weighing Weigh(QString& text, QStringView written, const ElementTable& table, const WeighingRequest& request);
Weighing Weigh(RewrittenFormula formula, const ElementTable& table, const WeighingRequest& request);
// The same into `into`, for a caller weighing formula after formula, whose
// storage it keeps from one to the next: afterwards it holds this
// weighing's figures alone.
void Weigh(RewrittenFormula formula, const ElementTable& table, const WeighingRequest& request, Weighing& into);

}  // namespace pelorin
