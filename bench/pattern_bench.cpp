// Isotope patterns a second, and the mass of the most abundant
// isotopologue (beside CDK's in bench/compare_most_abundant.sh), of the
// formulas given on the command line (or a mix of small molecules and
// proteins), at a cut-off of 0.1 %: the pattern alone, from the formula
// matched with the isotope table once, as bench/compare_isotope_patterns.sh
// measures CDK; and a keystroke's whole way, from the text through the parse
// against the shipped chemical.mdb.
//
//   build/bin/pattern_bench [benchmark options] [FORMULA...]
#include "bench/shipped_table.h"
#include "calc/formula_weight.h"
#include "calc/isotope_pattern.h"
#include "elements/element_table.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace pelorin;

constexpr double kCutOff = 0.1;

const ElementTable& Table() { return benchmarks::ShippedTable(); }

IsotopeFormula Matched(const QString& formula) {
  QString text = formula;
  return MatchIsotopes(FormulaWeightDetails(text, Table()).composition);
}

void Pattern(benchmark::State& state, const QString& formula) {
  const IsotopeFormula matched = Matched(formula);
  std::size_t peaks = 0;
  for (auto _ : state) {
    const std::vector<IsotopePeak> pattern = IsotopePattern(matched, kCutOff);
    peaks = pattern.size();
    benchmark::DoNotOptimize(pattern.data());
  }
  state.counters["peaks"] = double(peaks);
}

void MostAbundant(benchmark::State& state, const QString& formula) {
  const IsotopeFormula matched = Matched(formula);
  for (auto _ : state) benchmark::DoNotOptimize(MostAbundantMass(matched));
}

void Keystroke(benchmark::State& state, const QString& formula) {
  for (auto _ : state) {
    const std::vector<IsotopePeak> pattern = IsotopePattern(Matched(formula), kCutOff);
    benchmark::DoNotOptimize(pattern.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> formulas(argv + 1, argv + argc);
  if (formulas.empty())
    formulas = {"H2O", "C6H12O6", "C8H10N4O2", "CuSO4+5H2O", "C257H383N65O77S6", "C378H629N105O118S1"};
  for (const std::string& formula : formulas) {
    const QString text = QString::fromStdString(formula);
    benchmark::RegisterBenchmark(("BM_IsotopePattern/" + formula).c_str(),
                                 [text](benchmark::State& state) { Pattern(state, text); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_MostAbundantMass/" + formula).c_str(),
                                 [text](benchmark::State& state) { MostAbundant(state, text); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_KeystrokePattern/" + formula).c_str(),
                                 [text](benchmark::State& state) { Keystroke(state, text); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
