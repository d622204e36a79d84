#include "platform/core/general_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pelorin {

namespace {

// 10^0 to 10^(N-1), exactly as T holds them.
template <typename T, std::size_t N>
constexpr std::array<T, N> PowersOfTen() {
  std::array<T, N> powers{};
  T power = 1;
  for (T& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}

constexpr auto kPowersOfTen = PowersOfTen<uint64_t, 20>();

// `value` rounded to p significant digits: the whole number of exactly p
// digits that they spell, and the decimal exponent of the first (which may
// carry: 9999999.5 to 7 digits is 1000000, exponent 7).
struct Rounded {
  uint64_t whole = 0;
  int exponent = 0;
};

// The digits and exponent of a scientific form from to_chars: "1.2345e+02".
Rounded ReadScientific(const char* begin, const char* end) {
  const char* e = static_cast<const char*>(std::memchr(begin, 'e', std::size_t(end - begin)));
  Rounded r;
  for (const char* p = begin; p < e; ++p)
    if (*p != '.') r.whole = r.whole * 10 + uint64_t(*p - '0');
  int exponent = 0;
  for (const char* p = e + 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  r.exponent = e[1] == '-' ? -exponent : exponent;
  return r;
}

// a × b as hi + lo exactly: Dekker's product, the baseline x86-64 having
// no fused multiply-add.
void TwoProduct(double a, double b, double& hi, double& lo) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1: halves of 26 bits
  hi = a * b;
  const double ta = kSplit * a, tb = kSplit * b;
  const double ah = ta - (ta - a), bh = tb - (tb - b);
  const double al = a - ah, bl = b - bh;
  lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

// The rounding where it is quick to be sure of: `value` times the power of
// ten that makes its first `p` digits the whole part, held exactly as a sum
// of two doubles, and rounded to a whole number. A product that near a half
// is no proof of the rounding, and a value past the powers that a double
// holds exactly (10^0 to 10^22: values from about 10^(p-23) to 10^p) is not
// tried: false, and to_chars decides. Why: plain double arithmetic, where
// long double spills the x87 stack and calls llrintl, and to_chars' exact
// digits cost more again.
bool ScaledDigits(double value, int p, Rounded& r) {
  static constexpr auto kPowers = PowersOfTen<double, 23>();
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  if (biased == 0) return false;  // a subnormal
  // value lies in [2^(binary-1), 2^binary), so this is its decimal exponent
  // or one less: floor((binary - 1) log10 2), 78913 / 2^18 being log10 2
  // closely enough for every exponent of a double.
  const int binary = biased - 1022;
  int exponent = ((binary - 1) * 78913) >> 18;
  int shift = p - 1 - exponent;
  if (shift < 0 || shift > 22) return false;
  // The estimate is one short for about a third of all values: one product
  // tells, where a second try would mispredict as often.
  const bool over = value * kPowers[std::size_t(shift)] >= kPowers[std::size_t(p)];
  shift -= over;
  exponent += over;
  if (shift < 0) return false;
  double hi = 0, lo = 0;
  TwoProduct(value, kPowers[std::size_t(shift)], hi, lo);
  if (hi >= kPowers[std::size_t(p)]) return false;
  // hi is below 10^p, at most 10^15 < 2^52, where adding 2^52 and taking
  // it away again rounds it to the nearest whole number.
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  const double nearest = (hi + kWhole) - kWhole;
  const double off = (hi - nearest) + lo;
  if (off > 0.4999 || off < -0.4999) return false;
  uint64_t whole = static_cast<uint64_t>(nearest);
  const uint64_t least = kPowersOfTen[std::size_t(p - 1)];  // the least whole number of p digits
  if (whole == 10 * least) {  // 9.9999995 to 7 digits: 1E+1
    whole /= 10;
    ++exponent;
  }
  if (whole < least || whole >= 10 * least) return false;
  r.whole = whole;
  r.exponent = exponent;
  return true;
}

Rounded RoundedDigits(double value, int significantDigits) {
  Rounded r;
  if (!ScaledDigits(value, significantDigits, r)) {
    char buf[48];
    const std::to_chars_result result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
    r = ReadScientific(buf, result.ptr);
  }
  return r;
}

// The eight digits of `value`, below 10^8, leading zeros and all, as the
// bytes 0 to 9 of a word, the first digit in its lowest byte (which is
// first in memory): halves of four digits, of two, of one, each step
// working on every lane of the word at once.
[[gnu::always_inline]] inline uint64_t EightDigits(uint32_t value) {
  const uint64_t fours = value / 10000 | uint64_t(value % 10000) << 32;
  const uint64_t hundreds = (fours * 10486) >> 20 & 0x0000007F0000007F;  // x / 100 for x below 10^4
  const uint64_t twos = hundreds | (fours - 100 * hundreds) << 16;
  const uint64_t tens = (twos * 103) >> 10 & 0x000F000F000F000F;  // x / 10 for x below 100
  return tens | (twos - 10 * tens) << 8;
}

// The p digits of a rounding (p from 1 to 15) as sixteen bytes in two words, the first
// digit lowest, the bytes behind the digits 0.
struct DigitWords {
  uint64_t low = 0, high = 0;

  DigitWords(uint64_t whole, int p) {
    const uint64_t first = EightDigits(static_cast<uint32_t>(whole / 100000000));
    const uint64_t last = EightDigits(static_cast<uint32_t>(whole % 100000000));
    // Sixteen digits with 16 - p leading zeros, moved down over them.
    const int lead = 8 * (16 - p);
    if (lead < 64) {
      low = first >> lead | last << (64 - lead);
      high = last >> lead;
    } else {
      low = last >> (lead - 64);
    }
  }

  // How many zeros the digits end in: the zero bytes on top, less those
  // behind the digits.
  int TrailingZeros(int p) const {
    const int top = high != 0 ? std::countl_zero(high) / 8 : 8 + std::countl_zero(low) / 8;
    return top - (16 - p);
  }
};

// Added to digits 0 to 9 in each byte, their characters: "00000000".
constexpr uint64_t kZeros = 0x3030303030303030;

// `word`'s bytes with a point at byte `at`, those from it on moved up one,
// the top one lost.
uint64_t WithPoint(uint64_t word, int at) {
  const uint64_t before = (uint64_t(1) << 8 * at) - 1;
  const uint64_t behind = at < 7 ? ~((uint64_t(1) << 8 * (at + 1)) - 1) : 0;
  return (word & before) | uint64_t('.') << 8 * at | (word << 8 & behind);
}

// The digits, with a point behind the first `whole` of them (1 to 15),
// at `out`, which holds 17 bytes: three stores of words held in registers,
// where digits stored a byte or two at a time and moved would wait for
// those stores, and where a loop over each number's length would
// mispredict.
[[gnu::always_inline]] inline void PutWithPoint(const DigitWords& digits, int whole, char* out) {
  const uint64_t low = digits.low | kZeros, high = digits.high | kZeros;
  uint64_t words[2];
  if (whole < 8) {
    words[0] = WithPoint(low, whole);
    words[1] = low >> 56 | high << 8;
  } else {
    words[0] = low;
    words[1] = WithPoint(high, whole - 8);
  }
  std::memcpy(out, words, 16);
  out[16] = static_cast<char>(high >> 56);
}

void PutDigits(const DigitWords& digits, char* out) {
  const uint64_t words[2] = {digits.low | kZeros, digits.high | kZeros};
  std::memcpy(out, words, 16);
}

// The finite `value` in the general form with "." as the decimal point, to
// 1 to 15 significant digits (more are taken as 15), written to `out`,
// which holds at least kGeneralNumberChars bytes; returns the end of the
// text (the bytes behind it up to kGeneralNumberChars may have been
// written as scratch).
constexpr std::size_t kGeneralNumberChars = 48;
static_assert(GeneralNumberForm::kMostBytes > kGeneralNumberChars);

char* WriteGeneralNumber(double value, int significantDigits, char* out) {
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  const int p = std::clamp(significantDigits, 1, 15);
  const Rounded r = RoundedDigits(std::fabs(value), p);
  const DigitWords digits(r.whole, p);
  const int zeros = digits.TrailingZeros(p);
  if (value < 0) *out++ = '-';
  if (r.exponent >= p || r.exponent < -4) {
    // Exponent form: 6.02214076E+23, 1.234E-05.
    PutWithPoint(digits, 1, out);
    const int fraction = p - 1 - zeros;
    out = fraction > 0 ? out + 2 + fraction : out + 1;
    *out++ = 'E';
    *out++ = r.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(r.exponent);
    if (magnitude >= 100) *out++ = char('0' + magnitude / 100);
    *out++ = char('0' + magnitude / 10 % 10);
    *out++ = char('0' + magnitude % 10);
    return out;
  }
  if (r.exponent >= 0) {
    // Fixed form from 1 up: 249.677, 18, 1000000.
    const int whole = r.exponent + 1;
    PutWithPoint(digits, whole, out);
    const int fraction = p - whole - zeros;
    return fraction > 0 ? out + whole + 1 + fraction : out + whole;
  }
  // Fixed form below 1: 0.333333333333333, 0.0001.
  *out++ = '0';
  *out++ = '.';
  for (int i = -1; i > r.exponent; --i) *out++ = '0';
  PutDigits(digits, out);
  return out + p - zeros;
}

}  // namespace

GeneralNumberForm::GeneralNumberForm(const QLocale& locale)
    : locale_(locale), point_(locale.decimalPoint().toStdString()), plainPoint_(point_ == ".") {}

char* GeneralNumberForm::Write(double value, int significantDigits, char* out) const {
  if (!std::isfinite(value)) [[unlikely]] {
    const std::string special = locale_.toString(value).toStdString();
    const std::size_t size = std::min(special.size(), kMostBytes);
    std::memcpy(out, special.data(), size);
    return out + size;
  }
  char* end = WriteGeneralNumber(value, significantDigits, out);
  if (plainPoint_) [[likely]]
    return end;
  char* const point = static_cast<char*>(std::memchr(out, '.', std::size_t(end - out)));
  if (!point) return end;
  // A separator is a character or two of UTF-8, within the room left.
  const std::size_t size = std::min(point_.size(), kMostBytes - kGeneralNumberChars);
  std::memmove(point + size, point + 1, std::size_t(end - point - 1));
  std::memcpy(point, point_.data(), size);
  return end + size - 1;
}

GeneralNumberForm::Text GeneralNumberForm::Write(double value, int significantDigits) const {
  Text text;
  text.size_ = std::size_t(Write(value, significantDigits, text.bytes_) - text.bytes_);
  return text;
}

}  // namespace pelorin
