#pragma once

// The rules the hints look by, in one place: the group abbreviations, the
// characters that stand for others, and what the formula parse tells the
// hints while it reads anyway (HintWatch), whether a formula held anything
// that a hint looks for: an abbreviation's first two letters, a point, a
// character the table must be asked about, and a coefficient that may be a
// mass number. The hints find (hint_finder.cpp) and word
// (hint_sentence.cpp) by them.

#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelorin::calc_internal {

// The usual abbreviations of organic groups, and what they stand for.
struct Group {
  std::u16string_view abbreviation;
  const char* formula;
  const char16_t* japanese;
  const char* english;
};

inline constexpr std::array<Group, 15> kGroups{{
    {u"Me", "CH3", u"メチル基", "methyl"},
    {u"Et", "C2H5", u"エチル基", "ethyl"},
    {u"Pr", "C3H7", u"プロピル基", "propyl"},
    {u"Bu", "C4H9", u"ブチル基", "butyl"},
    {u"Ph", "C6H5", u"フェニル基", "phenyl"},
    {u"Bn", "C7H7", u"ベンジル基", "benzyl"},
    {u"Bz", "C7H5O", u"ベンゾイル基", "benzoyl"},
    {u"Ac", "C2H3O", u"アセチル基", "acetyl"},
    {u"Ts", "C7H7SO2", u"トシル基", "tosyl"},
    {u"Ms", "CH3SO2", u"メシル基", "mesyl"},
    {u"Tf", "CF3SO2", u"トリフリル基", "triflyl"},
    {u"Boc", "C5H9O2", u"Boc基", "Boc"},
    {u"Cy", "C6H11", u"シクロヘキシル基", "cyclohexyl"},
    {u"Cp", "C5H5", u"シクロペンタジエニル基", "cyclopentadienyl"},
    {u"Piv", "C5H9O", u"ピバロイル基", "pivaloyl"},
}};

// The group an abbreviation's first two letters begin, from 1 (0: none),
// in a table built at compile time, since every letter run of every
// formula is asked, where a walk through the list would cost ten times more.
class GroupIndex {
 public:
  consteval GroupIndex() {
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
      const std::u16string_view abbreviation = kGroups[i].abbreviation;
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
  // The abbreviation's index in kGroups that begins with these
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
//   an element that begins with anything but a capital, which the hints
//     look at: co in co2, a symbol of the user's own;
//   a Roman numeral in brackets behind a letter, with no count behind it:
//     (III) in Fe(III);
//   a number run with a point: 0.95 in Fe0.95O, 4.5 in CuSO4.5H2O;
//   a coefficient of two or three digits before a capital: 13 in 13CO2;
//   a coefficient right behind "(" and before a symbol and ")": the label
//     [2H] in [2H]2O, its brackets rewritten;
//   a "+" that ends the text: the charge of NH4+.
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
      else if (at > 1 && chars_[at - 1] == u'(') [[unlikely]]
        loud_ |= NumeralFrom(at);
    } else {
      loud_ = true;
    }
  }
  // A number run from `begin` to `end`: a coefficient or a subscript, with
  // or without a point.
  void Number(qsizetype begin, qsizetype end, bool point, bool coefficient) {
    loud_ |= point || (coefficient && end - begin >= 2 && end - begin <= 3 && end < size_ &&
                       unsigned(chars_[end] - u'A') < 26);
    if (coefficient && begin > 0 && chars_[begin - 1] == u'(') [[unlikely]]
      loud_ |= LabelFollows(end);
  }
  bool Quiet() const { return !loud_ && (size_ == 0 || chars_[size_ - 1] != u'+'); }

 private:
  // I, V and X from `at` to a ")" with no number behind, behind a letter
  // and "(": III) in Fe(III).
  bool NumeralFrom(qsizetype at) const {
    if (unsigned((chars_[at - 2] | 0x20) - u'a') >= 26) return false;
    for (; at < size_ && (chars_[at] == u'I' || chars_[at] == u'V' || chars_[at] == u'X'); ++at) {
    }
    return at < size_ && chars_[at] == u')' &&
           (at + 1 == size_ || !((chars_[at + 1] >= u'0' && chars_[at + 1] <= u'9') || chars_[at + 1] == u'.'));
  }

  // A symbol and ")" from `at`: 13C) in (13C)6H12O6.
  bool LabelFollows(qsizetype at) const {
    if (at >= size_ || unsigned((chars_[at] | 0x20) - u'a') >= 26) return false;
    for (++at; at < size_ && unsigned(chars_[at] - u'a') < 26; ++at) {
    }
    return at < size_ && chars_[at] == u')';
  }

  const char16_t* chars_;
  qsizetype size_;
  bool loud_ = false;
};

