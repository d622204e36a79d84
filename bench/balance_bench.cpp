// Equations balanced a second, of the equations given on the command line
// (or those of weigh/balance_peer_check.py): the exact elimination alone,
// from compositions read once, as bench/compare_balance.py measures SymPy;
// and the whole way, from the text through each species weighed against
// the shipped chemical.mdb (or $PELORIN_CHEMICAL_MDB).
//
//   build/bin/balance_bench [benchmark options] [EQUATION...]
#include "bench/shipped_table.h"
#include "calc/weighing.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace pelorin;

const ElementTable& Table() { return benchmarks::ShippedTable(); }

void Elimination(benchmark::State& state, const QString& text) {
  const ChemicalEquation equation = ReadEquation(text);
  std::vector<SpeciesComposition> compositions;
  for (const auto* side : {&equation.reactants, &equation.products})
    for (const EquationSpecies& species : *side)
      compositions.push_back(species.electron ? SpeciesComposition{}
                                              : WeighForBench(species.formula, Table(), false).composition);
  for (auto _ : state) benchmark::DoNotOptimize(BalanceEquation(equation, compositions).data());
}

void WholeWay(benchmark::State& state, const QString& text) {
  for (auto _ : state) benchmark::DoNotOptimize(WeighAndBalance(text, Table()).text.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> equations(argv + 1, argv + argc);
  if (equations.empty())
    equations = {"C3H8 + O2 = CO2 + H2O", "MnO4^- + Fe^2+ + H^+ = Mn^2+ + Fe^3+ + H2O",
                 "K4Fe(CN)6 + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O"};
  for (const std::string& equation : equations) {
    const QString text = QString::fromStdString(equation);
    benchmark::RegisterBenchmark(("BM_Balance/" + equation).c_str(),
                                 [text](benchmark::State& state) { Elimination(state, text); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_WeighAndBalance/" + equation).c_str(),
                                 [text](benchmark::State& state) { WholeWay(state, text); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
