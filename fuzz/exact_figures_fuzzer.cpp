// libFuzzer target for the exact figures through the one weighing entry: the
// monoisotopic and nominal masses, an ion's m/z and the isotope patterns,
// unit, or (built as fine_figures_fuzzer) fine and centroided. The input's
// first byte chooses the mass kind and the ion, the next two the cut-off
// (now and then one outside 0-100), the fourth the fine pattern or its
// centroids, the rest is the formula as UTF-16, at most 48 units. A figure is a number in its range, or fails with
// one of its own errors and a reason that fits it; anything else, a crash, or
// a weight that differs from FormulaWeight's is a finding.
//
// Bounded so that a run does at least 10 M executions in 15 minutes on one
// core (1 M for the fine patterns): a unit pattern is asked for only of
// formulas of at most 400 atoms, a fine one of at most 24 and centroids of at
// most 8 (a pattern's cost grows with its spread and its isotopologues; the
// bounds themselves are the unit tests').
#include "calc/formula_weight.h"
#include "calc/weighing.h"
#include "elements/testing/atoms_file.h"
#include "platform/core/error.h"

#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

namespace {

using namespace pelorin;

constexpr qsizetype kMostUnits = 48;
constexpr double kMostAtomsForAPattern = 400;
// A fine pattern's isotopologues grow far faster with the atoms.
constexpr double kMostAtomsForAFinePattern = 24;
// And centroids, which sample the profile across the pattern, still faster.
constexpr double kMostAtomsForCentroids = 8;

// Symbols the isotope table holds, at their shipped weights and at others
// (O 16, a case twin CO), one it lacks (Me), one of no stable isotope (Tc)
// and deuterium.
const ElementTable& Table() {
  static const fixtures::AtomsFile atoms(fixtures::TextWeightAtoms(
      {{u"H", u"1.008"}, {u"C", u"12.011"}, {u"N", u"14.007"}, {u"O", u"16"}, {u"S", u"32.06"},
       {u"Cl", u"35.45"}, {u"Na", u"22.99"}, {u"K", u"39.098"}, {u"Sn", u"118.71"}, {u"CO", u"99"},
       {u"Me", u"15.035"}, {u"Tc", u"97"}, {u"D", u"2.014"}},
      16));
  return atoms.table();
}

[[noreturn]] void Finding(const char* what, const QString& formula, const QString& detail = {}) {
  std::fprintf(stderr, "exact_figures_fuzzer: %s: '%s' %s\n", what, qPrintable(formula), qPrintable(detail));
  std::abort();
}

// The error of a figure that failed is one of the figures' own, and its
// fault says the same.
void CheckFailure(const FigureFailure& failure, const QString& formula) {
  using Kind = FigureFault::Kind;
  const Kind kind = failure.fault.kind;
  switch (failure.error.code()) {
    case ErrorCode::NoIsotopes:
      // Other: a nuclide or symbol of the chemist's reading, which the
      // rules' composition does not name.
      if (kind != Kind::Other && (kind != Kind::NoIsotopes || failure.fault.symbol.isEmpty()))
        Finding("NoIsotopes without its symbol", formula, failure.error.message());
      return;
    case ErrorCode::NoPattern:
      if (kind != Kind::DecimalAmount && kind != Kind::TooBroad && kind != Kind::Other)
        Finding("NoPattern of another fault", formula, failure.error.message());
      return;
    case ErrorCode::NoIon:
      if (kind != Kind::NoIon && kind != Kind::NoIonAtoms && kind != Kind::ChargedFormula)
        Finding("NoIon of another fault", formula, failure.error.message());
      return;
    case ErrorCode::TypeMismatch:
      if (!failure.error.message().contains(QLatin1String("is no percentage"))) Finding("a type mismatch", formula);
      return;
    default: Finding("an error no figure raises", formula, failure.error.message());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::span<const Adduct> adducts = KnownAdducts();
  WeighingRequest request;
  request.mass = std::array{MassKind::Average, MassKind::Monoisotopic, MassKind::Nominal, MassKind::MostAbundant,
                            MassKind::Molar}[data[0] % 5];
  const std::size_t ion = (data[0] / 5) % (adducts.size() + 1);
  if (ion > 0) request.ion = adducts[ion - 1].name;
  const int cut = data[1] | (data[2] << 8);
  // Mostly 0-100 in hundredths; past it at times, and a few that are no
  // number at all.
  request.cutoff = cut < 65000 ? (cut % 10500) / 100.0 - 1
                               : std::array<double, 5>{-INFINITY, INFINITY, NAN, 100.0, 0.0}[cut % 5];

  const qsizetype units = std::min<qsizetype>(qsizetype((size - 4) / 2), kMostUnits);
  QString formula(units, Qt::Uninitialized);
  for (qsizetype i = 0; i < units; ++i) formula[i] = QChar(char16_t(data[4 + 2 * i] | (data[5 + 2 * i] << 8)));

  QString plain = formula;
  std::optional<double> weight;
  try {
    weight = FormulaWeight(plain, Table());
  } catch (const Error& error) {
    if (error.code() != ErrorCode::Overflow) Finding("the weight raised", formula, error.message());
  }

  // The atoms first, with the weight alone: a pattern only of a small
  // formula.
  WeighingRequest atomsOnly;
  atomsOnly.composition = true;
  QString text = formula;
  std::optional<Weighing> atoms;
  try {
    atoms = Weigh(text, Table(), atomsOnly);
  } catch (const Error& error) {
    if (weight || error.code() != ErrorCode::Overflow) Finding("the entry raised where the weight did not", formula);
    return 0;
  }
  if (!weight) Finding("the entry weighed where the weight raised", formula);
  if (std::memcmp(&atoms->weight, &*weight, sizeof(double)) != 0) Finding("another weight", formula);
  double count = 0;
  bool whole = true;
  for (const ElementAmount& element : atoms->composition) {
    count += std::fabs(element.amount);
    whole = whole && element.amount == std::floor(element.amount);
  }
  // The unit pattern; built as fine_figures_fuzzer, the fine one (3 inputs
  // in 4) or its centroids at a resolving power of 10,000, at a cut-off of
  // at least 10 % and of few atoms, which keeps each input quick (their own
  // bounds refuse what is too large).
#ifdef PELORIN_FUZZ_FINE
  const int kind = data[3] % 4 == 3 ? 2 : 1;
#else
  const int kind = 0;
#endif
  const double mostAtoms = std::array{kMostAtomsForAPattern, kMostAtomsForAFinePattern, kMostAtomsForCentroids}[kind];
  if (count <= mostAtoms) request.pattern = kind == 0 ? PatternKind::Unit : PatternKind::Fine;
  if (kind == 2) request.resolvingPower = 10'000;
  if (kind != 0 && request.cutoff >= 0 && request.cutoff < 10) request.cutoff += 10;

  text = formula;
  const Weighing weighing = Weigh(text, Table(), request);
  if (std::memcmp(&weighing.weight, &*weight, sizeof(double)) != 0) Finding("another weight with figures", formula);

  // Whole amounts, in the chemist's reading where there is one.
  if (weighing.chemist)
    for (const auto& atom : weighing.chemist->atoms) whole = whole && atom.amount == std::floor(atom.amount);

  if (weighing.mass) {
    const double mass = *weighing.mass;
    if (!std::isfinite(mass)) Finding("a mass not finite", formula);
    if (!request.ion.isEmpty() && !(mass > 0))
      Finding("an m/z not above 0", formula, request.ion + u' ' + QString::number(int(*request.mass)) + u' ' + QString::number(mass));
    if (*request.mass == MassKind::Nominal && request.ion.isEmpty() && whole && mass != std::floor(mass))
      Finding("a nominal mass not whole", formula);
  } else {
    if (!weighing.mass.failure) Finding("a mass neither given nor failed", formula);
    CheckFailure(*weighing.mass.failure, formula);
  }

  if (request.pattern != PatternKind::None) {
    const bool cutOff = request.cutoff >= 0 && request.cutoff <= 100;
    if (weighing.pattern) {
      if (!cutOff) Finding("a pattern past a cut-off outside 0-100", formula);
      const std::vector<IsotopePeak>& peaks = *weighing.pattern;
      double largest = 0;
      for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (!std::isfinite(peaks[i].mass) || !(peaks[i].intensity >= request.cutoff && peaks[i].intensity <= 100))
          Finding("a peak out of range", formula);
        largest = std::max(largest, peaks[i].intensity);
        if (kind == 0 && i > 0 && !(peaks[i].mass > peaks[i - 1].mass)) Finding("peaks out of order", formula);
      }
      // The unit pattern: only a formula of no atoms has no peaks, and the
      // largest is 100.
      // The atoms the pattern is of: the chemist's reading where there is one.
      double atomsRead = count;
      if (weighing.chemist) {
        atomsRead = 0;
        for (const auto& atom : weighing.chemist->atoms) atomsRead += std::fabs(atom.amount);
      }
      if (kind == 0 && peaks.empty() != (atomsRead == 0))
        Finding("a pattern of no peaks of some atoms, or of some of none", formula);
      if (kind == 0 && !peaks.empty() && largest != 100) Finding("no peak of 100", formula);
    } else {
      if (!weighing.pattern.failure) Finding("a pattern neither given nor failed", formula);
      CheckFailure(*weighing.pattern.failure, formula);
      if (!cutOff && weighing.pattern.failure->error.code() != ErrorCode::TypeMismatch &&
          weighing.pattern.failure->error.code() != ErrorCode::NoIsotopes)
        Finding("a cut-off outside 0-100 not refused as such", formula, weighing.pattern.failure->error.message());
    }
  }

  // What does not follow the table is said wherever an exact figure is
  // asked for, and only then.
  const bool exact = request.pattern != PatternKind::None || *request.mass != MassKind::Average;
  if (!exact && !weighing.differentWeights.empty()) Finding("different weights told of the average mass", formula);
  if (exact)
    for (const ElementAmount& element : atoms->composition)
      if (element.amount != 0 && element.symbol == QLatin1String("O") && weighing.differentWeights.empty())
        Finding("the table's O 16 not told of", formula);
  return 0;
}