// Common formulas, which a text in small letters most likely means: co2 is
// CO2 where the rules read Co2.
inline constexpr std::array kCommonFormulas{
    "CO2",   "CO",    "NO2",   "NO",    "N2O",   "SO2",   "SO3",   "H2O2",  "NaCl",  "KCl",    "HCl",
    "HF",    "HBr",   "HI",    "NaOH",  "KOH",   "KMnO4", "CaCO3", "NH3",   "CH4",   "CH3OH",  "C2H5OH",
    "HNO3",  "H2SO4", "H3PO4", "NaHCO3", "Na2CO3", "MgSO4", "CuSO4", "AgNO3", "CaCl2", "MgCl2", "KNO3",
    "NaNO3", "CS2",   "SiO2",  "TiO2",  "Al2O3", "Fe2O3", "ZnO",   "MnO2",  "NaBr",  "KI",     "CaO",
    "MgO",   "BaSO4", "C6H12O6", "C6H6", "CCl4", "CHCl3", "CH2Cl2", "NaF",  "LiCl",  "KBr",    "SnCl2"};

// Dots that look like the hydrate separator "･" and are not it: the
// katakana middle dot an input method gives, and those of other scripts.
constexpr bool IsDotLookAlike(char16_t c) {
  return c == u'\u30FB' || c == u'\u00B7' || c == u'\u2022' || c == u'\u2219' || c == u'\u22C5' ||
         c == u'\u2027' || c == u'\u0387';
}

enum class Width { Full, Subscript, Superscript };

// The ASCII character that a full-width form, a subscript or a superscript
// stands for: "Ｈ" for H, "₂" for 2.
constexpr std::optional<std::pair<char16_t, Width>> AsciiOf(char16_t c) {
  if (c >= u'\uFF01' && c <= u'\uFF5E') return std::pair{char16_t(c - 0xFEE0), Width::Full};
  if (c >= u'\u2080' && c <= u'\u2089') return std::pair{char16_t(u'0' + (c - 0x2080)), Width::Subscript};
  if (c >= u'\u2074' && c <= u'\u2079') return std::pair{char16_t(u'0' + (c - 0x2070)), Width::Superscript};
  switch (c) {
    case u'\u2070': return std::pair{u'0', Width::Superscript};
    case u'\u00B9': return std::pair{u'1', Width::Superscript};
    case u'\u00B2': return std::pair{u'2', Width::Superscript};
    case u'\u00B3': return std::pair{u'3', Width::Superscript};
    case u'\u208A': return std::pair{u'+', Width::Subscript};
    case u'\u208D': return std::pair{u'(', Width::Subscript};
    case u'\u208E': return std::pair{u')', Width::Subscript};
    default: return std::nullopt;
  }
}

// The value of a superscript digit, 2 for ²; none for anything else: the
// mass numbers and charges a chemist writes raised (¹³C, SO₄²⁻).
constexpr std::optional<int> SuperscriptDigit(char16_t c) {
  const std::optional<std::pair<char16_t, Width>> ascii = AsciiOf(c);
  if (!ascii || ascii->second != Width::Superscript || ascii->first < u'0' || ascii->first > u'9') return std::nullopt;
  return ascii->first - u'0';
}

}  // namespace pelorin::calc_internal
