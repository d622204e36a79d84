#include "calc/chemist_reading.h"

#include "calc/hint_rules.h"
#include "calc/ion_notation.h"
#include "platform/core/error.h"
#include "platform/core/leading_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace pelorin {

namespace {

using Atom = ChemistFormula::Atom;
using Atoms = std::vector<Atom>;

// Deeper brackets than any chemist writes; the rules read deeper ones.
constexpr int kDeepest = 256;

using calc_internal::SuperscriptDigit;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNumberChar(char16_t c) { return IsDigit(c) || c == u'.'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsLetter(char16_t c) { return IsLower(c) || (c >= u'A' && c <= u'Z'); }
bool IsOpener(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsCloser(char16_t c) { return c == u')' || c == u']' || c == u'}'; }
bool IsSeparator(char16_t c) { return c == u'+' || c == u'\uFF65'; }
int SignOf(char16_t c) { return c == u'+' || c == u'⁺' ? 1 : c == u'-' || c == u'−' || c == u'⁻' ? -1 : 0; }

// The value of a run of digits, held to a bound that every use refuses.
int DigitsValue(QStringView digits, bool superscript) {
  int value = 0;
  for (const QChar c : digits)
    value = std::min(value * 10 + (superscript ? *SuperscriptDigit(c.unicode()) : c.unicode() - u'0'), 100000);
  return value;
}

struct TrailingCharge {
  qsizetype bodyEnd = 0;  // where the formula before the charge ends
  int charge = 0;
};

// The charge at the end of `text`: ²⁻ in SO₄²⁻, ^2- in SO4^2-, 3- in
// [Fe(CN)6]3-, + in NH4+ (whose 4 stays the subscript).
std::optional<TrailingCharge> ChargeAtEnd(QStringView text) {
  const qsizetype end = text.size();
  if (end == 0) return std::nullopt;
  const char16_t last = text[end - 1].unicode();
  const int sign = SignOf(last);
  if (sign == 0) return std::nullopt;
  qsizetype digits = end - 1;
  if (last == u'⁺' || last == u'⁻') {
    while (digits > 0 && SuperscriptDigit(text[digits - 1].unicode())) --digits;
    const QStringView magnitude = text.sliced(digits, end - 1 - digits);
    return TrailingCharge{digits, sign * (magnitude.isEmpty() ? 1 : DigitsValue(magnitude, true))};
  }
  while (digits > 0 && IsDigit(text[digits - 1].unicode())) --digits;
  const QStringView magnitude = text.sliced(digits, end - 1 - digits);
  const int value = magnitude.isEmpty() ? 1 : DigitsValue(magnitude, false);
  if (digits > 0 && text[digits - 1] == u'^') return TrailingCharge{digits - 1, sign * value};
  if (!magnitude.isEmpty() && digits > 0 && IsCloser(text[digits - 1].unicode()))
    return TrailingCharge{digits, sign * value};
  return TrailingCharge{end - 1, sign};
}

// Adds `amount` × each of `more` to `atoms`, keeping the order of first appearance.
void AddAtoms(Atoms& atoms, const Atoms& more, double amount) {
  for (const Atom& atom : more) {
    Atom* found = nullptr;
    for (Atom& present : atoms)
      if (present.label == atom.label && (atom.label ? present.isotopes == atom.isotopes : present.symbol == atom.symbol))
        found = &present;
    if (found) found->amount += amount * atom.amount;
    else {
      atoms.push_back(atom);
      atoms.back().amount *= amount;
    }
  }
}

class ChemistReader {
 public:
  ChemistReader(QStringView text, const ElementTable& table) : text_(text), table_(table) {}

  Atoms Read() { return Group(0); }
  bool Labelled() const { return labelled_; }

 private:
  char16_t At(qsizetype pos) const { return pos < text_.size() ? text_[pos].unicode() : u'\0'; }

  double Number() {
    const qsizetype begin = pos_;
    while (IsNumberChar(At(pos_))) ++pos_;
    return LeadingNumber(text_.sliced(begin, pos_ - begin));
  }
  double Subscript() { return IsNumberChar(At(pos_)) ? Number() : 1; }

  // One group up to the closer that ends it (left for the caller) or the
  // end of the text; its terms each with their coefficient.
  Atoms Group(int depth) {
    if (depth > kDeepest)
      ThrowOverflow(QStringLiteral("the brackets nest more than %1 deep for the exact figures").arg(kDeepest));
    Atoms total, term;
    double coefficient = 1;
    bool termStarted = false;
    while (pos_ < text_.size() && !IsCloser(At(pos_))) {
      if (IsSeparator(At(pos_))) {
        ++pos_;
        AddAtoms(total, term, coefficient);
        term.clear();
        termStarted = false;
      }
      if (!termStarted) {
        termStarted = true;
        coefficient = IsNumberChar(At(pos_)) ? Number() : 1;
      }
      if (std::optional<Atom> label = Label()) {
        labelled_ = true;
        AddAtoms(term, {*label}, Subscript());
      } else if (IsOpener(At(pos_))) {
        ++pos_;
        const Atoms inner = Group(depth + 1);
        if (pos_ < text_.size()) ++pos_;  // its closer
        AddAtoms(term, inner, Subscript());
      } else if (const QString symbol = table_.FindElementSymbol(text_.sliced(pos_)); !symbol.isEmpty()) {
        pos_ += symbol.size();
        const Atom atom{symbol, IsotopesOf(symbol), false, table_.AtomicWeightBySymbol(symbol), 1};
        AddAtoms(term, {atom}, Subscript());
      } else if (pos_ < text_.size()) {
        ++pos_;  // nothing a chemist writes: the blank in "H 2O"
      }
    }
    AddAtoms(total, term, coefficient);
    return total;
  }

  // A labelled atom at pos_: [13C], ¹³C, D or T; none for anything else.
  std::optional<Atom> Label() {
    qsizetype at = pos_;
    const bool bracket = At(at) == u'[';
    if (bracket) ++at;
    const qsizetype digits = at;
    if (bracket) while (IsDigit(At(at))) ++at;
    else while (SuperscriptDigit(At(at))) ++at;
    const qsizetype symbolStart = at;
    if (at > digits && IsLetter(At(at))) {
      ++at;
      while (IsLower(At(at))) ++at;
      if (bracket && At(at) != u']') return std::nullopt;
      const QStringView symbol = text_.sliced(symbolStart, at - symbolStart);
      const QStringView label = text_.sliced(pos_, at + (bracket ? 1 : 0) - pos_);
      const int massNumber = DigitsValue(text_.sliced(digits, symbolStart - digits), !bracket);
      const ElementIsotopes* nuclide = NuclideOf(symbol, massNumber);
      if (!nuclide)
        throw Error(ErrorCode::NoIsotopes, QStringLiteral("The isotope table holds no %1 of mass number %2, "
                                                          "which the label %3 names")
                                               .arg(symbol.toString())
                                               .arg(massNumber)
                                               .arg(label.toString()));
      pos_ = at + (bracket ? 1 : 0);
      return Atom{label.toString(), nuclide, true, nuclide->principal->mass, 1};
    }
    // D and T, where the element table has no symbol of their own
    const char16_t c = At(pos_);
    if ((c == u'D' || c == u'T') && !IsLower(At(pos_ + 1)) && table_.FindElementSymbol(text_.sliced(pos_)).isEmpty()) {
      ++pos_;
      const ElementIsotopes* hydrogen = IsotopesOf(text_.sliced(pos_ - 1, 1));
      if (!hydrogen) return std::nullopt;
      return Atom{QString(QChar(c)), hydrogen, true, hydrogen->principal->mass, 1};
    }
    return std::nullopt;
  }

  QStringView text_;
  const ElementTable& table_;
  qsizetype pos_ = 0;
  bool labelled_ = false;
};

QString AmountText(double amount) { return QString::number(amount, 'g', 15); }

// Whether `text` may hold a label or a charge at all: a sign at its end, a
// "[" before a digit, a superscript digit, a D or a T. Most formulas hold
// none, and are not read twice.
bool MayHoldLabelOrCharge(QStringView text) {
  if (!text.isEmpty() && SignOf(text.back().unicode()) != 0) return true;
  // Each ASCII character's answer joined in without a branch, as the
  // branches on letters mispredicted; every superscript lies beyond ASCII.
  bool may = false;
  for (qsizetype at = 0; at < text.size(); ++at) {
    const char16_t c = text[at].unicode();
    const char16_t next = at + 1 < text.size() ? text[at + 1].unicode() : u'\0';
    if (c >= 0x80) [[unlikely]] {
      if (SuperscriptDigit(c)) return true;
      continue;
    }
    may |= ((c == u'[') & IsDigit(next)) | (((c == u'D') | (c == u'T')) & !IsLower(next));
  }
  return may;
}

// `text` without white space at either end; most texts begin and end with
// a printable ASCII character, and need no call to look further.
QStringView Trimmed(QStringView text) {
  const auto printable = [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; };
  if (!text.isEmpty() && printable(text.front()) && printable(text.back())) return text;
  return text.trimmed();
}

}  // namespace

bool ChemistFormula::Labelled() const {
  return std::any_of(atoms.begin(), atoms.end(), [](const Atom& atom) { return atom.label; });
}

IsotopeFormula ChemistFormula::Isotopes() const {
  IsotopeFormula formula;
  for (const Atom& atom : atoms) {
    if (!atom.isotopes)
      throw Error(ErrorCode::NoIsotopes,
                  QStringLiteral("The isotope table holds no %1, which the element table does: "
                                 "the exact masses and the pattern are unknown")
                      .arg(atom.symbol));
    formula.push_back({atom.isotopes, atom.amount});
  }
  return formula;
}

double ChemistFormula::MolarMass() const {
  double mass = 0;
  for (const Atom& atom : atoms) mass += atom.amount * atom.weight;
  return IonMass(mass, charge);
}

std::optional<ChemistFormula> ReadAsChemist(QStringView text, const ElementTable& table) {
  // Subscript digits are digits: SO₄²⁻.
  if (!MayHoldLabelOrCharge(Trimmed(text))) return std::nullopt;
  QString plain = text.trimmed().toString();
  for (QChar& c : plain)
    if (c.unicode() >= u'₀' && c.unicode() <= u'₉') c = QChar(u'0' + (c.unicode() - u'₀'));
  const std::optional<TrailingCharge> charge = ChargeAtEnd(plain);
  ChemistReader reader(QStringView(plain).first(charge ? charge->bodyEnd : plain.size()), table);
  ChemistFormula formula;
  formula.atoms = reader.Read();
  if (!charge && !reader.Labelled()) return std::nullopt;
  for (const Atom& atom : formula.atoms)
    if (!std::isfinite(atom.amount) || !std::isfinite(atom.amount * atom.weight))
      ThrowOverflow(QStringLiteral("the amount of %1 for the exact figures").arg(atom.symbol));
  if (charge) {
    const QString written = plain.mid(charge->bodyEnd);
    if (charge->charge == 0) throw Error(ErrorCode::NoIon, QStringLiteral("A charge of 0 (%1) is no charge").arg(written));
    if (std::abs(charge->charge) > kMostInAdduct)
      throw Error(ErrorCode::NoIon,
                  QStringLiteral("A charge of %1 is beyond %2").arg(SuperscriptCharge(charge->charge)).arg(kMostInAdduct));
    double electrons = 0;
    bool atoms = false;
    for (const Atom& atom : formula.atoms) {
      atoms = atoms || atom.amount > 0;
      if (atom.isotopes) electrons += atom.amount * atom.isotopes->isotopes[0].atomicNumber;
    }
    if (!atoms) throw Error(ErrorCode::NoIon, QStringLiteral("A charge (%1) on no atoms is no ion").arg(written));
    if (charge->charge > electrons)
      throw Error(ErrorCode::NoIon, QStringLiteral("A charge of %1 takes %2 electrons, and the atoms have %3")
                                        .arg(SuperscriptCharge(charge->charge))
                                        .arg(charge->charge)
                                        .arg(AmountText(electrons)));
    formula.charge = charge->charge;
  }
  return formula;
}

QString SuperscriptCharge(int charge) {
  static constexpr char16_t kDigits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
  QString text;
  if (std::abs(charge) != 1)
    for (const QChar digit : QString::number(std::abs(charge))) text += QChar(kDigits[digit.unicode() - u'0']);
  return text + (charge > 0 ? u'⁺' : u'⁻');
}

namespace {

// Fe3+ as Fe³⁺ and SO42- as SO₄²⁻: the count before a bare sign taken for
// the charge where it stands behind a lone element, else its last digit;
// with the form the chemist's reading takes, Fe^3+ and SO4^2-. NH4+ has
// a count of one digit behind more than one element: it means what it says.
std::pair<QString, QString> LikelyIon(QStringView text) {
  const int sign = text.isEmpty() ? 0 : SignOf(text.back().unicode());
  if (sign == 0 || text.back() == u'⁺' || text.back() == u'⁻') return {};
  qsizetype digits = text.size() - 1;
  while (digits > 0 && IsDigit(text[digits - 1].unicode())) --digits;
  const QStringView head = text.first(digits), count = text.sliced(digits, text.size() - 1 - digits);
  if (count.isEmpty() || head.isEmpty() || !IsLetter(head.back().unicode())) return {};
  const bool lone = IsLetter(head[0].unicode()) && std::all_of(head.begin() + 1, head.end(), [](QChar c) {
    return IsLower(c.unicode());
  });
  const QStringView kept = lone ? QStringView() : count.chopped(1);
  const int magnitude = lone ? DigitsValue(count, false) : count.back().unicode() - u'0';
  if (magnitude < 2 || (!lone && count.size() < 2)) return {};
  QString ion = head.toString();
  for (const QChar c : kept) ion += QChar(u'₀' + (c.unicode() - u'0'));
  return {ion + SuperscriptCharge(sign * magnitude),
          head.toString() + kept.toString() + u'^' + QString::number(magnitude) + (sign > 0 ? u'+' : u'-')};
}

}  // namespace

std::optional<FormulaHint> ChemistReadingHint(QStringView text, const ElementTable& table) {
  std::optional<ChemistFormula> reading;
  try {
    reading = ReadAsChemist(text, table);
  } catch (const Error&) {
  }
  if (!reading) return std::nullopt;
  FormulaHint hint;
  hint.kind = HintKind::ChemistReading;
  hint.position = 1;
  hint.text = text.toString();
  QStringList labels;
  for (const Atom& atom : reading->atoms)
    if (atom.label) labels << atom.symbol;
  hint.labels = labels.join(u' ');
  hint.charge = reading->charge;
  if (hint.charge != 0) hint.read = SuperscriptCharge(hint.charge);
  try {
    hint.exactMass = IonMass(MonoisotopicMass(reading->Isotopes()), reading->charge);
  } catch (const Error&) {
    hint.exactMass = std::nan("");
  }
  hint.molarMass = reading->MolarMass();
  std::tie(hint.ion, hint.ionWritten) = LikelyIon(text);
  return hint;
}

}  // namespace pelorin
