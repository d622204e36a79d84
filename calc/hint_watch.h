#pragma once

// What the formula parse can tell the hints while it reads anyway: whether
// a formula held anything that a hint looks for. The rules are the hints'
// own (formula_hints.cpp), seen from the parse's side: an abbreviation's
// first two letters, a point, a character the table must be asked about,
// and a coefficient that may be a mass number.

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelorin::calc_internal {

// The abbreviations of organic groups that the hints know, in the order of
// their table in formula_hints.cpp, which checks that it holds the same.
inline constexpr std::array<std::u16string_view, 15> kGroupAbbreviations{
    u"Me", u"Et", u"Pr", u"Bu", u"Ph", u"Bn", u"Bz", u"Ac", u"Ts", u"Ms", u"Tf", u"Boc", u"Cy", u"Cp", u"Piv"};

// The group an abbreviation's first two letters begin, from 1 (0: none),
// in a table built at compile time, since every letter run of every
// formula is asked (callgrind over weigh_bench's formulas: about 6
// instructions a run, 77 through the list).
class GroupIndex {
 public:
  consteval GroupIndex() {
    for (std::size_t i = 0; i < kGroupAbbreviations.size(); ++i) {
      const std::u16string_view abbreviation = kGroupAbbreviations[i];
      if (abbreviation.size() < 2 || abbreviation.size() > 3) throw "an abbreviation of two or three letters";
      std::uint8_t& slot = slots_[Slot(abbreviation[0], abbreviation[1])];
      if (slot != 0) throw "no two abbreviations with the same first two letters";
      slot = std::uint8_t(i + 1);
      seconds_[std::size_t(abbreviation[0] - u'A')] |= std::uint32_t(1) << (abbreviation[1] - u'a');
    }
  }

  // Whether an abbreviation begins with a capital and the small letter
  // behind it, given as the numbers of their letters from 0: a bit of a
  // word for each capital.
  bool MayBeginLetters(unsigned capital, unsigned small) const { return seconds_[capital % 26] >> (small % 32) & 1; }
  // The abbreviation's index in kGroupAbbreviations that begins with these
  // two letters (a capital and a small one), -1 for none.
  int Begun(char16_t capital, char16_t small) const { return int(slots_[Slot(capital, small)]) - 1; }

 private:
  static constexpr std::size_t Slot(char16_t capital, char16_t small) {
    return std::size_t(capital - u'A') * 26 + std::size_t(small - u'a');
  }
  std::array<std::uint8_t, 26 * 26> slots_{};
  std::array<std::uint32_t, 26> seconds_{};
};

inline constexpr GroupIndex kGroupIndex;

// Told of every element and number run of one parse, in order: whether the
// formula is quiet, no hint being able to apply to it (FormulaHints gives
// none), provided that the parse skipped nothing. That is so where every
// character was read by the grammar and none of these was read:
//   an element whose letters may begin a group abbreviation: "Pr" in PrOH,
//     "Ac" in AcOH, where the hints look further;
//   an element that begins with anything but an ASCII letter, which only a
//     table of the user's could hold, and which the hints look at;
//   a number run with a point: 0.95 in Fe0.95O, 4.5 in CuSO4.5H2O;
//   a coefficient of two or three digits before a capital: 13 in 13CO2.
// Everything else a hint looks for is a character the parse skips.
class HintWatch {
 public:
  HintWatch(const char16_t* chars, qsizetype size) : chars_(chars), size_(size) {}

  // An element read from the `size` characters at `at`: a first one and
  // the small letters behind it, "a" to "z".
  void Element(qsizetype at, qsizetype size) {
    const unsigned capital = unsigned(chars_[at] - u'A');
    if (capital < 26) [[likely]] {
      if (size >= 2) loud_ |= kGroupIndex.MayBeginLetters(capital, unsigned(chars_[at + 1] - u'a'));
    } else {
      loud_ |= unsigned(chars_[at] - u'a') >= 26;
    }
  }
  // A number run from `begin` to `end`: a coefficient or a subscript, with
  // or without a point.
  void Number(qsizetype begin, qsizetype end, bool point, bool coefficient) {
    loud_ |= point || (coefficient && end - begin >= 2 && end - begin <= 3 && end < size_ &&
                       unsigned(chars_[end] - u'A') < 26);
  }
  bool Quiet() const { return !loud_; }

 private:
  const char16_t* chars_;
  qsizetype size_;
  bool loud_ = false;
};

}  // namespace pelorin::calc_internal
