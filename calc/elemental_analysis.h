#pragma once

#include "calc/element_ranges.h"
#include "calc/formula_details.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>
#include <span>
#include <vector>

namespace pelorin {

class ElementTable;

// An element's percentage by mass as an elemental analysis found it.
struct FoundPercent {
  QString symbol;
  double percent = 0;
};

// The atomic weight of a symbol, as the user's element table gives it; 0
// for a symbol the table does not hold.
using AtomicWeightOf = std::function<double(QStringView symbol)>;
// The weights of `table`, a symbol matched as the table matches it, whole.
AtomicWeightOf WeightsOf(const ElementTable& table);

// "C 69.49 H 6.21 N 8.09" (commas, semicolons and colons may stand between,
// as journals write "C, 69.49; H, 6.21"). BadQuery for a symbol the table
// does not hold, a percentage that is no number or lies outside 0-100, an
// element given twice, or percentages that add up past 100.
std::vector<FoundPercent> ParseFoundPercentages(QStringView text, const AtomicWeightOf& weightOf);

// A formula with its composition, each element with its atomic weight.
struct AnalysisFormula {
  QString text;
  std::vector<ElementAmount> composition;
};

// The formula `text` as the user's table weighs it. BadQuery, calling it a
// `what` ("formula", "solvent"), where the table cannot read all of it.
AnalysisFormula ReadAnalysisFormula(const QString& text, const ElementTable& table, const QString& what);

// The solvents a sample most often keeps, by name and formula: water,
// CH2Cl2, CHCl3, EtOAc, MeOH, Et2O, hexane, DMF, DMSO, toluene.
struct NamedSolvent {
  const char16_t* name;
  const char16_t* formula;
};
std::span<const NamedSolvent> CommonSolvents();
// Solvents given as "H2O, EtOAc, C6H6": a name of CommonSolvents (in any
// case) or a formula each; an empty list gives CommonSolvents. BadQuery
// naming one the table cannot read.
std::vector<AnalysisFormula> ReadSolvents(QStringView list, const ElementTable& table);

// Journals accept an analysis within this many percentage points.
inline constexpr double kAnalysisTolerance = 0.4;

struct AnalysisFit {
  QString formula;     // with its solvate: C20H20N2O3･0.5H2O
  double solvent = 0;  // molecules of solvent per formula
  double weight = 0;   // of the formula with its solvate
  std::vector<double> calculated;   // percent of each found element, in their order
  std::vector<double> differences;  // found - calculated
  double largest = 0;               // the largest difference, by size
  double sumOfSquares = 0;
  bool accepted = false;  // largest within kAnalysisTolerance
};

// The formula alone, and with each solvent in steps of 0.25 up to 2,
// ranked by the largest difference, then by the sum of squares, then the
// lighter first (C20H20N2O3 before C40H40N4O6, which fits as well).
std::vector<AnalysisFit> FitAnalysis(std::span<const FoundPercent> found, const AnalysisFormula& formula,
                                     std::span<const AnalysisFormula> solvents);

struct AnalysisSearch {
  std::vector<AnalysisFit> fits;  // every formula within the tolerance, best first
  bool stopped = false;           // at mostFits, or at mostTime
};

// Without a formula: every formula within `ranges` whose percentages lie
// within the tolerance of those found, and that passes FormulaRules when
// `rules` is set. Bounded by time and by the number of fits.
AnalysisSearch SearchAnalysis(std::span<const FoundPercent> found, std::span<const ElementRange> ranges,
                              const AtomicWeightOf& weightOf, bool rules = true, std::size_t mostFits = 1000,
                              std::chrono::milliseconds mostTime = std::chrono::milliseconds(2000));

// "Anal. Calcd for C20H20N2O3･0.5H2O: C, 69.55; H, 6.13; N, 8.11. Found: C,
// 69.49; H, 6.21; N, 8.09."
QString AnalysisLine(const AnalysisFit& fit, std::span<const FoundPercent> found);

}  // namespace pelorin
