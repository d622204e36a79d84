#include "calc/formula_hints.h"

#include "calc/formula_weight.h"
#include "calc/hint_rules.h"
#include "calc/stable_isotopes.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace pelorin {

namespace {

using calc_internal::AsciiOf;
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
  HintFinder(QStringView formula, const std::vector<SkippedRun>& skipped, const ElementTable& table)
      : text_(formula), skipped_(skipped), table_(table), lookups_(table) {}

  std::vector<FormulaHint> Find() {
    for (qsizetype at = 0; at < text_.size() && hints_.size() < kMostHints;) {
      const QChar c = text_[at];
      if (IsDigit(c) && StartsGroupOrTerm(text_, at)) {
        at = Coefficient(at);
      } else if (IsNumberChar(c)) {
        at = Subscript(at);
      } else if (IsUpper(c)) {
        at = Letters(at);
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
    hints_.push_back({kind, int(at + 1), text.toString(), QString(), -1, QString(), std::nullopt});
    return hints_.back();
  }

  // Nothing is suggested that weighs nothing or cannot be weighed either.
  void Suggest(FormulaHint& hint, QString suggestion) {
    QString weighed = suggestion;
    try {
      const double weight = FormulaWeight(weighed, table_);
      if (weight == 0) return;
      hint.suggestedWeight = weight;
      hint.suggestion = std::move(suggestion);
    } catch (const std::exception&) {
    }
  }

  // 13 in 13CO2: a mass number of the element behind it, read as a
  // coefficient. Only two digits or more: 2H2O, 5H2O and 3NaCl are ordinary
  // coefficients, whatever isotopes H, O or Na have.
  qsizetype Coefficient(qsizetype at) {
    const qsizetype end = NumberRunEnd(text_, at);
    if (MayBeMassNumber(text_, at, end)) {
      const QStringView digits = text_.sliced(at, end - at);
      const QStringView symbol = SymbolOf(text_.sliced(end, LetterRunEnd(text_, end) - end));
      if (!symbol.isEmpty() && calc_internal::IsStableMassNumber(symbol, digits.toInt())) {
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
    if (!group && !skipped) return end;
    const QStringView symbol = SymbolOf(run);
    if (group && (symbol.isEmpty() || OrganicAround(end))) {
      FormulaHint& hint = Add(HintKind::GroupAbbreviation, at, run);
      hint.group = int(group - kGroups.data());
      hint.read = symbol.isEmpty() ? ReadOf(run, table_) : symbol.toString();
      Suggest(hint, text_.first(at).toString() + u'(' + QLatin1String(group->formula) + u')' + text_.sliced(end).toString());
    } else if (symbol.isEmpty() && (run == u"D" || run == u"T")) {
      Add(run == u"D" ? HintKind::Deuterium : HintKind::Tritium, at, run);
    } else if (symbol.isEmpty()) {
      Add(HintKind::UnknownSymbol, at, run);
    }
    return end;
  }

  // A group abbreviation that is also an element (Pr, Ac, Ts) is read as
  // the group only among organic parts: carbon, another group, or an OH
  // right behind (AcOH, PrOH); PrCl3 and Pr(OH)3 are praseodymium's.
  bool OrganicAround(qsizetype end) {
    if (text_.sliced(end).startsWith(u"OH")) return true;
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

  // Full-width, subscript and superscript characters, and dots that look
  // like the separator: one hint for each kind, at its first run, with the
  // whole formula typed plainly as the suggestion.
  void LookAlikes() {
    qsizetype widthAt = -1, widthEnd = -1, dotAt = -1;
    for (qsizetype at = 0; at < text_.size(); ++at) {
      const char16_t c = text_[at].unicode();
      if (c < 0x80) [[likely]]
        continue;
      if (IsDotLookAlike(c)) {
        if (dotAt < 0) dotAt = at;
      } else if (AsciiOf(c)) {
        if (widthAt < 0) widthAt = widthEnd = at;
        if (widthEnd == at) widthEnd = at + 1;
      }
    }
    if (widthAt < 0 && dotAt < 0) return;
    // Each character stands for one: written in place, not appended one
    // at a time.
    QString plain(text_.size(), Qt::Uninitialized);
    QChar* out = plain.data();
    for (QChar c : text_) {
      if (c.unicode() < 0x80) *out++ = c;
      else if (IsDotLookAlike(c.unicode())) *out++ = u'\uFF65';
      else if (const auto ascii = AsciiOf(c.unicode())) *out++ = QChar(ascii->first);
      else *out++ = c;
    }
    if (widthAt >= 0) Suggest(Add(HintKind::WidthForm, widthAt, text_.sliced(widthAt, widthEnd - widthAt)), plain);
    if (dotAt >= 0) Suggest(Add(HintKind::MiddleDot, dotAt, text_.sliced(dotAt, 1)), plain);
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
  std::vector<FormulaHint> hints_;
};

}  // namespace

std::vector<FormulaHint> FormulaHints(QStringView formula, const std::vector<SkippedRun>& skipped,
                                      const ElementTable& table) {
  return HintFinder(formula, skipped, table).Find();
}

}  // namespace pelorin
