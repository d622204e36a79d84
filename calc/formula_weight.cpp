#include "calc/formula_weight.h"

#include "calc/details_collector.h"
#include "calc/formula_details.h"

#include "elements/element_table.h"
#include "platform/core/error.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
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
// weight, where an infinite product or sum means the true one left the
// range of a double. Both are looked at (a finite sum of an infinite
// product is infinite or NaN), with one branch.
inline double AddProduct(double sum, double factor, double weight) {
  const double product = factor * weight;
  const double result = sum + product;
  if (static_cast<int>(std::isinf(product)) | static_cast<int>(std::isinf(result))) [[unlikely]]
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

  void Count(int n) {
    count += n;
    if (count > kMaxCount) [[unlikely]]
      ThrowCountOverflow(start);
  }
};

// The open groups, innermost last. Ordinary formulas nest a few levels, so
// the first levels live in place and a formula costs no allocation; deeper
// ones spill to the heap, never onto the machine stack.
class GroupStack {
 public:
  Group& Top() { return depth_ <= kInline ? inline_[depth_ - 1] : spill_.back(); }
  std::size_t Depth() const { return depth_; }

  void Push(qsizetype start) {
    const Group group{start, 0, false, 0, 0, 1};
    if (depth_ < kInline) inline_[depth_] = group;
    else spill_.push_back(group);
    ++depth_;
  }
  void Pop() {
    if (depth_ > kInline) spill_.pop_back();
    --depth_;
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
  auto first = [&]() -> char16_t { return pos < size ? chars[pos] : char16_t(0); };
  auto hasFirst = [&] { return pos < size; };

  // A number run: every digit and point in a row, "1.2.3" whole.
  // Kept inline at both uses: left to itself, the compiler calls it out of
  // line in the template, which formula_bench shows in the short formulas.
  auto numberRun = [&](Group& group) __attribute__((always_inline)) {
    const qsizetype begin = pos;
    // Short runs of digits only (the 2 in H2O, the 12 in C6H12O6) are
    // integers that a double holds exactly, which is what LeadingNumber
    // gives them; anything else it reads itself.
    uint32_t value = 0;
    bool digitsOnly = true;
    while (pos < size && IsNumberChar(chars[pos])) {
      const unsigned digit = static_cast<unsigned>(chars[pos]) - u'0';
      digitsOnly &= digit <= 9;
      value = value * 10 + digit;
      ++pos;
    }
    group.Count(static_cast<int>(std::min<qsizetype>(pos - begin, kMaxCount + 1)));
    if (digitsOnly && pos - begin <= 9) return static_cast<double>(value);
    return LeadingNumber(text.sliced(begin, pos - begin));
  };

  ElementLookups lookups(table);
  GroupStack groups;
  groups.Push(0);
  double itemWeight = 0;

  for (;;) {
    Group* group = &groups.Top();

    // End of a group: at the end of the text or at its ")". An inner group
    // hands its result to its parent as the item just read: (OH) in Ca(OH)2.
    if (!hasFirst() || first() == u')') {
      const double weight = AddProduct(group->total, group->termSum, group->coefficient);
      collector.TermEnded(group->coefficient);
      const int consumed = group->count;
      if (groups.Depth() == 1) {
        collector.Ended(pos);
        return GroupResult{static_cast<int16_t>(consumed), weight};
      }
      const qsizetype innerStart = group->start;
      groups.Pop();
      collector.GroupClosed();
      group = &groups.Top();
      // The inner text and its ")"; when the ")" was missing, the count
      // runs past the end and the rest is simply empty.
      group->Count(consumed + 1);
      pos = std::min<qsizetype>(innerStart + consumed + 1, size);
      itemWeight = weight;
    } else {
      // A separator closes the term: "･" or "+" in CuSO4･5H2O. Only here,
      // so a separator right behind a coefficient or another separator is
      // skipped below as an unknown character.
      if (ClassOf(first()) & kSeparator) {
        ++pos;
        group->Count(1);
        group->total = AddProduct(group->total, group->termSum, group->coefficient);
        collector.TermEnded(group->coefficient);
        group->termSum = 0;
        group->termStarted = false;
      }

      // A coefficient at the start of a term: 5 in CuSO4･5H2O, 2 in (2H2O)3.
      if (!group->termStarted) {
        group->termStarted = true;
        group->coefficient = hasFirst() && IsNumberChar(first()) ? numberRun(*group) : 1;
      }

      // An inner group: its "(" opens a group whose text runs from here.
      if (first() == u'(') {
        ++pos;
        group->Count(1);
        if (groups.Depth() >= kDoomedDepth) [[unlikely]]
          throw Error(ErrorCode::Overflow,
                      QStringLiteral("Overflow: the bracket at position %1 nests groups %2 deep; at most %3 "
                                     "fit a count of 32767")
                          .arg(pos)
                          .arg(groups.Depth())
                          .arg(kDoomedDepth - 1));
        groups.Push(pos);
        collector.GroupOpened();
        continue;
      }

      // An element symbol: Na in NaCl, co in co. The table decides, with
      // the whole run of lower-case letters behind the first character.
      const ElementLookups::Element element = lookups.ElementAt(text.sliced(pos));
      const qsizetype symbolSize = element.symbol.size();
      if (symbolSize == 0) {
        // Nothing readable: skip one character (none at the end) and keep
        // the term as it is: the blank in "H 2O", and the 2 behind it.
        if (hasFirst()) {
          collector.Skipped(pos, 1);
          ++pos;
        }
        group->Count(1);
        continue;
      }
      collector.Element(element.symbol, element.weight);
      itemWeight = element.weight;
      pos += std::min<qsizetype>(symbolSize, size - pos);
      group->Count(static_cast<int>(std::min<qsizetype>(symbolSize, kMaxCount + 1)));
    }

    // A subscript behind an element or an inner group: 2 in H2O, 2 in (OH)2.
    const double subscript = hasFirst() && IsNumberChar(first()) ? numberRun(*group) : 1;
    group->termSum = AddProduct(group->termSum, itemWeight, subscript);
    collector.Subscript(subscript);
  }
}

// Brackets become parentheses in the caller's own text, one kind after
// the other, each found from the start: [Co(NH3)6]Cl3 becomes
// (Co(NH3)6)Cl3. A position is a 16-bit count, so a bracket beyond 32,767
// stops here, with the earlier replacements kept.
inline void RewriteBrackets(QString& text) {
  static constexpr std::array<std::pair<char16_t, char16_t>, 4> kRewrites{
      {{u'[', u'('}, {u'{', u'('}, {u']', u')'}, {u'}', u')'}}};
  // Most formulas hold none of them: one look at each character settles it.
  const bool anyBracket = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
    const char16_t u = c.unicode();
    return u == u'[' || u == u'{' || u == u']' || u == u'}';
  });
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
  calc_internal::SkipNoter noter(text);
  const double weight = ParseGroupWith(QStringView(text), table, noter).Weight;
  return {weight, noter.skipped()};
}

FormulaDetails FormulaWeightDetails(QString& text, const ElementTable& table) {
  RewriteBrackets(text);
  calc_internal::DetailsCollector collector(text);
  const double weight = ParseGroupWith(QStringView(text), table, collector).Weight;
  return collector.Finish(weight);
}

}  // namespace pelorin
