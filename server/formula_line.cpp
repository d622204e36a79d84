#include "server/formula_line.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelorin {

namespace {

// "[" and "{" as "(", "]" and "}" as ")": with the bit 0x20 set, "[" is
// "{" and "]" is "}".
constexpr char16_t Rewrite(char16_t c) {
  return (c | 0x20) == u'{' ? u'(' : (c | 0x20) == u'}' ? u')' : c;
}

}  // namespace

char16_t* FormulaLine::Reserve(std::size_t units) {
  // Room for a store of sixteen units from any unit of the line.
  const std::size_t need = units + kPadding;
  if (need > capacity_) {
    capacity_ = std::max({need, 2 * capacity_, std::size_t(256)});
    units_ = std::make_unique_for_overwrite<char16_t[]>(capacity_);
  }
  return units_.get();
}

template <bool kRewrite>
QStringView FormulaLine::Decode(const char* bytes, std::size_t size, bool padded) {
  char16_t* const out = Reserve(size);  // UTF-16 takes no more units than UTF-8 takes bytes
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, widened, with their brackets replaced, and
  // stored whole: the line's bytes are looked at once, with no branch for
  // each (the padding and the room behind the units take what lies behind
  // the line).
  if (padded) {
    const __m128i zero = _mm_setzero_si128();
    for (; at < size; at += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
      const unsigned high = unsigned(_mm_movemask_epi8(v));
      if constexpr (kRewrite) {
        const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i open = _mm_cmpeq_epi8(folded, _mm_set1_epi8('{'));
        const __m128i close = _mm_cmpeq_epi8(folded, _mm_set1_epi8('}'));
        v = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(open, close), v),
                         _mm_or_si128(_mm_and_si128(open, _mm_set1_epi8('(')),
                                      _mm_and_si128(close, _mm_set1_epi8(')'))));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(v, zero));
      if (high != 0) [[unlikely]] {
        const std::size_t first = at + std::size_t(std::countr_zero(high));
        if (first < size) return QStringView(units_.get(), qsizetype(DecodeRest<kRewrite>(bytes, first, size)));
      }
    }
    return QStringView(out, qsizetype(size));
  }
#endif
  for (; at < size; ++at) {
    if (in[at] >= 0x80) return QStringView(units_.get(), qsizetype(DecodeRest<kRewrite>(bytes, at, size)));
    out[at] = kRewrite ? Rewrite(in[at]) : in[at];
  }
  return QStringView(out, qsizetype(size));
}

template <bool kRewrite>
std::size_t FormulaLine::DecodeRest(const char* bytes, std::size_t at, std::size_t size) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  char16_t* out = units_.get();
  std::size_t n = at;  // the ASCII before `at` took a unit a byte
  for (; at < size; ++at) {
    if (in[at] < 0x80) {
      out[n++] = kRewrite ? Rewrite(in[at]) : in[at];
    } else if (in[at] == 0xEF && at + 2 < size && in[at + 1] == 0xBD && in[at + 2] == 0xA5) {
      out[n++] = u'\uFF65';  // "･", the hydrate separator
      at += 2;
    } else {
      decoder_.resetState();
      out = Reserve(std::size_t(decoder_.requiredSpace(qsizetype(size))));
      QChar* const end = decoder_.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(bytes, qsizetype(size)));
      n = std::size_t(end - reinterpret_cast<QChar*>(out));
      if constexpr (kRewrite) std::transform(out, out + n, out, Rewrite);
      return n;
    }
  }
  return n;
}

template QStringView FormulaLine::Decode<true>(const char*, std::size_t, bool);
template QStringView FormulaLine::Decode<false>(const char*, std::size_t, bool);

}  // namespace pelorin
