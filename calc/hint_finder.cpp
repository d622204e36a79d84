#include "calc/formula_hints.h"

#include "calc/formula_weight.h"
#include "calc/hint_rules.h"
#include "calc/isotope_table.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace pelorin {

namespace {

using calc_internal::AsciiOf;
using calc_internal::SuperscriptDigit;
using calc_internal::Group;
using calc_internal::IsDotLookAlike;
using calc_internal::kGroups;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsNumberChar(QChar c) { return IsDigit(c) || c == u'.'; }
bool IsUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool IsSeparator(QChar c) { return c == u'+' || c == u'\uFF65'; }

// The group a letter run spells: plainly, the one of kGroups whose
// abbreviation equals it, looked up by its first two letters.
const Group* GroupOf(QStringView run) {
  if (run.size() < 2 || run.size() > 3 || !IsUpper(run[0]) || !IsLower(run[1])) return nullptr;
  const int index = calc_internal::kGroupIndex.Begun(run[0].unicode(), run[1].unicode());
  if (index < 0) return nullptr;
  const Group& group = kGroups[std::size_t(index)];
  if (group.abbreviation.size() != std::size_t(run.size())) return nullptr;
  if (run.size() == 3 && run[2] != group.abbreviation[2]) return nullptr;
  return &group;
}

// A formula's hints end after these, so that a long text of them costs no
// more than a few weighings of it.
constexpr std::size_t kMostHints = 8;
// A Jet text column holds at most 255 characters.
constexpr qsizetype kLongestSymbol = 255;


// The letter run the table looks at: a capital and the small letters behind it.
qsizetype LetterRunEnd(QStringView text, qsizetype at) {
  qsizetype end = at + 1;
  while (end < text.size() && IsLower(text[end])) ++end;
  return end;
}

qsizetype NumberRunEnd(QStringView text, qsizetype at) {
  while (at < text.size() && IsNumberChar(text[at])) ++at;
  return at;
}

// What the rules read of a letter run on its own: each symbol the table
// finds, the first letter skipped where it finds none ("Ph" reads "H").
QString ReadOf(QStringView run, const ElementTable& table) {
  QString read;
  for (qsizetype at = 0; at < run.size();) {
    const QString symbol = table.FindElementSymbol(run.sliced(at));
    if (symbol.isEmpty()) {
      ++at;
    } else {
      read += symbol;
      at += symbol.size();
    }
  }
  return read;
}

// Where a coefficient may stand: at the start of the formula, of a bracket
// or of a term.
bool StartsGroupOrTerm(QStringView text, qsizetype at) {
  return at == 0 || text[at - 1] == u'(' || IsSeparator(text[at - 1]);
}

// Digits of a coefficient that a mass number could stand for: two or
// three, with a capital behind them (13 in 13CO2).
bool MayBeMassNumber(QStringView text, qsizetype at, qsizetype end) {
  const QStringView digits = text.sliced(at, end - at);
  return digits.size() >= 2 && digits.size() <= 3 && std::all_of(digits.begin(), digits.end(), IsDigit) &&
         end < text.size() && IsUpper(text[end]);
}

class HintFinder {
 public:
  // A `nested` finder looks at a suggestion, and suggests nothing itself.
  HintFinder(QStringView formula, const std::vector<SkippedRun>& skipped, const ElementTable& table,
             bool nested = false)
      : text_(formula), skipped_(skipped), table_(table), lookups_(table), nested_(nested) {}

