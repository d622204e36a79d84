#include "calc/formula_rules.h"

#include <QStringView>

#include <algorithm>

namespace pelorin {

int RdbeValence(int atomicNumber) {
  switch (atomicNumber) {
    case 1: case 3: case 11: case 19: case 37: case 55: case 87:  // H and the alkali metals
    case 9: case 17: case 35: case 53: case 85:                   // the halogens
      return 1;
    case 5: case 13: case 31: case 49: case 81:  // B to Tl
    case 7: case 15: case 33: case 51: case 83:  // N to Bi
      return 3;
    case 6: case 14: case 32: case 50: case 82:  // C to Pb
      return 4;
    case 2: case 10: case 18: case 36: case 54: case 86:  // the noble gases
      return 0;
    default:  // O to Po, the alkaline earths, and every metal of no one valence
      return 2;
  }
}

namespace {

// The extended ranges of the element ratios to carbon (covering 99.99 % of
// the formulas of the Seven Golden Rules' database; data/README.md): the
// common ones (99.7 %) refuse sugar phosphates and nucleotides, O/C 1.5.
struct ExtendedRatio {
  QStringView symbol;
  double least, most;
};
constexpr ExtendedRatio kExtendedRatios[] = {
    {u"H", 0.1, 6}, {u"F", 0, 6}, {u"Cl", 0, 2}, {u"Br", 0, 2}, {u"N", 0, 4},
    {u"O", 0, 3},   {u"P", 0, 2}, {u"S", 0, 3},  {u"Si", 0, 1},
};

int Count(std::span<const int> counts, int index) { return index < 0 ? 0 : counts[std::size_t(index)]; }

}  // namespace

FormulaRules::FormulaRules(std::span<const ElementIsotopes* const> elements, bool chargedM) : chargedM_(chargedM) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ElementIsotopes& element = *elements[i];
    valenceLessTwo_.push_back(RdbeValence(element.principal->atomicNumber) - 2);
    const int index = int(i);
    if (element.symbol == u"C") carbon_ = index;
    if (element.symbol == u"N") n_ = index;
    if (element.symbol == u"O") o_ = index;
    if (element.symbol == u"P") p_ = index;
    if (element.symbol == u"S") s_ = index;
    for (const ExtendedRatio& ratio : kExtendedRatios)
      if (element.symbol == ratio.symbol) ratios_.push_back({index, ratio.least, ratio.most});
  }
}

int FormulaRules::TwiceRdbe(std::span<const int> counts) const {
  int twice = 2;
  for (std::size_t i = 0; i < valenceLessTwo_.size(); ++i) twice += counts[i] * valenceLessTwo_[i];
  return twice;
}

bool FormulaRules::Plausible(std::span<const int> counts) const {
  const int twice = TwiceRdbe(counts);
  const bool whole = twice % 2 == 0;
  if (whole ? twice < 0 : !chargedM_ || twice + 1 < 0) return false;
  if (carbon_ >= 0) {
    const int carbon = counts[std::size_t(carbon_)];
    if (carbon == 0) return false;
    for (const Ratio& ratio : ratios_) {
      const double r = double(counts[std::size_t(ratio.element)]) / carbon;
      if (r < ratio.least || r > ratio.most) return false;
    }
  }
  // The multiple element counts: where all of a set lie above their
  // threshold, each must stay below its cap.
  const int n = Count(counts, n_), o = Count(counts, o_), p = Count(counts, p_), s = Count(counts, s_);
  if (n > 1 && o > 1 && p > 1 && s > 1 && (n >= 10 || o >= 20 || p >= 4 || s >= 3)) return false;
  if (n > 3 && o > 3 && p > 3 && (n >= 11 || o >= 22 || p >= 6)) return false;
  if (o > 1 && p > 1 && s > 1 && (o >= 14 || p >= 3 || s >= 3)) return false;
  if (p > 1 && s > 1 && n > 1 && (p >= 3 || s >= 3 || n >= 4)) return false;
  if (n > 6 && o > 6 && s > 6 && (n >= 19 || o >= 14 || s >= 8)) return false;
  return true;
}

}  // namespace pelorin
