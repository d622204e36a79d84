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

// The form for files that programs read back: the digits of the general
// form, always with "." as the point and never with an exponent, so that a
// column reads alike in every locale and by every reader (the element
// table's WEIGHT, LeadingNumber, strtod, a spreadsheet): 0.0000779422863405973
// where the general form switches to 7.79422863405973E-05, and 1000000000000000
// for 1E+15. A value that is no number is written inf, -inf or nan, as C's
// and most readers spell it.
class DecimalNumberForm {
 public:
  // The most a number takes, below the least double of all: "-0.", 323
  // zeros and the digits (and their scratch).
  static constexpr std::size_t kMostBytes = 352;
  // As GeneralNumberForm::Write; `out` holds at least kMostBytes.
  char* Write(double value, int significantDigits, char* out) const;
  std::string Text(double value, int significantDigits) const;
};

}  // namespace pelorin
