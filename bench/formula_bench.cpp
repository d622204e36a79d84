// Throughput of the formula weight against the shipped element table: a mix
// of ordinary formulas, one long and one very long formula, and the two
// lookups that every element costs.
#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "platform/data/data_control.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using pelorin::DataControl;
using pelorin::ElementTable;

QString TablePath() {
  if (const char* path = std::getenv("PELORIN_CHEMICAL_MDB")) return QString::fromLocal8Bit(path);
  return QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
}

DataControl& View() {
  static DataControl* view = [] {
    auto* v = new DataControl;  // lives as long as the program
    v->DatabaseName = TablePath();
    v->Refresh();
    return v;
  }();
  return *view;
}

const ElementTable& Table() {
  static const ElementTable table([]() -> DataControl& { return View(); });
  return table;
}

const std::vector<QString>& OrdinaryFormulas() {
  static const std::vector<QString> formulas = {
      QStringLiteral("H2O"),         QStringLiteral("Ca(OH)2"),    QStringLiteral("(H2O)3"),
      QStringLiteral("C6H12O6"),     QStringLiteral("Ca3(PO4)2"),  QStringLiteral("Co(NH3)6Cl3"),
      QStringLiteral("K3Fe(CN)6"),   QStringLiteral("CuSO4+5H2O"), QStringLiteral("[Co(NH3)6]Cl3"),
  };
  return formulas;
}

// Each call weighs a fresh copy, as the window does, so that the bracket
// rewrite is paid every time and no detached copy is reused.
void BM_OrdinaryFormulas(benchmark::State& state) {
  const auto& formulas = OrdinaryFormulas();
  const ElementTable& table = Table();
  std::size_t i = 0;
  for (auto _ : state) {
    QString text = formulas[i];
    benchmark::DoNotOptimize(pelorin::FormulaWeight(text, table));
    if (++i == formulas.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrdinaryFormulas);

void BM_LongFormula(benchmark::State& state) {
  const qsizetype length = state.range(0);
  const QString piece = QStringLiteral("C6H12O6");
  const QString formula = piece.repeated(length / piece.size() + 1).left(length);
  const ElementTable& table = Table();
  for (auto _ : state) {
    QString text = formula;
    benchmark::DoNotOptimize(pelorin::FormulaWeight(text, table));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * length * 2);
  state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_LongFormula)->Arg(1000)->Arg(32000);

// What one element costs the table: the symbol at the head of the rest and
// its weight, two finds and two reads.
void BM_SymbolAndWeight(benchmark::State& state) {
  const ElementTable& table = Table();
  const QString rest = QStringLiteral("Cl3");
  for (auto _ : state) {
    const QString symbol = table.FindElementSymbol(rest);
    benchmark::DoNotOptimize(table.AtomicWeightBySymbol(symbol));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SymbolAndWeight);

void BM_LeadingNumber(benchmark::State& state) {
  const QString weight = QStringLiteral("58.933194");
  for (auto _ : state) benchmark::DoNotOptimize(pelorin::LeadingNumber(weight));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeadingNumber);

}  // namespace

BENCHMARK_MAIN();
