#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace pelorin {

// The index of one column of a DataControl's view: from a text, compared
// without regard to letter case, to the first row (in the table's order)
// that holds it.
//
// Plainly: Find(literal) is the first row whose text, case-folded, equals
// `literal` case-folded, or -1. Folding is simple case folding, one UTF-16
// unit at a time, so a folded text is as long as the original.
//
// How: an open-addressing hash table with linear probing, at most half
// full. Keys of up to four units (every element symbol and element number)
// are held whole, folded, in one 64-bit word, so that a slot compares with
// one word; longer keys are compared unit by unit with a folded copy kept in
// one array. A find of a short ASCII literal is inline, since the formula
// weight makes one for every element it reads.
class FoldedIndex {
 public:
  // Indexes `text[row]` for every row where `present[row]` is set.
  void Build(const std::vector<QString>& text, const std::vector<uint8_t>& present);

  // The length of the longest key; 0 before Build.
  qsizetype Longest() const { return longest_; }

  int Find(QStringView literal) const {
    const char16_t* const units = literal.utf16();
    const qsizetype size = literal.size();
    if (size > kWordUnits) return size > longest_ ? -1 : FindGeneral(literal);
    uint64_t word = 0;
    for (qsizetype i = 0; i < size; ++i) {
      const char16_t c = units[i];
      if (c >= 0x80) [[unlikely]]
        return FindGeneral(literal);
      // ASCII folding: A-Z to a-z.
      word |= static_cast<uint64_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 32 : 0)) << (16 * i);
    }
    for (std::size_t i = ShortHash(word, size) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.row < 0) return -1;
      if (s.word == word && s.length == static_cast<uint32_t>(size)) return s.row;
    }
  }

 private:
  static constexpr qsizetype kWordUnits = 4;

  struct Slot {
    uint64_t word = 0;    // a short key, folded, 16 bits a unit
    int32_t row = -1;     // -1: an empty slot, which ends a probe
    uint32_t length = 0;
    uint32_t offset = 0;  // of a longer key's folded copy in pool_
  };

  static uint32_t ShortHash(uint64_t word, qsizetype size) {
    return static_cast<uint32_t>(((word ^ static_cast<uint64_t>(size)) * 0x9E3779B97F4A7C15ull) >> 32);
  }

  // Any literal: long, or with a unit past ASCII.
  int FindGeneral(QStringView literal) const;

  std::vector<Slot> slots_ = std::vector<Slot>(1);  // one empty slot: finds nothing before Build
  std::size_t mask_ = 0;
  std::vector<char16_t> pool_;
  // The length of the longest key: a longer literal is found at once to be
  // no key, without hashing it, so that finds of the tails of a long run of
  // letters (each one longer than any symbol) cost nothing per letter.
  qsizetype longest_ = 0;
};

}  // namespace pelorin
