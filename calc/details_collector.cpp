#include "calc/details_collector.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_set>

namespace pelorin {

namespace calc_internal {

std::vector<SkippedRun> SkippedRuns::Take() {
  std::vector<SkippedRun> runs;
  runs.reserve(qsizetype(spans_.size()));
  for (const Span& span : spans_)
    runs.push_back({static_cast<int>(span.pos + 1), text_.sliced(span.pos, span.length).toString()});
  spans_.clear();
  return runs;
}

DetailsCollector::DetailsCollector(QStringView text, std::vector<ElementAmount>& elements)
    : text_(text), elements_(elements), skipped_(text), watch_(text.utf16(), text.size()) {
  elements_.clear();
  frames_.push_back({0, 0});
}

namespace {

// Symbols are a character or three: compared here, inline.
bool SameText(const QString& a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The stored symbols as texts that need no counting: each symbol's
// characters are kept once for the life of the process, and the texts made
// of them are raw ones (QString::fromRawData), whose copies share no count,
// where the locked counting of shared texts was a fifth of a detailed
// line's time. A slot for each symbol of up to three characters on each
// thread finds it again without the lock.
QString InternedSymbol(QStringView symbol) {
  thread_local QString found[512];
  unsigned key = 0;
  for (const QChar c : symbol) key = key * 31 + c.unicode();
  QString& slot = found[key % std::size(found)];
  if (SameText(slot, symbol)) return slot;
  static std::mutex mutex;
  static std::unordered_set<std::u16string> kept;  // its strings never move
  const std::lock_guard lock(mutex);
  const std::u16string& text = *kept.emplace(symbol.utf16(), std::size_t(symbol.size())).first;
  slot = QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
  return slot;
}

// A symbol of up to three characters as one number, exactly: its size
// and its characters. 0 for a longer one, compared as a text.
uint64_t ExactKey(QStringView symbol) {
  const qsizetype n = symbol.size();
  if (n == 0 || n > 3) return 0;
  // Written out, with no branch on the length: a loop over the characters
  // mispredicted its end for symbols of one and two letters. The places
  // read are within the symbol, those past its end masked to 0.
  const char16_t* const units = symbol.utf16();
  const uint64_t second = units[n >> 1] & -uint64_t(n > 1), third = units[n - 1] & -uint64_t(n > 2);
  return uint64_t(n) | uint64_t(units[0]) << 16 | second << 32 | third << 48;
}

// InternedSymbol of a symbol whose ExactKey is `key`, found again by that
// number on this thread, with no hashing or comparing of its text.
struct KeyedSymbol {
  uint64_t key = 0;
  QString text;
};
[[gnu::noinline]] const QString& InternedSymbolMissed(QStringView symbol, uint64_t key, KeyedSymbol& slot) {
  slot = {key, InternedSymbol(symbol)};
  return slot.text;
}
inline const QString& InternedSymbol(QStringView symbol, uint64_t key) {
  thread_local KeyedSymbol found[256];
  KeyedSymbol& slot = found[(key * 0x9E3779B97F4A7C15u) >> 56];
  if (slot.key == key && key != 0) [[likely]]
    return slot.text;
  return InternedSymbolMissed(symbol, key, slot);
}

}  // namespace

qsizetype DetailsCollector::ElementIndex(QStringView storedSymbol, double atomicWeight) {
  // Formulas hold a handful of elements: a look through their numbers
  // beats hashing, and comparing texts.
  const uint64_t key = ExactKey(storedSymbol);
  for (qsizetype i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key && (key != 0 || SameText(elements_[std::size_t(i)].symbol, storedSymbol))) return i;
  keys_.push_back(key);
  if (elements_.empty()) elements_.reserve(8);  // once, where growing took three
  // Made in place: a temporary's text, stored in parts and read back whole,
  // stalled on its way into the vector.
  ElementAmount& element = elements_.emplace_back();
  // A copy moved in: both inline, where a copy's assignment is a call.
  element.symbol = QString(InternedSymbol(storedSymbol, key));
  element.atomicWeight = atomicWeight;
  return qsizetype(elements_.size()) - 1;
}

void DetailsCollector::GroupClosed() {
  // The inner group's parts become one per element, so that every enclosing
  // subscript and coefficient multiplies as few parts as there are elements,
  // however deep the nesting.
  const qsizetype start = frames_.back().groupStart;
  frames_.pop_back();
  merged_.resize(qsizetype(elements_.size()));
  std::fill(merged_.begin(), merged_.end(), -1);
  qsizetype end = start;
  for (qsizetype i = start; i < parts_.size(); ++i) {
    const Part part = parts_[i];
    double& slot = merged_[part.element];
    if (slot < 0) {
      slot = static_cast<double>(end);
      parts_[end++] = part;
    } else {
      parts_[static_cast<qsizetype>(slot)].amount += part.amount;
    }
  }
  parts_.resize(end);
  itemStart_ = start;
}

void DetailsCollector::Finish(double weight, FormulaDetails& into) {
  into.weight = weight;
  for (const Part& part : parts_) elements_[std::size_t(part.element)].amount += part.amount;
  // Most formulas skip nothing: no list to make and hand over.
  if (anySkipped_) [[unlikely]]
    into.skipped = skipped_.Take();
  else
    into.skipped.clear();
}

}  // namespace calc_internal
}  // namespace pelorin
