#include "platform/data/folded_index.h"

#include <QChar>

#include <algorithm>

namespace pelorin {
namespace {

char16_t Fold(char16_t c) { return QChar::toCaseFolded(c); }

// FNV-1a over the folded units, mixed once more so that the low bits the
// table takes depend on every unit.
uint32_t LongHash(const char16_t* units, qsizetype size) {
  uint64_t h = 0xCBF29CE484222325ull ^ static_cast<uint64_t>(size);
  for (qsizetype i = 0; i < size; ++i) h = (h ^ Fold(units[i])) * 0x100000001B3ull;
  return static_cast<uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

void FoldedIndex::Build(const std::vector<QString>& text, const std::vector<uint8_t>& present) {
  std::size_t capacity = 8;
  while (capacity < text.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  pool_.clear();
  longest_ = 0;
  for (std::size_t row = 0; row < text.size(); ++row) {
    if (!present[row]) continue;
    const QString& key = text[row];
    // An earlier row in the table's order keeps the key.
    if (Find(key) >= 0) continue;
    const char16_t* const units = QStringView(key).utf16();
    const qsizetype size = key.size();
    longest_ = std::max(longest_, size);
    Slot slot;
    slot.row = static_cast<int32_t>(row);
    slot.length = static_cast<uint32_t>(size);
    uint32_t hash = 0;
    if (size <= kWordUnits) {
      for (qsizetype i = 0; i < size; ++i) slot.word |= static_cast<uint64_t>(Fold(units[i])) << (16 * i);
      hash = ShortHash(slot.word, size);
    } else {
      slot.offset = static_cast<uint32_t>(pool_.size());
      for (qsizetype i = 0; i < size; ++i) pool_.push_back(Fold(units[i]));
      hash = LongHash(units, size);
    }
    std::size_t i = hash & mask_;
    while (slots_[i].row >= 0) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}

int FoldedIndex::FindGeneral(QStringView literal) const {
  const char16_t* const units = literal.utf16();
  const qsizetype size = literal.size();
  if (size > longest_) return -1;
  if (size <= kWordUnits) {
    uint64_t word = 0;
    for (qsizetype i = 0; i < size; ++i) word |= static_cast<uint64_t>(Fold(units[i])) << (16 * i);
    for (std::size_t i = ShortHash(word, size) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.row < 0) return -1;
      if (s.word == word && s.length == static_cast<uint32_t>(size)) return s.row;
    }
  }
  for (std::size_t i = LongHash(units, size) & mask_;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.row < 0) return -1;
    if (s.length != static_cast<uint32_t>(size)) continue;
    const char16_t* const folded = pool_.data() + s.offset;
    qsizetype k = 0;
    while (k < size && folded[k] == Fold(units[k])) ++k;
    if (k == size) return s.row;
  }
}

}  // namespace pelorin
