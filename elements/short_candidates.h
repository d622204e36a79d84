#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace pelorin {

// What the element find gave, in one generation of the view, for each short
// candidate met so far: the candidates of one ASCII character, or of one
// ASCII character and one letter "a" to "z" (H, Na, co; "C" and "c" are one
// candidate, since the find ignores case). For each: the row the find made
// current and the stored symbol and weight it read there, or that it found
// nothing. Longer candidates, and those that begin past ASCII, are not held.
//
// Nothing here finds anything: a candidate not met yet is found by the
// element table's own find, and what that gave is kept (Keep) only when its
// weight could be read, so a weight that raises raises at every read.
// Reset drops everything, at the first lookup of each generation.
//
// Why: a direct table over the short candidates skips the column checks,
// the hash and the two field reads of the find, a few loads an element
// (formula_bench: BM_ElementAt from about 25 ns to about 10, and to 3 with
// the lookup inline).
class ShortCandidates {
 public:
  struct Found {
    int row;
    QStringView symbol;
    double weight;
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
    const unsigned first = Fold(units[0]) * kSeconds;
    if (size == 1 || !IsSmall(units[1])) return static_cast<int>(first);
    if (size > 2 && IsSmall(units[2])) return -1;
    return static_cast<int>(first + 1 + (units[1] - u'a'));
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
  // The second unit of a slot: none, or "a" to "z".
  static constexpr unsigned kSeconds = 27;
  static constexpr std::size_t kSlots = 128 * kSeconds;

  static bool IsSmall(char16_t c) { return c >= u'a' && c <= u'z'; }
  static unsigned Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32u : c; }

  // 0: never a generation of any view, so the first lookup resets.
  uint64_t generation_ = 0;
  // kUnknown, kNone or an index into found_; at most kSlots of them are
  // found, which 16 bits hold.
  std::array<int16_t, kSlots> slots_{};
  std::vector<Found> found_;
};

}  // namespace pelorin
