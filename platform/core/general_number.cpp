#include "platform/core/general_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pelorin {

namespace {

// The significant digits of `value` rounded to `significantDigits`, without
// trailing zeros, and its decimal exponent after that rounding (which may
// carry: 9999999.5 to 7 digits is 1, exponent 7).
struct Digits {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

Digits RoundedDigits(double value, int significantDigits) {
  char buf[48];
  // Shortest digits first: where they are no more than the precision they
  // are what rounding gives too (a double's step is finer than the 15th
  // digit's), and most weights are short, so the rounding to_chars is
  // skipped for them (weigh_bench: about 30 % of a line's time saved).
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', std::size_t(r.ptr - buf)));
  // The mantissa's digits: one before the point, any behind it.
  const auto mantissaDigits = [&] {
    const std::ptrdiff_t length = e - buf;
    return static_cast<int>(length > 1 ? length - 1 : length);
  };
  if (significantDigits > 15 || mantissaDigits() > significantDigits) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
    e = static_cast<const char*>(std::memchr(buf, 'e', std::size_t(r.ptr - buf)));
  }
  Digits d;
  for (const char* p = buf; p < e; ++p)
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  int exponent = 0;
  for (const char* p = e + 2; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = e[1] == '-' ? -exponent : exponent;
  return d;
}

}  // namespace

char* WriteGeneralNumber(double value, int significantDigits, char* out) {
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  const Digits d = RoundedDigits(std::fabs(value), significantDigits);
  if (value < 0) *out++ = '-';
  const auto put = [&](const char* from, int count) {
    std::memcpy(out, from, std::size_t(count));
    out += count;
  };
  if (d.exponent >= significantDigits || d.exponent < -4) {
    // Exponent form: 6.02214076E+23, 1.234E-05.
    *out++ = d.digits[0];
    if (d.count > 1) {
      *out++ = '.';
      put(d.digits + 1, d.count - 1);
    }
    *out++ = 'E';
    *out++ = d.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(d.exponent);
    if (magnitude >= 100) *out++ = char('0' + magnitude / 100);
    *out++ = char('0' + magnitude / 10 % 10);
    *out++ = char('0' + magnitude % 10);
  } else if (d.exponent >= 0) {
    // Fixed form from 1 up: 249.677, 18, 1000000.
    const int whole = d.exponent + 1;
    put(d.digits, std::min(whole, d.count));
    for (int i = d.count; i < whole; ++i) *out++ = '0';
    if (d.count > whole) {
      *out++ = '.';
      put(d.digits + whole, d.count - whole);
    }
  } else {
    // Fixed form below 1: 0.333333333333333, 0.0001.
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > d.exponent; --i) *out++ = '0';
    put(d.digits, d.count);
  }
  return out;
}

GeneralNumberForm::GeneralNumberForm(const QLocale& locale)
    : locale_(locale), point_(locale.decimalPoint().toStdString()) {}

GeneralNumberForm::Text GeneralNumberForm::Write(double value, int significantDigits) const {
  Text text;
  if (!std::isfinite(value)) [[unlikely]] {
    const std::string special = locale_.toString(value).toStdString();
    text.size_ = std::min(special.size(), sizeof text.bytes_);
    std::memcpy(text.bytes_, special.data(), text.size_);
    return text;
  }
  char plain[kGeneralNumberChars];
  const char* const end = WriteGeneralNumber(value, significantDigits, plain);
  if (point_ == ".") [[likely]] {
    text.size_ = std::size_t(end - plain);
    std::memcpy(text.bytes_, plain, text.size_);
    return text;
  }
  char* out = text.bytes_;
  for (const char* p = plain; p < end; ++p) {
    if (*p != '.') {
      *out++ = *p;
    } else {
      // A separator is a character or two of UTF-8; the rest is at most
      // kGeneralNumberChars, so the whole fits.
      const std::size_t size = std::min(point_.size(), std::size_t(16));
      std::memcpy(out, point_.data(), size);
      out += size;
    }
  }
  text.size_ = std::size_t(out - text.bytes_);
  return text;
}

}  // namespace pelorin
