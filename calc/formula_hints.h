#pragma once

#include "calc/formula_details.h"
#include "elements/element_table.h"
#include "platform/core/general_number.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace pelorin {

// Texts that the weight rules read correctly by the rules, but very likely
// not as the writer meant, in the notations of other tools: CuSO4.5H2O,
// 13CO2, D2O, Ph3P, Xx2, Ｈ２Ｏ, CuSO4・5H2O. A hint never changes a weight.
enum class HintKind {
  HydratePoint,       // "." between a subscript and a digit-led term: CuSO4.5H2O
  IsotopeLabel,       // a leading mass number of a stable isotope: 13CO2
  Deuterium,          // D, where the table has no such symbol
  Tritium,            // T, likewise
  GroupAbbreviation,  // Me, Et, Ph, ...: skipped, or read as elements
  UnknownSymbol,      // Xx: no such element in the table
  WidthForm,          // full-width, subscript or superscript characters
  MiddleDot,          // "・" and other dots where "･" separates terms
  RomanNumeral,       // an oxidation state in brackets: Fe(III), read as iodine
  LowerCase,          // a common formula typed in small letters: co2, kmno4
  Dash,               // a dash between terms, which adds what follows: C6H12O6–H2O
  IndefiniteCount,    // n or x for a count: Fe2O3·nH2O
  ChemistReading,     // labels or a charge, which only the exact figures read: [13C]6H12O6, NH4+
};

struct FormulaHint {
  HintKind kind;
  // Where it lies in the formula, from 1 in UTF-16 units: `text`'s first
  // character, or for HydratePoint the point itself.
  int position = 0;
  QString text;      // what was typed: "4.5", "13C", "D", "Ph", "Xx", "Ｈ２Ｏ", "・"
  QString read;      // what the rules read of it: "H" for Ph; empty when skipped
  int group = -1;    // the group abbreviation's row, for its names
  // The whole formula to type instead, and its weight; empty and none when
  // there is nothing to suggest or it cannot be weighed.
  QString suggestion;
  std::optional<double> suggestedWeight;
  // ChemistReading: what the exact figures read of the whole text; `read`
  // holds the charge as superscripts ("²⁻").
  QString labels;          // the labels as written, blank between them: "[13C] D"
  int charge = 0;
  QString ion;             // the ion a bare sign likely meant: "Fe³⁺" for Fe3+, "SO₄²⁻" for SO42-
  QString ionWritten;      // that ion as the chemist's reading takes it: "Fe^3+"
  double exactMass = 0;    // monoisotopic, of the ion where charged (electrons counted); NaN where unknown
  double molarMass = 0;    // labelled atoms at their nuclides' masses, the rest at the table's weights
};

// The hints for `formula` (after the rewrite of its brackets, as
// FormulaWeightDetails leaves it), whose parse passed over `skipped`,
// looked up in `table` as the weight rules look; in order of position, at
// most the first eight or so. The suggestions are weighed on `table`, with
// its errors.
std::vector<FormulaHint> FormulaHints(QStringView formula, const std::vector<SkippedRun>& skipped,
                                      const ElementTable& table);

enum class HintLanguage { Japanese, English };

// One short sentence for `hint`: Japanese for the window, English for a
// script's stderr. Weights in the general number form of `numbers`.
QString HintSentence(const FormulaHint& hint, HintLanguage language, const GeneralNumberForm& numbers);

// Whether a skipped run is worth telling: runs of white space alone change
// no weight.
bool IsTellingRun(const SkippedRun& run);

}  // namespace pelorin
