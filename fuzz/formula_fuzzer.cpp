// libFuzzer target for the formula weight. The input's first byte chooses how
// often the rest is repeated, so that texts past every 16-bit limit come up
// (below); the rest is read as UTF-16. Overflow errors are expected; any other error,
// a crash, or a result that differs from a plain recursive reading of the
// same grammar is a finding.
#include "calc/counted_formula.h"
#include "calc/fine_pattern.h"
#include "calc/formula_details.h"
#include "calc/formula_hints.h"
#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "elements/testing/atoms_file.h"
#include "platform/core/error.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using namespace pelorin;

// Ordinary symbols, a case twin, a symbol with a lower-case run that is
// long, non-ASCII letters, and weights near the top of a double's range.
const ElementTable& Table() {
  static const fixtures::AtomsFile atoms(fixtures::TextWeightAtoms(
      {{u"H", u"1.008"},     {u"C", u"12.011"},  {u"N", u"14.007"}, {u"O", u"15.999"},
       {u"Na", u"22.99"},    {u"Cl", u"35.45"},  {u"Co", u"58.93"}, {u"CO", u"99"},
       {u"Xqzzy", u"1e300"}, {u"\u00c4\u00e4", u" 7.5"}, {u"Mx", u"1.7e308"},
       {u"Q", u"-3"},        {u"(", u"5"},       {u"'", u"6"}},
      32));
  return atoms.table();
}

// The grammar read the plain way, on copies and by recursion, for short
// texts: what the explicit stack of ParseGroup must give exactly.
struct Reference {
  static bool Number(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }
  static bool Separator(QChar c) { return c == u'\uFF65' || c == u'+'; }
  static void Count(int& count, int n) {
    count += n;
    if (count > 32767) ThrowOverflow(QStringLiteral("reference count"));
  }
  static double Finite(double v) {
    if (std::isinf(v)) ThrowOverflow(QStringLiteral("reference weight"));
    return v;
  }
  static QString Run(QString& rest, int& count) {
    QString run;
    while (!rest.isEmpty() && Number(rest[0])) {
      run += rest[0];
      rest.remove(0, 1);
      Count(count, 1);
    }
    return run;
  }
  static GroupResult Group(QString rest, const ElementTable& table) {
    int count = 0;
    double total = 0, termSum = 0, coefficient = 1;
    bool termStarted = false;
    for (;;) {
      if (rest.isEmpty() || rest[0] == u')') break;
      if (Separator(rest[0])) {
        rest.remove(0, 1);
        Count(count, 1);
        total = Finite(total + Finite(termSum * coefficient));
        termSum = 0;
        termStarted = false;
      }
      if (!termStarted) {
        termStarted = true;
        coefficient = !rest.isEmpty() && Number(rest[0]) ? LeadingNumber(Run(rest, count)) : 1;
      }
      double item;
      if (!rest.isEmpty() && rest[0] == u'(') {
        rest.remove(0, 1);
        Count(count, 1);
        const GroupResult r = Group(rest, table);
        rest.remove(0, r.Consumed + 1);
        Count(count, r.Consumed + 1);
        item = r.Weight;
      } else {
        const QString symbol = table.FindElementSymbol(rest);
        if (symbol.isEmpty()) {
          rest.remove(0, 1);
          Count(count, 1);
          continue;
        }
        item = table.AtomicWeightBySymbol(symbol);
        rest.remove(0, symbol.size());
        Count(count, static_cast<int>(symbol.size()));
      }
      const double subscript = !rest.isEmpty() && Number(rest[0]) ? LeadingNumber(Run(rest, count)) : 1;
      termSum = Finite(termSum + Finite(item * subscript));
    }
    total = Finite(total + Finite(termSum * coefficient));
    return {static_cast<int16_t>(count), total};
  }
};

[[noreturn]] void Finding(const char* what, const QString& detail) {
  std::fprintf(stderr, "formula_fuzzer: %s: %s\n", what, qPrintable(detail));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // 1, 2, 4 or 8 copies of the rest, at most 200 characters in all, which
  // the plain reading below checks; for one input in 256 (a first byte of
  // 255) 32,768 copies, at most 34,000 characters, just past the 16-bit
  // limits. The long texts cost most of a run's time: so
  // rare and no longer, the target keeps to some 10 M executions in 15
  // minutes on one core.
  const bool longText = data[0] == 255;
  const qsizetype most = longText ? 34000 : 200;
  const qsizetype units = std::min<qsizetype>(static_cast<qsizetype>((size - 1) / 2), most);
  QString piece(units, Qt::Uninitialized);
  for (qsizetype i = 0; i < units; ++i)
    piece[i] = QChar(static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
  qsizetype times = longText ? qsizetype{32768} : qsizetype{1} << (data[0] % 4);
  if (units > 0) times = std::max<qsizetype>(1, std::min<qsizetype>(times, most / units));
  const QString formula = piece.repeated(times);

  const ElementTable& table = Table();
  QString text = formula;
  std::optional<double> weight;
  try {
    weight = FormulaWeight(text, table);
  } catch (const Error& error) {
    if (error.code() != ErrorCode::Overflow) Finding("unexpected error", error.message());
  }
  if (weight) {
    if (!std::isfinite(*weight)) Finding("weight not finite", formula.left(200));
    for (QChar c : text)
      if (c == u'[' || c == u'{' || c == u']' || c == u'}') Finding("bracket left", formula.left(200));
  }

  // What the window and the scripts show beside a weight: the counted
  // formula and the hints, for any text that has one, with no error. The
  // exact figures have a target of their own (exact_figures_fuzzer).
  if (weight) {
    QString again = formula;
    try {
      const FormulaDetails details = FormulaWeightDetails(again, table);
      (void)CountedFormula(details);
      for (const FormulaHint& hint : FormulaHints(again, details.skipped, table)) {
        if (hint.position < 1 || hint.position > again.size()) Finding("hint outside the text", formula.left(200));
        (void)HintSentence(hint, HintLanguage::Japanese, GeneralNumberForm(QLocale::c()));
        (void)HintSentence(hint, HintLanguage::English, GeneralNumberForm(QLocale::c()));
      }
    } catch (const Error& error) {
      Finding("the details or hints raised where the weight did not", error.message());
    }
  }

  // Short texts against the plain reading: the same weight bit for bit, or
  // an overflow in both.
  if (text.size() <= 400) {
    std::optional<double> expected;
    try {
      expected = Reference::Group(text, table).Weight;
    } catch (const Error& error) {
      if (error.code() != ErrorCode::Overflow) Finding("reference error", error.message());
    }
    const bool same = weight.has_value() == expected.has_value() &&
                      (!weight || std::memcmp(&*weight, &*expected, sizeof(double)) == 0);
    if (!same) Finding("differs from the plain reading", text);
  }
  return 0;
}
