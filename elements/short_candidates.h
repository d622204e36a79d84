#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace pelorin {

// What the element find gave, in one generation of the view, for each short
// candidate met so far: the candidates of one ASCII character, or of one
// ASCII character and one letter "a" to "z" (H, Na, co). For each: the row the find made
// current and the stored symbol and weight it read there, or that it found
// nothing. Longer candidates, and those that begin past ASCII, are not held.
//
// Nothing here finds anything: a candidate not met yet is found by the
// element table's own find, and what that gave is kept (Keep) only when its
// weight could be read, so a weight that raises raises at every read.
// Reset drops everything, at the first lookup of each generation.
//
// Why: a direct table over the short candidates skips the column checks,
// the hash and the two field reads of the find: a few loads an element, the
// cost that BM_ElementAt of formula_bench measures.
// What the calculation asks of an element: the stored symbol, a view valid
// until the view is next refreshed or closed, and its weight; empty, and
// the weight 0, when none was found.
struct FoundElement {
  QStringView symbol;
  double weight = 0;
};

class ShortCandidates {
 public:
  struct Found {
    FoundElement element;
    int row;
  };
  // What Lookup says of a candidate not met yet, and of one that found nothing.
  static constexpr int kUnknown = -2;
  static constexpr int kNone = -1;

  // The slot of the candidate at the head of `text` (the first character
  // and the run of "a" to "z" behind it), or -1 when it is no short
  // candidate.
  static int SlotOf(QStringView text) {
    const char16_t* const units = text.utf16();
    const qsizetype size = text.size();
    if (size == 0 || units[0] >= 0x80) return -1;
    const int first = units[0] << kSecondBits;
    const unsigned second = size > 1 ? static_cast<unsigned>(units[1] - u'a') : 26u;
    if (second >= 26) return first;
    if (size > 2 && static_cast<unsigned>(units[2] - u'a') < 26) return -1;
    return first | static_cast<int>(second + 1);
  }

  uint64_t Generation() const { return generation_; }
  void Reset(uint64_t generation) {
    generation_ = generation;
    slots_.fill(kUnknown);
    found_.clear();
  }

  // kUnknown, kNone, or the index of what the find gave in At().
  int Lookup(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  const Found& At(int index) const { return found_[static_cast<std::size_t>(index)]; }

  void KeepNone(int slot) { slots_[static_cast<std::size_t>(slot)] = kNone; }
  void Keep(int slot, const Found& found) {
    slots_[static_cast<std::size_t>(slot)] = static_cast<int16_t>(found_.size());
    found_.push_back(found);
  }

 private:
  // A slot is the first unit and, in the low bits, none (0) or the second
  // unit ("a" is 1). "C" and "c" are slots of their own, each found once,
  // so that no lookup folds case.
  static constexpr int kSecondBits = 5;
  static constexpr std::size_t kSlots = std::size_t{128} << kSecondBits;

  // 0: never a generation of any view, so the first lookup resets.
  uint64_t generation_ = 0;
  // kUnknown, kNone or an index into found_; at most kSlots of them are
  // found, which 16 bits hold.
  std::array<int16_t, kSlots> slots_{};
  std::vector<Found> found_;
};

}  // namespace pelorin
