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
// in blocks; `beforeWait` runs whenever the next read may block.
class LineReader {
 public:
  explicit LineReader(std::function<void()> beforeWait) : beforeWait_(std::move(beforeWait)) {}

  // The next line, valid until the next call: a view into the block read
  // when the line lies within it, as most do, so that it is not copied.
  // Such a line is padded: FormulaLine::kPadding bytes behind it may be read.
  // Inlined into the one loop that reads: it runs for every line.
  [[gnu::always_inline]] bool Next(std::string_view& line, bool& padded) {
    carry_.clear();
    padded = false;
    const bool first = !started_;
    started_ = true;
    for (;;) {
      const char* begin = block_.get() + start_;
      const char* end = block_.get() + size_;
      if (const void* nl = std::memchr(begin, '\n', std::size_t(end - begin))) {
        const char* stop = static_cast<const char*>(nl);
        start_ += std::size_t(stop - begin) + 1;
        if (carry_.empty()) {
          line = TrimReturn(std::string_view(begin, std::size_t(stop - begin)));
          padded = true;
        } else {
          carry_.append(begin, stop);
          line = TrimReturn(carry_);
        }
        if (first) DropByteOrderMark(line);
        return true;
      }
      carry_.append(begin, end);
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
    line = TrimReturn(carry_);
    if (first) DropByteOrderMark(line);
    return !line.empty();
  }

 private:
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