  std::vector<FormulaHint> Find() {
    LowerCase();
    for (qsizetype at = 0; at < text_.size() && hints_.size() < kMostHints;) {
      const QChar c = text_[at];
      const bool followed = at + 1 < text_.size() && (IsUpper(text_[at + 1]) || IsDigit(text_[at + 1]));
      if (IsDigit(c) && StartsGroupOrTerm(text_, at)) {
        at = Coefficient(at);
      } else if (IsNumberChar(c)) {
        at = Subscript(at);
      } else if (IsUpper(c)) {
        at = Letters(at);
      } else if (at > 0 && followed && QStringView(u"-\u2013\u2014\u2212").contains(c) && PrefixBefore(at + 1) == 0) {
        // C6H12O6–H2O: the dash is skipped, and the water added.
        Add(HintKind::Dash, at, text_.sliced(at, 1));
        ++at;
      } else if (c == u'n' && followed && IsUpper(text_[at + 1]) && PrefixBefore(at + 1) == 0 &&
                 (StartsGroupOrTerm(text_, at) || IsDotLookAlike(text_[at - 1].unicode()))) {
        // Fe2O3·nH2O: n for a count the formula does not give.
        Add(HintKind::IndefiniteCount, at, text_.sliced(at, 1)).read = ReadOf(text_.sliced(at, 1), table_);
        ++at;
      } else {
        ++at;
      }
    }
    LookAlikes();
    // Mostly found in order already, and stable_sort takes a buffer first.
    const auto before = [](const FormulaHint& a, const FormulaHint& b) { return a.position < b.position; };
    if (!std::is_sorted(hints_.begin(), hints_.end(), before)) std::stable_sort(hints_.begin(), hints_.end(), before);
    return std::move(hints_);
  }

 private:
  FormulaHint& Add(HintKind kind, qsizetype at, QStringView text) {
    FormulaHint hint;
    hint.kind = kind;
    hint.position = int(at + 1);
    hint.text = text.toString();
    hints_.push_back(std::move(hint));
    return hints_.back();
  }

  // A suggestion is weighed before it is offered: one that weighs nothing,
  // cannot be weighed, or that the rules would read otherwise again (it is
  // not quiet) is none, and the hint says in words what was meant.
  void Suggest(FormulaHint& hint, QString suggestion) {
    QString weighed = suggestion;
    if (nested_) return;
    try {
      const NotedWeight noted = FormulaWeightNotingSkips(weighed, table_);
      if (noted.weight == 0 || !noted.skipped.empty()) return;
      if (!noted.quiet && !HintFinder(weighed, noted.skipped, table_, true).Find().empty()) return;
      hint.suggestedWeight = noted.weight;
      hint.suggestion = std::move(suggestion);
    } catch (const std::exception&) {
    }
  }

  // 13 in 13CO2: a mass number of the element behind it, read as a
  // coefficient. Only two digits or more: 2H2O, 5H2O and 3NaCl are ordinary
  // coefficients, whatever isotopes H, O or Na have.
  qsizetype Coefficient(qsizetype at) {
    const qsizetype end = NumberRunEnd(text_, at);
    // In brackets of its own, (13C) was the label [13C], which the exact
    // figures' hint tells of.
    const bool bracketed = at > 0 && text_[at - 1] == u'(' && end < text_.size() &&
                           text_.sliced(LetterRunEnd(text_, end)).startsWith(u')');
    if (MayBeMassNumber(text_, at, end) && !bracketed) {
      const QStringView digits = text_.sliced(at, end - at);
      const QStringView symbol = SymbolOf(text_.sliced(end, LetterRunEnd(text_, end) - end));
      if (!symbol.isEmpty() && NuclideOf(symbol, digits.toInt())) {
        FormulaHint& hint = Add(HintKind::IsotopeLabel, at, text_.sliced(at, end - at + symbol.size()));
        hint.read = digits.toString();
      }
    }
    return end;
  }

