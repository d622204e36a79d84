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

  // One number's text, held in place.
  class Text {
   public:
    std::string_view view() const { return {bytes_, size_}; }
    // The bytes held, text and all: a writer may copy this many from
    // view().data() rather than the text's own size.
    static constexpr std::size_t kCapacity = 64;

   private:
    friend class GeneralNumberForm;
    char bytes_[kCapacity];
    std::size_t size_ = 0;
  };

  Text Write(double value, int significantDigits) const;

 private:
  QLocale locale_;
  std::string point_;  // the decimal separator, UTF-8
};

// The finite `value` in the general form with "." as the decimal point,
// written to `out`, which holds at least kGeneralNumberChars bytes; returns
// the end of the text (the bytes behind it up to kGeneralNumberChars may
// have been written as scratch). What GeneralNumberText and
// GeneralNumberForm both write.
inline constexpr std::size_t kGeneralNumberChars = 48;
char* WriteGeneralNumber(double value, int significantDigits, char* out);

}  // namespace pelorin
