#include "platform/core/general_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pelorin {

namespace {

// The significant digits of `value` rounded to `significantDigits`, without
// trailing zeros, and its decimal exponent after that rounding (which may
// carry: 9999999.5 to 7 digits is 1, exponent 7).
struct Digits {
  char digits[40];  // 17 at most, and room to copy 16 from any of them
  int count = 0;
  int exponent = 0;
};

// The digits and exponent of a scientific form from to_chars: "1.2345e+02".
Digits ReadScientific(const char* begin, const char* end) {
  const char* e = static_cast<const char*>(std::memchr(begin, 'e', std::size_t(end - begin)));
  Digits d;
  for (const char* p = begin; p < e; ++p)
    if (*p != '.') d.digits[d.count++] = *p;
  int exponent = 0;
  for (const char* p = e + 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = e[1] == '-' ? -exponent : exponent;
  return d;
}

// The rounding of RoundedDigits where it is quick to be sure of: `value`
// times the power of ten that makes its first `p` digits the whole part,
// in long double (a 64-bit mantissa holds 10^0 to 10^27 exactly, and the
// product is off by less than 1/10,000 of its last unit), rounded to a
// whole number. A product that near a half is no proof of the rounding,
// and a value past the powers held is not tried: false, and to_chars
// decides. Why: it costs about a third of to_chars' shortest digits, the
// quickest of the exact ways, and most weights need nothing else
// (weigh_bench: the command from about 0.45 of the in-process rate to 0.49).
bool ScaledDigits(double value, int p, Digits& d) {
  static constexpr auto kPowers = [] {
    std::array<long double, 28> powers{};
    long double power = 1;
    for (long double& entry : powers) {
      entry = power;
      power *= 10;
    }
    return powers;
  }();
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  if (biased == 0) return false;  // a subnormal
  // value lies in [2^(binary-1), 2^binary), so this is its decimal exponent
  // or one less: floor((binary - 1) log10 2), 78913 / 2^18 being log10 2
  // closely enough for every exponent of a double.
  const int binary = biased - 1022;
  int exponent = ((binary - 1) * 78913) >> 18;
  long double scaled = 0;
  for (int tries = 0; tries < 2; ++tries) {
    const int shift = p - 1 - exponent;
    if (shift > 27 || shift < -27) return false;
    scaled = shift >= 0 ? value * kPowers[shift] : value / kPowers[-shift];
    if (scaled < kPowers[p]) break;
    ++exponent;
  }
  // Rounded in the x87 unit's own mode, to nearest: a truncation would
  // switch its mode twice, which costs more than the rest.
  const long long nearest = __builtin_llrintl(scaled);
  const long double off = scaled - static_cast<long double>(nearest);
  if (off > 0.4999L || off < -0.4999L) return false;
  uint64_t whole = static_cast<uint64_t>(nearest);
  uint64_t least = 1;  // 10^(p-1), the least whole part of p digits
  for (int i = 1; i < p; ++i) least *= 10;
  if (whole == 10 * least) {  // 9.9999995 to 7 digits: 1E+1
    whole /= 10;
    ++exponent;
  }
  if (whole < least || whole >= 10 * least) return false;
  // Trailing zeros dropped first, most weights having few digits, then
  // two digits at a time from the right.
  d.count = p;
  while (whole % 10 == 0) {
    whole /= 10;
    --d.count;
  }
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* at = d.digits + d.count;
  for (; whole >= 10; whole /= 100) {
    at -= 2;
    std::memcpy(at, kPairs + 2 * (whole % 100), 2);
  }
  if (at > d.digits) *--at = static_cast<char>('0' + whole);
  d.exponent = exponent;
  return true;
}

Digits RoundedDigits(double value, int significantDigits) {
  Digits d;
  if (significantDigits > 15 || !ScaledDigits(value, significantDigits, d)) {
    char buf[48];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
    d = ReadScientific(buf, r.ptr);
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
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
  // Sixteen bytes copied whatever the count, which is a few moves where a
  // copy of the count is a call (callgrind over chemical --weigh: about 3 %
  // of a line's instructions, with the number's own copy below);
  // the bytes past the count are scratch, within kGeneralNumberChars.
  const auto put = [&](const char* from, int count) {
    if (count <= 16) [[likely]]
      std::memcpy(out, from, 16);
    else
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
  static_assert(sizeof text.bytes_ >= kGeneralNumberChars);
  if (point_ == ".") [[likely]] {
    text.size_ = std::size_t(WriteGeneralNumber(value, significantDigits, text.bytes_) - text.bytes_);
    return text;
  }
  char plain[kGeneralNumberChars];
  const char* const end = WriteGeneralNumber(value, significantDigits, plain);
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