  // 4.5 in CuSO4.5H2O: a subscript, a point, and digits that begin a term,
  // where the term behind holds no fraction of its own. Fe0.95O, H1.5 and
  // La1.85Sr0.15CuO4 are fractions as written, and stay quiet.
  qsizetype Subscript(qsizetype at) {
    const qsizetype end = NumberRunEnd(text_, at);
    const QStringView run = text_.sliced(at, end - at);
    const qsizetype point = run.indexOf(u'.');
    const bool behindItem = at > 0 && (IsUpper(text_[at - 1]) || IsLower(text_[at - 1]) || text_[at - 1] == u')');
    if (behindItem && point > 0 && point + 1 < run.size() && run.count(u'.') == 1 &&
        run.first(point).toInt() > 0 && end < text_.size() && (IsUpper(text_[end]) || text_[end] == u'(') &&
        !TermHoldsFraction(end)) {
      FormulaHint& hint = Add(HintKind::HydratePoint, at, run);
      hint.position = int(at + point + 1);
      QString hydrate = text_.toString();
      hydrate[at + point] = u'\uFF65';
      Suggest(hint, std::move(hydrate));
    }
    return end;
  }

  bool TermHoldsFraction(qsizetype at) const {
    int depth = 0;
    for (; at < text_.size(); ++at) {
      const QChar c = text_[at];
      if (c == u'(') ++depth;
      if (c == u')' && --depth < 0) return false;
      if (IsSeparator(c) && depth == 0) return false;
      if (c == u'.') return true;
    }
    return false;
  }

  qsizetype Letters(qsizetype at) {
    const qsizetype end = LetterRunEnd(text_, at);
    const QStringView run = text_.sliced(at, end - at);
    // A run the parse read is a symbol of the table, and only a group's
    // abbreviation can then be meant otherwise: no need to look it up.
    const Group* const group = GroupOf(run);
    const bool skipped = Skipped(at);
    if (RomanNumeral(at)) return end;
    if (!group && !skipped) return end;
    const QStringView symbol = SymbolOf(run);
    if (group && IsGroupAt(at, end)) {
      const qsizetype from = at - PrefixBefore(at);
      FormulaHint& hint = Add(HintKind::GroupAbbreviation, from, text_.sliced(from, end - from));
      hint.group = int(group - kGroups.data());
      hint.read = symbol.isEmpty() ? ReadOf(run, table_) : symbol.toString();
      Suggest(hint, WithGroupsWritten());
    } else if (symbol.isEmpty() && (run == u"D" || run == u"T")) {
      Add(run == u"D" ? HintKind::Deuterium : HintKind::Tritium, at, run);
    } else if (symbol.isEmpty()) {
      Add(HintKind::UnknownSymbol, at, run);
    }
    return end;
  }

  // Whether the letter run from `at` to `end` stands for a group: one
  // the table does not read, or a group among organic parts.
  bool IsGroupAt(qsizetype at, qsizetype end) {
    const QStringView run = text_.sliced(at, end - at);
    return GroupOf(run) && (SymbolOf(run).isEmpty() || OrganicAround(at, end));
  }

  // The alkyl prefix before a group, i, n, s or t, with or without a
  // hyphen: iPr in iPrOH, t-Bu in t-BuOH; its length, 0 for none.
  qsizetype PrefixBefore(qsizetype at) const {
    const QStringView run = text_.sliced(at, LetterRunEnd(text_, at) - at);
    if (run != u"Pr" && run != u"Bu") return 0;
    const qsizetype hyphen = at > 0 && text_[at - 1] == u'-' ? 1 : 0;
    const qsizetype prefix = at - hyphen - 1;
    if (prefix < 0 || !QStringView(u"inst").contains(text_[prefix])) return 0;
    if (prefix > 0 && (IsUpper(text_[prefix - 1]) || IsLower(text_[prefix - 1]))) return 0;
    return hyphen + 1;
  }

  // The formula with every group written out and its prefix left away:
  // EtOAc as (C2H5)O(C2H3O), iPrOH as (C3H7)OH.
  QString WithGroupsWritten() {
    QString written;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text_.size(); ++at) {
      if (!IsUpper(text_[at])) continue;
      const qsizetype end = LetterRunEnd(text_, at);
      if (IsGroupAt(at, end)) {
        written += text_.sliced(copied, at - PrefixBefore(at) - copied);
        written += u'(' + QLatin1String(GroupOf(text_.sliced(at, end - at))->formula) + u')';
        copied = end;
      }
      at = end - 1;
    }
    return written + text_.sliced(copied).toString();
  }

