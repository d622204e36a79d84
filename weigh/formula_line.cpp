#include "weigh/formula_line.h"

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

// The character that a well-formed sequence of two or three bytes at `in`
// (of `size` left) spells, where the decoder gives just that character;
// 0 for anything else, which is the decoder's to read: one or four bytes,
// a sequence cut short or too long, a surrogate, a noncharacter, and the
// byte order mark, which it drops at the start.
char16_t TwoOrThreeBytes(const unsigned char* in, std::size_t size) {
  if (in[0] >= 0xC2 && in[0] <= 0xDF) {
    if (size < 2 || (in[1] & 0xC0) != 0x80) return 0;
    return char16_t((in[0] & 0x1F) << 6 | (in[1] & 0x3F));
  }
  if (in[0] < 0xE0 || in[0] > 0xEF || size < 3 || (in[1] & 0xC0) != 0x80 || (in[2] & 0xC0) != 0x80) return 0;
  const char16_t c = char16_t((in[0] & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
  if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE || c == 0xFEFF)
    return 0;
  return c;
}

}  // namespace

void FormulaLine::Grow(std::size_t capacity) {
  capacity_ = std::max({capacity, 2 * capacity_, std::size_t(256)});
  units_ = std::make_unique_for_overwrite<char16_t[]>(capacity_);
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
      // The bytes of the line that are no ASCII, not those behind it.
      const unsigned within = size - at >= 16 ? 0xFFFF : (1u << (size - at)) - 1;
      const unsigned high = unsigned(_mm_movemask_epi8(v)) & within;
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
      if (high != 0) [[unlikely]]
        return QStringView(units_.get(),
                           qsizetype(DecodeRest<kRewrite>(bytes, at + std::size_t(std::countr_zero(high)), size)));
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
    } else if (const char16_t c = TwoOrThreeBytes(in + at, size - at)) {
      // "･", the hydrate separator, "・", "Ｈ", "²" and the like, which
      // the decoder would make the line's dearest part.
      out[n++] = c;
      at += c < 0x800 ? 1 : 2;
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
