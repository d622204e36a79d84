#pragma once

#include <QLocale>

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin {

// The general number form of GeneralNumberText (number_text.h) as bytes of
// UTF-8, for writers of bytes: the batch weigher writes a million of them
// and builds no QString for any. The locale's decimal separator is read
// once, when the form is made.
class GeneralNumberForm {
 public:
  explicit GeneralNumberForm(const QLocale& locale = QLocale());

  // The text written to `out`, which holds at least kMostBytes; returns
  // its end. The bytes behind it, within kMostBytes, may have been written
  // as scratch. For writers of large blocks: no copy of the text.
  static constexpr std::size_t kMostBytes = 64;
  char* Write(double value, int significantDigits, char* out) const;

  // One number's text, held in place.
  class Text {
   public:
    std::string_view view() const { return {bytes_, size_}; }

   private:
    friend class GeneralNumberForm;
    char bytes_[kMostBytes];
    std::size_t size_ = 0;
  };
  Text Write(double value, int significantDigits) const;

 private:
  QLocale locale_;
  std::string point_;  // the decimal separator, UTF-8
  bool plainPoint_;    // whether it is "."
};

}  // namespace pelorin
