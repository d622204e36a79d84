// libFuzzer target for the bench's readers. The input, as UTF-8, is a
// quantity on its first line and an equation on the rest. A quantity reads
// as a finite value or raises BadQuantity; an equation balances, with every
// coefficient above 0 and every element's atoms and the charge equal on both
// sides, or raises BadEquation (or the weighing's Overflow). Any other error,
// a crash, or a balance that does not balance is a finding.
#include "calc/weighing.h"
#include "elements/testing/ordinary_atoms.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace pelorin;

const ElementTable& Table() {
  static const fixtures::AtomsFile atoms(fixtures::OrdinaryAtoms());
  return atoms.table();
}

[[noreturn]] void Finding(const char* what, const QString& detail) {
  std::fprintf(stderr, "bench_fuzzer: %s: %s\n", what, qPrintable(detail));
  std::abort();
}

void CheckBalanced(const BalancedEquation& balanced) {
  std::map<QString, double> atoms;
  std::map<QString, double> size;  // the sum of each element's terms, for the rounding of doubles
  double charge = 0;
  size_t next = 0;
  for (const auto* side : {&balanced.equation.reactants, &balanced.equation.products}) {
    const double sign = side == &balanced.equation.reactants ? 1 : -1;
    for (const EquationSpecies& species : *side) {
      const int64_t coefficient = balanced.coefficients.at(next++);
      if (coefficient <= 0) Finding("a coefficient not above 0", balanced.text);
      charge += sign * double(coefficient) * species.charge;
      if (species.electron) continue;
      for (const auto& [symbol, amount] : WeighForBench(species.formula, Table(), false).composition)
        atoms[symbol] += sign * double(coefficient) * amount, size[symbol] += std::abs(double(coefficient) * amount);
    }
  }
  for (const auto& [symbol, left] : atoms)
    if (std::abs(left) > 1e-6 * std::max(1.0, size[symbol] * 1e-6)) Finding("atoms left over", balanced.text + u' ' + symbol);
  if (std::abs(charge) > 1e-9) Finding("charge left over", balanced.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype end = input.indexOf(u'\n');
  const QString quantity = end < 0 ? input : input.left(end);
  const QString equation = end < 0 ? QString() : input.mid(end + 1);
  try {
    if (!std::isfinite(ReadQuantity(quantity).value)) Finding("a quantity not finite", quantity);
  } catch (const Error& error) {
    if (error.code() != ErrorCode::BadQuantity) Finding("unexpected error of a quantity", error.message());
  }
  try {
    CheckBalanced(WeighAndBalance(equation, Table()));
  } catch (const Error& error) {
    if (error.code() != ErrorCode::BadEquation && error.code() != ErrorCode::Overflow)
      Finding("unexpected error of an equation", error.message());
  }
  return 0;
}
