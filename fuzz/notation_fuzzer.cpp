// libFuzzer target for the notations the exact figures read: the adduct
// notation [nM ± formula ± …]z±, and a formula as a chemist means it
// (labels, a charge). The input is read as UTF-16, once as an adduct and
// once as a formula. Each reading gives a value within its bounds or
// raises one of its own errors naming what is wrong; anything else, a
// crash, or a figure out of range is a finding.
#include "calc/chemist_reading.h"
#include "calc/ion_notation.h"
#include "calc/weighing.h"
#include "elements/testing/atoms_file.h"
#include "platform/core/error.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace pelorin;

const ElementTable& Table() {
  static const fixtures::AtomsFile atoms(fixtures::TextWeightAtoms(
      {{u"H", u"1.008"}, {u"C", u"12.011"}, {u"N", u"14.007"}, {u"O", u"15.999"}, {u"Na", u"22.99"},
       {u"S", u"32.06"}, {u"Cl", u"35.45"}, {u"Fe", u"55.845"}, {u"U", u"238.03"}, {u"Me", u"15.035"}},
      32));
  return atoms.table();
}

[[noreturn]] void Finding(const char* what, const QString& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.left(200).toLocal8Bit().constData());
  std::abort();
}

bool Finite(double value) { return std::isfinite(value); }

void ReadAsAdduct(const QString& text) {
  Adduct adduct;
  try {
    adduct = ParseAdduct(text);
  } catch (const Error& error) {
    if (error.code() != ErrorCode::NoIon || !error.message().startsWith(u"The adduct '"))
      Finding("the adduct notation raised another error", error.message());
    return;
  }
  if (adduct.molecules < 1 || adduct.molecules > kMostInAdduct || adduct.charge == 0 ||
      std::abs(adduct.charge) > kMostInAdduct)
    Finding("an adduct out of its bounds", text);
  // The ion of a formula of every element an adduct is likely to name.
  static const IsotopeFormula kFormula = MatchIsotopes(
      {{QStringLiteral("C"), 40, 0}, {QStringLiteral("H"), 80, 0}, {QStringLiteral("N"), 10, 0},
       {QStringLiteral("O"), 20, 0}, {QStringLiteral("Na"), 2, 0}});
  try {
    const double mz = MonoisotopicMassToCharge(kFormula, adduct);
    if (!Finite(mz) || !(mz > 0)) Finding("an m/z out of range", text);
  } catch (const Error& error) {
    if (error.code() != ErrorCode::NoIon) Finding("an ion raised another error", error.message());
  }
}

void ReadAsFormula(const QString& text) {
  try {
    const std::optional<ChemistFormula> formula = ReadAsChemist(text, Table());
    if (formula) {
      if (!Finite(formula->MolarMass())) Finding("a molar mass not finite", text);
      const double mass = MonoisotopicMass(formula->Isotopes());
      if (!Finite(mass)) Finding("a monoisotopic mass not finite", text);
    }
    ChemistReadingHint(text, Table());
  } catch (const Error& error) {
    const ErrorCode code = error.code();
    if (code != ErrorCode::NoIsotopes && code != ErrorCode::NoIon && code != ErrorCode::Overflow)
      Finding("the chemist's reading raised another error", error.message());
  }
  // The whole weighing with the exact figures: only the weight's own errors
  // escape it, each figure holds its own.
  WeighingRequest request;
  request.hints = true;
  request.mass = MassKind::MostAbundant;
  request.pattern = PatternKind::Unit;
  QString copy = text;
  try {
    const Weighing weighing = Weigh(copy, Table(), request);
    if (weighing.mass && !Finite(*weighing.mass)) Finding("a most abundant mass not finite", text);
  } catch (const Error& error) {
    if (error.code() != ErrorCode::Overflow) Finding("the weighing raised another error", error.message());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Short texts: the notations are a line long, and the weight's own
  // fuzzer covers the long ones.
  if (size > 512) return 0;
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
  ReadAsAdduct(text);
  ReadAsFormula(text);
  return 0;
}
