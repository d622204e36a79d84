#pragma once

#include <QStringDecoder>
#include <QStringView>

#include <cstddef>
#include <memory>

namespace pelorin {

// A line of the batch weigher as the weight rules read it: the UTF-8 bytes
// as a stateless QStringDecoder decodes them (as QString::fromUtf8 does,
// but for a byte order mark at the line's start, which it drops), with
// "[" "{" and "]" "}" rewritten to "(" and ")" as FormulaWeight rewrites
// them, in one buffer kept from line to line: one pass over the bytes does
// both, with no QString resized for each line.
class FormulaLine {
 public:
  // Bytes that may be read, never used, behind a line handed to Decode
  // with `padded`: its bytes are then looked at sixteen at a time.
  static constexpr std::size_t kPadding = 16;
  // The longest line that is rewritten here: a bracket past position
  // 32,767 raises FormulaWeight's overflow, which it must raise itself.
  static constexpr std::size_t kLongest = 32767;

  // The line, rewritten, valid until the next call; `size` at most kLongest.
  QStringView Rewritten(const char* bytes, std::size_t size, bool padded) {
    return Decode<true>(bytes, size, padded);
  }
  // The line as it is, of any length, valid until the next call.
  QStringView Decoded(const char* bytes, std::size_t size, bool padded) {
    return Decode<false>(bytes, size, padded);
  }

 private:
  template <bool kRewrite>
  QStringView Decode(const char* bytes, std::size_t size, bool padded);
  // From the first byte that is no ASCII on, at `at`: characters of two
  // and three bytes decoded here, anything else through the decoder from
  // the line's start.
  template <bool kRewrite>
  std::size_t DecodeRest(const char* bytes, std::size_t at, std::size_t size);
  // Room for a store of sixteen units from any unit of `units`.
  char16_t* Reserve(std::size_t units) {
    if (units + kPadding > capacity_) [[unlikely]]
      Grow(units + kPadding);
    return units_.get();
  }
  void Grow(std::size_t capacity);

  std::unique_ptr<char16_t[]> units_;
  std::size_t capacity_ = 0;
  QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

}  // namespace pelorin