  // Fe(III): an oxidation state in brackets behind an element, whose
  // letters the rules read as iodine or vanadium. The suggestion leaves
  // it away, as it changes no weight.
  bool RomanNumeral(qsizetype at) {
    if (at < 2 || text_[at - 1] != u'(' || (!IsUpper(text_[at - 2]) && !IsLower(text_[at - 2]))) return false;
    qsizetype close = at;
    while (close < text_.size() && QStringView(u"IVX").contains(text_[close])) ++close;
    if (close == at || close >= text_.size() || text_[close] != u')' || close - at > 4) return false;
    if (close < text_.size() - 1 && IsNumberChar(text_[close + 1])) return false;  // (V)2 counts vanadium
    FormulaHint& hint = Add(HintKind::RomanNumeral, at - 1, text_.sliced(at - 1, close + 2 - at));
    const QStringView numeral = text_.sliced(at, close - at);
    const bool one = std::all_of(numeral.begin(), numeral.end(), [&](QChar c) { return c == numeral[0]; });
    hint.read = one && numeral.size() > 1 ? QStringLiteral("%1 %2").arg(numeral.size()).arg(numeral[0])
                                          : ReadOf(numeral, table_);
    Suggest(hint, text_.first(at - 1).toString() + text_.sliced(close + 1).toString());
    return true;
  }

  // A group abbreviation that is also an element (Pr, Ac, Ts) is read as
  // the group only among organic parts: carbon, another group, an OH right
  // behind (AcOH, PrOH), an O right before (NaOAc, OTs), or the anhydride
  // Ac2O; PrCl3, Pr(OH)3 and Pr2O3 are praseodymium's.
  bool OrganicAround(qsizetype at, qsizetype end) {
    const QStringView after = text_.sliced(end);
    if (after.startsWith(u"OH") || (at > 0 && text_[at - 1] == u'O')) return true;
    if (after == u"2O") return true;
    if (!organic_) {
      organic_ = false;
      for (qsizetype at = 0; at < text_.size() && !*organic_; ++at) {
        if (!IsUpper(text_[at])) continue;
        const qsizetype runEnd = LetterRunEnd(text_, at);
        const QStringView run = text_.sliced(at, runEnd - at);
        const QStringView symbol = SymbolOf(run);
        organic_ = symbol.compare(u"C", Qt::CaseInsensitive) == 0 || (GroupOf(run) && symbol.isEmpty());
        at = runEnd - 1;
      }
    }
    return *organic_;
  }

  // co2 and kmno4: a common formula typed in small letters, which the
  // rules read otherwise (Co2; nobelium).
  void LowerCase() {
    if (std::any_of(text_.begin(), text_.end(), IsUpper) || !std::any_of(text_.begin(), text_.end(), IsLower)) return;
    for (const char* common : calc_internal::kCommonFormulas) {
      const QString formula = QString::fromLatin1(common);
      if (text_.compare(formula, Qt::CaseInsensitive) != 0) continue;
      QString read = formula, typed = text_.toString();
      if (FormulaWeight(read, table_) == FormulaWeight(typed, table_)) return;  // h2o reads as H2O
      FormulaHint& hint = Add(HintKind::LowerCase, 0, text_);
      hint.read = ReadOf(text_, table_);
      Suggest(hint, formula);
      return;
    }
  }

