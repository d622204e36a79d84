#include "calc/formula_weight.h"

#include "calc/details_collector.h"
#include "calc/formula_details.h"

#include "elements/element_table.h"
#include "platform/core/error.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace pelorin {

namespace {

constexpr int kMaxCount = INT16_MAX;

// A group nested this deep can never close: every enclosing group counts its
// inner group's characters plus its "(" and ")", so the outermost count would
// reach 2 x 16,384 = 32,768 even for empty groups.
constexpr std::size_t kDoomedDepth = (kMaxCount + 1) / 2;

// What the parser asks of a character, one table look for the ASCII ones:
// every formula is mostly ASCII, and "･" is the only other character with a
// role.
enum CharClass : uint8_t { kOther = 0, kNumber = 1, kSeparator = 2, kOpener = 4, kCloser = 8 };

constexpr std::array<uint8_t, 128> kCharClasses = [] {
  std::array<uint8_t, 128> classes{};
  for (char c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kNumber;
  classes['.'] = kNumber;
  classes['+'] = kSeparator;
  classes['('] = kOpener;
  classes[')'] = kCloser;
  return classes;
}();

inline uint8_t ClassOf(char16_t c) {
  if (c < 0x80) [[likely]]
    return kCharClasses[c];
  return c == u'\uFF65' ? kSeparator : kOther;
}

bool IsNumberChar(char16_t c) { return ClassOf(c) & kNumber; }

[[noreturn]] void ThrowCountOverflow(qsizetype groupStart) {
  ThrowOverflow(QStringLiteral("the character count of the group at position %1").arg(groupStart + 1));
}

[[noreturn]] void ThrowWeightOverflow() {
  throw Error(ErrorCode::Overflow,
              QStringLiteral("Overflow: the formula weight is beyond the range of a double"));
}

// Every sum and product of weights goes through here: sum + factor x
// weight, where an infinite result means the true one left the range of a
// double. Every operand is finite (each sum was looked at here, and numbers
// and weights are read finite or raise), so the product is finite or
// infinite, never NaN, and a finite sum of an infinite product is infinite:
// the one look at the result catches both (formula_bench: 4 instructions an
// element fewer than looking at the product too).
inline double AddProduct(double sum, double factor, double weight) {
  const double result = sum + factor * weight;
  if (std::isinf(result)) [[unlikely]]
    ThrowWeightOverflow();
  return result;
}

// The state of one group while it is being read; see ParseGroup.
// No member initialisers: the inline levels of GroupStack stay unwritten
// until a group is pushed there, which sets every member.
struct Group {
  qsizetype start;  // where the group's text begins, in the whole text
  int count;        // becomes Consumed; kept within 16 bits
  bool termStarted;
  double total;
  double termSum;
  double coefficient;
};

// The groups that enclose the one being read, innermost last. Ordinary formulas nest a few levels, so the first levels live in place
// and a formula costs no allocation; deeper ones spill to the heap, never
// onto the machine stack.
class GroupStack {
 public:
  std::size_t Depth() const { return depth_; }

  void Push(const Group& group) {
    if (depth_ < kInline) inline_[depth_] = group;
    else spill_.push_back(group);
    ++depth_;
  }
  Group Pop() {
    --depth_;
    if (depth_ < kInline) return inline_[depth_];
    const Group group = spill_.back();
    spill_.pop_back();
    return group;
  }

 private:
  static constexpr std::size_t kInline = 24;
  std::array<Group, kInline> inline_;  // left unwritten until pushed
  std::vector<Group> spill_;
  std::size_t depth_ = 0;
};

// ParseGroup, reporting to `collector` as it reads (see details_collector.h).
template <typename Collector>
GroupResult ParseGroupWith(QStringView text, const ElementTable& table, Collector& collector) {
  // The rest of every group is a suffix of `text`, so one position stands
  // for it: the rest of the innermost open group is text[pos...]. Removing
  // characters from its front is moving pos, never copying.
  const char16_t* const chars = text.utf16();
  const qsizetype size = text.size();
  qsizetype pos = 0;

  // The group being read, in locals of its own rather than at the top of a
  // stack, so that the compiler need not write its count back to memory at
  // every element (formula_bench: BM_LongFormula/1000 from about 5.0 us to
  // 4.4); the groups that enclose it wait in `enclosing`.
  qsizetype start = 0;
  int count = 0;
  bool termStarted = false;
  double total = 0;
  double termSum = 0;
  double coefficient = 1;
  auto countChars = [&](int n) {
    count += n;
    if (count > kMaxCount) [[unlikely]]
      ThrowCountOverflow(start);
  };
  auto first = [&]() -> char16_t { return pos < size ? chars[pos] : char16_t(0); };
  auto hasFirst = [&] { return pos < size; };

  // A number run: every digit and point in a row, "1.2.3" whole.
  // Kept inline at both uses: left to itself, the compiler calls it out of
  // line in the template, which formula_bench shows in the short formulas.
  auto numberRun = [&](bool isCoefficient) __attribute__((always_inline)) {
    const qsizetype begin = pos;
    // Short runs of digits only (the 2 in H2O, the 12 in C6H12O6) are
    // integers that a double holds exactly, which is what LeadingNumber
    // gives them; anything else it reads itself.
    // A "." wraps round to far past 15, the most that digits OR to: one
    // instruction a digit where a compare took three (formula_bench:
    // BM_LongFormula/1000 about 3,700 instructions fewer, with the symbol's
    // length taken as it is below).
    uint32_t value = 0;
    unsigned seen = 0;
    while (pos < size && IsNumberChar(chars[pos])) {
      const unsigned digit = static_cast<unsigned>(chars[pos]) - u'0';
      seen |= digit;
      value = value * 10 + digit;
      ++pos;
    }
    countChars(static_cast<int>(std::min<qsizetype>(pos - begin, kMaxCount + 1)));
    collector.NumberRead(begin, pos, seen > 15, isCoefficient);
    if (seen <= 15 && pos - begin <= 9) return static_cast<double>(value);
    return LeadingNumber(text.sliced(begin, pos - begin));
  };

  ElementLookups lookups(table);
  GroupStack enclosing;
  double itemWeight = 0;
  for (;;) {
    // End of a group: at the end of the text or at its ")". An inner group
    // hands its result to its parent as the item just read: (OH) in Ca(OH)2.
    if (!hasFirst() || first() == u')') {
      const double weight = AddProduct(total, termSum, coefficient);
      collector.TermEnded(coefficient);
      const int consumed = count;
      if (enclosing.Depth() == 0) {
        collector.Ended(pos);
        return GroupResult{static_cast<int16_t>(consumed), weight};
      }
      const qsizetype innerStart = start;
      const Group outer = enclosing.Pop();
      start = outer.start;
      count = outer.count;
      termStarted = outer.termStarted;
      total = outer.total;
      termSum = outer.termSum;
      coefficient = outer.coefficient;
      collector.GroupClosed();
      // The inner text and its ")"; when the ")" was missing, the count
      // runs past the end and the rest is simply empty.
      countChars(consumed + 1);
      pos = std::min<qsizetype>(innerStart + consumed + 1, size);
      itemWeight = weight;
    } else {
      // A separator closes the term: "･" or "+" in CuSO4･5H2O. Only here,
      // so a separator right behind a coefficient or another separator is
      // skipped below as an unknown character.
      if (ClassOf(first()) & kSeparator) {
        ++pos;
        countChars(1);
        total = AddProduct(total, termSum, coefficient);
        collector.TermEnded(coefficient);
        termSum = 0;
        termStarted = false;
      }

      // A coefficient at the start of a term: 5 in CuSO4･5H2O, 2 in (2H2O)3.
      if (!termStarted) {
        termStarted = true;
        coefficient = hasFirst() && IsNumberChar(first()) ? numberRun(true) : 1;
      }

      // An inner group: its "(" opens a group whose text runs from here.
      if (first() == u'(') {
        ++pos;
        countChars(1);
        const std::size_t depth = enclosing.Depth() + 1;
        if (depth >= kDoomedDepth) [[unlikely]]
          throw Error(ErrorCode::Overflow,
                      QStringLiteral("Overflow: the bracket at position %1 nests groups %2 deep; at most %3 "
                                     "fit a count of 32767")
                          .arg(pos)
                          .arg(depth)
                          .arg(kDoomedDepth - 1));
        enclosing.Push(Group{start, count, termStarted, total, termSum, coefficient});
        start = pos;
        count = 0;
        termStarted = false;
        total = 0;
        termSum = 0;
        coefficient = 1;
        collector.GroupOpened();
        continue;
      }

      // An element symbol: Na in NaCl, co in co. The table decides, with
      // the whole run of lower-case letters behind the first character.
      const ElementLookups::Element& element = lookups.ElementAt(text.sliced(pos));
      const qsizetype symbolSize = element.symbol.size();
      if (symbolSize == 0) {
        // Nothing readable: skip one character (none at the end) and keep
        // the term as it is: the blank in "H 2O", and the 2 behind it.
        if (hasFirst()) {
          collector.Skipped(pos, 1);
          ++pos;
        }
        countChars(1);
        continue;
      }
      collector.ElementRead(pos, symbolSize);
      collector.Element(element.symbol, element.weight);
      itemWeight = element.weight;
      // The stored symbol is as long as the candidate, a head of the rest,
      // which is at most 32,767 characters long: it ends within the text.
      pos += symbolSize;
      countChars(static_cast<int>(symbolSize));
    }

    // A subscript behind an element or an inner group: 2 in H2O, 2 in (OH)2.
    const double subscript = hasFirst() && IsNumberChar(first()) ? numberRun(false) : 1;
    termSum = AddProduct(termSum, itemWeight, subscript);
    collector.Subscript(subscript);
  }
}

// Whether `text` holds "[", "{", "]" or "}". With the bit 0x20 set, "["
// is "{" and "]" is "}", so eight units are looked at with two compares of
// a vector (formula_bench: BM_LongFormula/1000 about 4,000 instructions
// fewer than four compares of each unit).
inline bool HasBracket(QStringView text) {
  using Units = uint16_t __attribute__((vector_size(16)));
  const char16_t* units = text.utf16();
  const char16_t* const end = units + text.size();
  for (; end - units >= 8; units += 8) {
    Units eight;
    std::memcpy(&eight, units, sizeof eight);
    eight |= 0x20;
    // Compared with scalars of the units' own type: clang 14 (Debian 12's)
    // crashes on a char16_t one.
    const Units hits = (eight == uint16_t{u'{'}) | (eight == uint16_t{u'}'});
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    if (halves[0] | halves[1]) return true;
  }
  for (; units < end; ++units)
    if ((*units | 0x20) == u'{' || (*units | 0x20) == u'}') return true;
  return false;
}

// Brackets become parentheses in the caller's own text, one kind after
// the other, each found from the start: [Co(NH3)6]Cl3 becomes
// (Co(NH3)6)Cl3. A position is a 16-bit count, so a bracket beyond 32,767
// stops here, with the earlier replacements kept.
inline void RewriteBrackets(QString& text) {
  static constexpr std::array<std::pair<char16_t, char16_t>, 4> kRewrites{
      {{u'[', u'('}, {u'{', u'('}, {u']', u')'}, {u'}', u')'}}};
  // Most formulas hold none of them: one look at each character settles it.
  const bool anyBracket = HasBracket(text);
  for (const auto& [from, to] : kRewrites) {
    if (!anyBracket) break;
    qsizetype at = 0;
    while ((at = text.indexOf(QChar(from), at)) >= 0) {
      if (at + 1 > kMaxCount)
        ThrowOverflow(QStringLiteral("the position %1 of a bracket").arg(at + 1));
      text[at] = QChar(to);
      ++at;
    }
  }
}

}  // namespace

GroupResult ParseGroup(QStringView text, const ElementTable& table) {
  calc_internal::NullCollector none;
  return ParseGroupWith(text, table, none);
}

double FormulaWeight(QString& text, const ElementTable& table) {
  RewriteBrackets(text);
  // The top-level group's count is not used: behind a surplus ")" the
  // formula ends, and the rest is ignored.
  return ParseGroup(text, table).Weight;
}

NotedWeight FormulaWeightNotingSkips(QString& text, const ElementTable& table) {
  RewriteBrackets(text);
  return RewrittenWeightNotingSkips(text, table);
}

NotedWeight RewrittenWeightNotingSkips(QStringView text, const ElementTable& table) {
  calc_internal::SkipNoter noter(text);
  const double weight = ParseGroupWith(text, table, noter).Weight;
  const bool quiet = noter.Quiet();
  return {weight, noter.Take(), quiet};
}

FormulaDetails FormulaWeightDetails(QString& text, const ElementTable& table) {
  RewriteBrackets(text);
  return RewrittenWeightDetails(text, table);
}

bool FormulaWeightDetails(QString& text, const ElementTable& table, FormulaDetails& into) {
  RewriteBrackets(text);
  return RewrittenWeightDetails(text, table, into);
}

FormulaDetails RewrittenWeightDetails(QStringView text, const ElementTable& table) {
  FormulaDetails details;
  RewrittenWeightDetails(text, table, details);
  return details;
}

bool RewrittenWeightDetails(QStringView text, const ElementTable& table, FormulaDetails& into) {
  calc_internal::DetailsCollector collector(text, into.composition);
  const double weight = ParseGroupWith(text, table, collector).Weight;
  collector.Finish(weight, into);
  return collector.Quiet();
}

}  // namespace pelorin
