// Throughput of the formula weight against the shipped element table: a mix
// of ordinary formulas, one long and one very long formula, and the two
// lookups that every element costs.
#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "platform/data/data_control.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Heap allocations are counted by standing in for glibc's malloc family,
// which Qt's containers and operator new both end in. Not under a
// sanitizer, which has its own allocator.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELORIN_NO_ALLOC_COUNT
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
#define PELORIN_NO_ALLOC_COUNT
#endif

namespace {
std::size_t allocations = 0;
}

#ifndef PELORIN_NO_ALLOC_COUNT
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  ++allocations;
  return __libc_realloc(p, size);
}
}
#endif

namespace {

using pelorin::DataControl;

// Allocations per item of the loop just run; -1 where they are not counted.
void CountAllocations(benchmark::State& state, std::size_t before) {
#ifdef PELORIN_NO_ALLOC_COUNT
  (void)before;
  state.counters["allocs/item"] = -1;
#else
  state.counters["allocs/item"] =
      static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
#endif
}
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
  const std::size_t before = allocations;
  for (auto _ : state) {
    QString text = formulas[i];
    benchmark::DoNotOptimize(pelorin::FormulaWeight(text, table));
    if (++i == formulas.size()) i = 0;
  }
  // One in nine holds brackets, rewritten in a copy of its own.
  CountAllocations(state, before);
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
  const std::size_t before = allocations;
  for (auto _ : state) {
    const QString symbol = table.FindElementSymbol(rest);
    benchmark::DoNotOptimize(table.AtomicWeightBySymbol(symbol));
  }
  CountAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SymbolAndWeight);

// The same through the view of the stored symbol, as the calculation does.
void BM_SymbolViewAndWeight(benchmark::State& state) {
  const ElementTable& table = Table();
  const QString rest = QStringLiteral("Cl3");
  const std::size_t before = allocations;
  for (auto _ : state) {
    const QStringView symbol = table.FindElementSymbolView(rest);
    benchmark::DoNotOptimize(table.AtomicWeightBySymbol(symbol));
  }
  CountAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SymbolViewAndWeight);

void BM_LeadingNumber(benchmark::State& state) {
  const QString weight = QStringLiteral("58.933194");
  for (auto _ : state) benchmark::DoNotOptimize(pelorin::LeadingNumber(weight));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeadingNumber);

}  // namespace

BENCHMARK_MAIN();