  // Full-width, subscript and superscript characters, and dots that look
  // like the separator: one hint for each kind, at its first run, with the
  // whole formula typed plainly as the suggestion.
  // A superscript mass number (¹³C) and a superscript charge at the end
  // (SO₄²⁻) are the chemist's reading's, not the rules': the plain text
  // leaves the charge away, and no plain text counts a nuclide.
  void LookAlikes() {
    qsizetype widthAt = -1, widthEnd = -1, dotAt = -1;
    bool massNumber = false;
    qsizetype end = text_.size();
    while (end > 0 && (text_[end - 1] == u'\u207A' || text_[end - 1] == u'\u207B')) --end;
    if (end < text_.size())
      while (end > 0 && SuperscriptDigit(text_[end - 1].unicode())) --end;
    for (qsizetype at = 0; at < text_.size(); ++at) {
      const char16_t c = text_[at].unicode();
      if (c < 0x80) [[likely]]
        continue;
      const auto ascii = AsciiOf(c);
      if (IsDotLookAlike(c)) {
        if (dotAt < 0) dotAt = at;
      } else if (SuperscriptDigit(c) && at + 1 < text_.size()) {
        qsizetype digits = at;
        while (digits < text_.size() && SuperscriptDigit(text_[digits].unicode())) ++digits;
        if (digits < text_.size() && IsUpper(text_[digits])) {
          massNumber = true;
          at = digits - 1;
          continue;
        }
      }
      if (ascii && at < end) {
        if (widthAt < 0) widthAt = widthEnd = at;
        if (widthEnd == at) widthEnd = at + 1;
      }
    }
    if (widthAt < 0 && dotAt < 0) return;
    // The blanks behind a dot go with it: CuSO4∙ 5H2O as CuSO4･5H2O.
    QString plain;
    plain.reserve(end);
    for (qsizetype at = 0; at < end; ++at) {
      const QChar c = text_[at];
      if (c.unicode() < 0x80) plain += c;
      else if (IsDotLookAlike(c.unicode())) {
        plain += u'\uFF65';
        while (at + 1 < end && text_[at + 1].isSpace()) ++at;
      } else if (const auto ascii = AsciiOf(c.unicode())) plain += QChar(ascii->first);
      else plain += c;
    }
    if (widthAt >= 0) {
      FormulaHint& hint = Add(HintKind::WidthForm, widthAt, text_.sliced(widthAt, widthEnd - widthAt));
      if (!massNumber) Suggest(hint, plain);
    }
    // Fe2O3·nH2O has no count to suggest.
    const bool indefinite = std::any_of(hints_.begin(), hints_.end(),
                                        [](const FormulaHint& h) { return h.kind == HintKind::IndefiniteCount; });
    if (dotAt >= 0) {
      FormulaHint& hint = Add(HintKind::MiddleDot, dotAt, text_.sliced(dotAt, 1));
      if (!massNumber && !indefinite) Suggest(hint, plain);
    }
  }

  // Whether the parse passed over the character at `at`; asked in order
  // of position, so that the runs are gone through once.
  bool Skipped(qsizetype at) {
    const qsizetype position = at + 1;
    while (nextSkipped_ < skipped_.size() &&
           skipped_[nextSkipped_].position + skipped_[nextSkipped_].text.size() <= position)
      ++nextSkipped_;
    return nextSkipped_ < skipped_.size() && skipped_[nextSkipped_].position <= position;
  }

  // The stored symbol a letter run spells, as the weight rules find it.
  // No stored symbol is longer than a text column holds, and a run past
  // the 16 bits a lookup takes lies behind a surplus ")", where the rules
  // read nothing.
  QStringView SymbolOf(QStringView run) {
    if (run.size() > kLongestSymbol) return {};
    return lookups_.ElementAt(run).symbol;
  }

  QStringView text_;
  const std::vector<SkippedRun>& skipped_;
  const ElementTable& table_;
  // The calculation's own lookups for the letter runs of every formula;
  // the rarer looks go to the table.
  ElementLookups lookups_;
  std::size_t nextSkipped_ = 0;
  std::optional<bool> organic_;  // carbon or a group elsewhere in the formula
  const bool nested_;
  std::vector<FormulaHint> hints_;
};

}  // namespace

std::vector<FormulaHint> FormulaHints(QStringView formula, const std::vector<SkippedRun>& skipped,
                                      const ElementTable& table) {
  return HintFinder(formula, skipped, table).Find();
}

}  // namespace pelorin
