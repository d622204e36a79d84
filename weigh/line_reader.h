#pragma once

#include "weigh/formula_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelorin::weigh {

// Lines of standard input, without their "\n" (and a "\r" before it), read
// in blocks; `beforeWait` runs whenever the next read may block. A line of
// more than kMostBytes is too long for any formula: it is read to its end
// and dropped, and told as too long, so that no line takes more memory
// than that.
class LineReader {
 public:
  // Bytes that hold more than 32,767 characters in every case: UTF-8
  // takes at most three bytes for one UTF-16 unit; one more for a "\r".
  static constexpr std::size_t kMostBytes = 3 * FormulaLine::kLongest + 1;

  struct Line {
    // Valid until the next call: a view into the block read when the line
    // lies within it, as most do, so that it is not copied.
    std::string_view text;
    // FormulaLine::kPadding bytes behind `text` may be read.
    bool padded = false;
    // Longer than kMostBytes: `text` is empty.
    bool tooLong = false;
  };

  explicit LineReader(std::function<void()> beforeWait) : beforeWait_(std::move(beforeWait)) {}

  // Inlined into the one loop that reads: it runs for every line.
  [[gnu::always_inline]] bool Next(Line& line) {
    carry_.clear();
    line = Line{};
    const bool first = !started_;
    started_ = true;
    for (;;) {
      const char* begin = block_.get() + start_;
      const char* end = block_.get() + size_;
      if (const void* nl = std::memchr(begin, '\n', std::size_t(end - begin))) {
        const char* stop = static_cast<const char*>(nl);
        start_ += std::size_t(stop - begin) + 1;
        if (!line.tooLong && carry_.empty() && std::size_t(stop - begin) <= kMostBytes) {
          line.text = TrimReturn(std::string_view(begin, std::size_t(stop - begin)));
          line.padded = true;
        } else {
          Carry(line, begin, stop);
          line.text = line.tooLong ? std::string_view() : TrimReturn(carry_);
        }
        if (first) DropByteOrderMark(line.text);
        return true;
      }
      Carry(line, begin, end);
      size_ = start_ = 0;
      if (eof_) break;
      beforeWait_();
      ssize_t n;
      do n = ::read(STDIN_FILENO, block_.get(), kBlock);
      while (n < 0 && errno == EINTR);
      size_ = n > 0 ? std::size_t(n) : 0;
      if (n <= 0) eof_ = true;
    }
    // The last line, when it has no "\n".
    if (line.tooLong) return true;
    line.text = TrimReturn(carry_);
    if (first) DropByteOrderMark(line.text);
    return !line.text.empty();
  }

 private:
  // Keeps the bytes of a line that runs on past the block, as far as it
  // may be a formula.
  void Carry(Line& line, const char* begin, const char* end) {
    if (line.tooLong) return;
    if (carry_.size() + std::size_t(end - begin) > kMostBytes) {
      line.tooLong = true;
      carry_.clear();
      return;
    }
    carry_.append(begin, end);
  }
  static std::string_view TrimReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // Editors on other systems begin a UTF-8 file with one; it is no part of
  // the first formula.
  static void DropByteOrderMark(std::string_view& line) {
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  }
  bool started_ = false;
  static constexpr std::size_t kBlock = 1 << 16;
  std::function<void()> beforeWait_;
  // Read into as it stands: a string resized for each read would clear it
  // first. The padding behind it is zeros, never read into.
  std::unique_ptr<char[]> block_ = [] {
    auto block = std::make_unique_for_overwrite<char[]>(kBlock + FormulaLine::kPadding);
    std::memset(block.get() + kBlock, 0, FormulaLine::kPadding);
    return block;
  }();
  std::size_t size_ = 0;
  std::string carry_;  // a line that runs on past the block
  std::size_t start_ = 0;
  bool eof_ = false;
};

}  // namespace pelorin::weigh
