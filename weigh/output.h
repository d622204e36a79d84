#pragma once

#include "platform/core/general_number.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

namespace pelorin::weigh {

// Standard output or standard error, written in large blocks and flushed
// before input is waited for, so that a script that writes a line and
// reads the answer is answered while a file or a pipe in full flow is
// written at full speed.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  ~Output() { Flush(); }
  // Copied in place: a std::string for each piece was a tenth of a line's cost.
  void Append(const char* bytes, std::size_t size) {
    if (size > kBlock - used_) [[unlikely]] {
      Flush();
      if (size > kBlock) return WriteAll(bytes, size);
    }
    std::memcpy(buffer_.get() + used_, bytes, size);
    used_ += size;
  }
  // A text as UTF-8: ASCII, as symbols and counted formulas are, written
  // unit by unit, where a conversion would allocate for each.
  void Append(QStringView text) {
    if (std::size_t(text.size()) <= kBlock - used_) [[likely]] {
      char* const at = buffer_.get() + used_;
      qsizetype i = 0;
      for (; i < text.size() && text[i].unicode() < 0x80; ++i) at[i] = char(text[i].unicode());
      if (i == text.size()) [[likely]] {
        used_ += std::size_t(i);
        return;
      }
    }
    Append(text.toUtf8());
  }
  void Append(const QString& text) { Append(QStringView(text)); }
  // A number in `form`, written straight into the block.
  template <typename Form>
  void AppendNumber(const Form& form, double value) {
    if (Form::kMostBytes > kBlock - used_) [[unlikely]]
      Flush();
    char* const at = buffer_.get() + used_;
    used_ += std::size_t(form.Write(value, 15, at) - at);
  }
  // Room for `size` bytes (at most a block's), written straight into the
  // block; Took(end) keeps what was written up to `end`.
  char* Room(std::size_t size) {
    if (size > kBlock - used_) [[unlikely]]
      Flush();
    return buffer_.get() + used_;
  }
  void Took(const char* end) { used_ = std::size_t(end - buffer_.get()); }
  void Append(const QByteArray& bytes) { Append(bytes.constData(), std::size_t(bytes.size())); }
  void Append(char c) { Append(&c, 1); }
  void Flush() {
    WriteAll(buffer_.get(), used_);
    used_ = 0;
  }

 private:
  void WriteAll(const char* bytes, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a closed pipe: nothing more can be told
      done += std::size_t(n);
    }
  }

  static constexpr std::size_t kBlock = 1 << 16;
  const int fd_;
  // Left as it stands until written: a block cleared first would touch
  // every page of it at the start, stderr's too.
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBlock);
  std::size_t used_ = 0;
};

}  // namespace pelorin::weigh
