#include "calc/ion_notation.h"

#include "calc/hint_rules.h"
#include "platform/core/error.h"

#include <array>
#include <optional>

namespace pelorin {

namespace {

// The value of a superscript digit, or of an ASCII one; none for anything else.
std::optional<int> DigitValue(char16_t c, bool superscript) {
  if (!superscript) return c >= u'0' && c <= u'9' ? std::optional<int>(c - u'0') : std::nullopt;
  return calc_internal::SuperscriptDigit(c);
}

bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// One reading of one text; every refusal names the text and what is wrong in it.
class AdductReader {
 public:
  explicit AdductReader(QStringView text) : text_(text.trimmed()) {}

  Adduct Read() {
    Adduct adduct;
    adduct.name = text_.toString();
    if (Peek() != u'[') Refuse(QStringLiteral("does not begin with '['"));
    ++at_;
    // the molecules of M: 2 in [2M+Na]+
    if (const std::optional<int> n = Number(false)) {
      if (*n == 0) Refuse(QStringLiteral("has 0 molecules of M"));
      if (*n > kMostInAdduct) Refuse(QStringLiteral("has %1 molecules of M; at most %2").arg(*n).arg(kMostInAdduct));
      adduct.molecules = *n;
    }
    if (Peek() != u'M') Expected(QStringLiteral("M"));
    ++at_;
    // each term: +3H, -H2O, +CH3CN
    for (int terms = 0; Peek() == u'+' || Peek() == u'-' || Peek() == u'−'; ++terms) {
      if (terms == kMostAdductTerms) Refuse(QStringLiteral("has more than %1 terms").arg(kMostAdductTerms));
      ReadTerm(Peek() == u'+' ? 1 : -1, adduct.parts);
    }
    if (Peek() != u']') Expected(QStringLiteral("'+', '-' or ']'"));
    ++at_;
    adduct.charge = Charge();
    if (at_ < text_.size()) Refuse(QStringLiteral("has '%1' after its charge").arg(text_.mid(at_).toString()));
    std::erase_if(adduct.parts, [](const Adduct::Part& part) { return part.count == 0; });
    return adduct;
  }

 private:
  char16_t Peek() const { return at_ < text_.size() ? text_[at_].unicode() : u'\0'; }

  [[noreturn]] void Refuse(const QString& reason) const {
    throw Error(ErrorCode::NoIon, QStringLiteral("The adduct '%1' %2; an adduct is written [nM ± formula ± …]z±, "
                                                 "as [M+H]+, [2M+Na]+ or [M-H2O+H]+")
                                      .arg(text_.toString(), reason));
  }
  [[noreturn]] void Expected(const QString& what) const {
    if (at_ >= text_.size()) Refuse(QStringLiteral("ends where %1 should follow").arg(what));
    Refuse(QStringLiteral("has '%1' at position %2, where %3 should stand").arg(text_[at_]).arg(at_ + 1).arg(what));
  }

  // A run of digits, ASCII or superscript: none where there is no digit.
  std::optional<int> Number(bool superscript) {
    std::optional<int> value;
    while (const std::optional<int> digit = DigitValue(Peek(), superscript)) {
      value = std::min(value.value_or(0) * 10 + *digit, 10 * kMostInAdduct);  // past the bound is past it
      ++at_;
    }
    return value;
  }

  // One term after its sign: a count, then element symbols with subscripts.
  void ReadTerm(int sign, std::vector<Adduct::Part>& parts) {
    ++at_;
    const qsizetype start = at_;
    const auto term = [&] { return text_.mid(start, at_ - start).toString(); };
    int count = 1;
    if (const std::optional<int> n = Number(false)) {
      if (*n == 0 || *n > kMostInAdduct)
        Refuse(QStringLiteral("has a count of %1 at position %2; a count is 1 to %3").arg(*n).arg(start + 1).arg(kMostInAdduct));
      count = *n;
    }
    if (!IsUpper(Peek())) Expected(QStringLiteral("an element symbol"));
    while (IsUpper(Peek())) {
      const qsizetype symbolStart = at_;
      ++at_;
      while (IsLower(Peek())) ++at_;
      const QStringView symbol = text_.mid(symbolStart, at_ - symbolStart);
      const ElementIsotopes* element = IsotopesOf(symbol);
      if (!element || element->symbol != symbol)
        Refuse(QStringLiteral("has '%1', which is no element symbol of the isotope table").arg(symbol.toString()));
      int subscript = 1;
      if (const std::optional<int> n = Number(false)) {
        if (*n == 0 || *n > kMostInAdduct)
          Refuse(QStringLiteral("has a subscript of %1 in '%2'; a subscript is 1 to %3").arg(*n).arg(term()).arg(kMostInAdduct));
        subscript = *n;
      }
      Add(parts, element, sign * count * subscript);
    }
  }

  static void Add(std::vector<Adduct::Part>& parts, const ElementIsotopes* element, int count) {
    for (Adduct::Part& part : parts)
      if (part.element == element) {
        part.count += count;
        return;
      }
    parts.push_back({element, element->symbol.toString(), count});
  }

  // The charge behind "]": + in [M+H]+, 2- in [M-2H]2-, ²⁻ in [M-2H]²⁻.
  int Charge() {
    const bool superscript = !DigitValue(Peek(), false) && Peek() != u'+' && Peek() != u'-' && Peek() != u'−';
    const std::optional<int> magnitude = Number(superscript);
    int sign = 0;
    const char16_t c = Peek();
    if (superscript ? c == u'⁺' : c == u'+') sign = 1;
    else if (superscript ? c == u'⁻' : c == u'-' || c == u'−') sign = -1;
    else if (at_ >= text_.size()) Refuse(QStringLiteral("has no charge: a sign follows ']', as in [M+H]+ or [M-2H]2-"));
    else Expected(QStringLiteral("its charge"));
    ++at_;
    if (magnitude == 0) Refuse(QStringLiteral("has a charge of 0: an ion is charged"));
    if (magnitude > kMostInAdduct) Refuse(QStringLiteral("has a charge of %1; at most %2").arg(*magnitude).arg(kMostInAdduct));
    return sign * magnitude.value_or(1);
  }

  QStringView text_;
  qsizetype at_ = 0;
};

}  // namespace

Adduct ParseAdduct(QStringView text) { return AdductReader(text).Read(); }

std::span<const Adduct> KnownAdducts() {
  static const std::vector<Adduct> known = [] {
    std::vector<Adduct> adducts;
    for (const char16_t* name :
         {u"[M]+", u"[M+H]+", u"[M+Na]+", u"[M+K]+", u"[M+NH4]+", u"[2M+H]+", u"[2M+Na]+", u"[M+2H]2+",
          u"[M+3H]3+", u"[M]-", u"[M-H]-", u"[M+Cl]-", u"[M+HCOO]-", u"[M-2H]2-", u"[M]2-"})
      adducts.push_back(ParseAdduct(name));
    return adducts;
  }();
  return known;
}

}  // namespace pelorin
