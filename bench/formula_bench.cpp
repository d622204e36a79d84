// Throughput of the formula weight against the shipped element table: a mix
// of ordinary formulas, one long and one very long formula, and the two
// lookups that every element costs.
#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "bench/shipped_table.h"
#include "elements/testing/atoms_file.h"
#include "platform/core/error.h"
#include "platform/core/leading_number.h"
#include "platform/data/jet4_writer.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const ElementTable& Table() { return pelorin::benchmarks::ShippedTable(); }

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

// The floor BM_LongFormula is measured against: a plain loop that reads
// each UTF-16 unit of the same text and sums them, one unit at a time (the
// sum is kept opaque at each unit, so the compiler does not vectorise what
// the weighing cannot).
void BM_PlainLoop(benchmark::State& state) {
  const qsizetype length = state.range(0);
  const QString piece = QStringLiteral("C6H12O6");
  const QString formula = piece.repeated(length / piece.size() + 1).left(length);
  for (auto _ : state) {
    const QString text = formula;
    unsigned sum = 0;
    for (const QChar c : text) {
      sum += c.unicode();
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * length * 2);
  state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(32000);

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

// The same as the calculation asks it, both lookups in one, within one
// calculation's lookups.
void BM_ElementAt(benchmark::State& state) {
  pelorin::ElementLookups lookups(Table());
  const QString rest = QStringLiteral("Cl3");
  const std::size_t before = allocations;
  for (auto _ : state) benchmark::DoNotOptimize(lookups.ElementAt(rest).weight);
  CountAllocations(state, before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ElementAt);

void BM_LeadingNumber(benchmark::State& state) {
  const QString weight = QStringLiteral("58.933194");
  for (auto _ : state) benchmark::DoNotOptimize(pelorin::LeadingNumber(weight));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeadingNumber);

// --digest: the results of a fixed random corpus, one line each, so that a
// tuned build can be compared with an older one by a plain diff. Every
// weight is written as its bits, every error as its code and message, with
// the caller's text as the calculation left it.
class Digest {
 public:
  explicit Digest(std::FILE* out) : out_(out) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

  template <typename F>
  void Line(const char* kind, const QString& input, F&& compute) {
    QString outcome;
    try {
      double value = compute();
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      outcome = QString::number(bits, 16);
    } catch (const pelorin::Error& error) {
      outcome = QStringLiteral("error %1 %2").arg(static_cast<int>(error.code())).arg(error.message());
    }
    const QByteArray hash =
        QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    std::fprintf(out_, "%s %s %s\n", kind, hash.constData(), qPrintable(outcome));
  }

 private:
  std::FILE* out_;
  uint64_t state_ = 42;
};

// Odd weights beside ordinary ones: blanks, signs, a second point,
// exponents, an overflowing and a vanishing one, text that is no number and
// a null, so that every way of reading a WEIGHT is compared.
pelorin::jet4::Table OddAtoms() {
  return pelorin::fixtures::TextWeightAtoms(
      {{u"H", u"1.008"},       {u"C", u"12.011"},   {u"N", u"14.007"},    {u"O", u"15.999"},
       {u"Na", u" 22. 99"},    {u"Cl", u"+35.45"},  {u"Co", u"-58.93"},   {u"CO", u"1.2.3"},
       {u"Xe", u"1e300"},      {u"Mx", u"1.7e308"}, {u"Ov", u"1e999"},    {u"Un", u"1e-400"},
       {u"Q", u"abc"},         {u"Ca", u"4.0078E1"}, {u"Fe", u"55.845000000000000000001"},
       {u"K", u"0.1"},         {u"Cu", u"63.546"},  {u"S", u"32.06"},     {u"P", u"30.973761998"},
       {u"Zz", u""},           {u"Nu", nullptr},    {u"Ee", u"2e"},       {u"Ll", u"123456789012345678"}},
      64);
}

int RunDigest(const ElementTable& table) {
  Digest digest(stdout);

  // Formulas: symbols of both tables in both cases, digits, points,
  // brackets, separators, blanks and characters no symbol begins with.
  static const char16_t* const kPieces[] = {
      u"H",  u"He", u"C",  u"Ca", u"O",  u"N",  u"Cl", u"Co", u"CO", u"co", u"Na", u"K",
      u"Fe", u"Cu", u"S",  u"P",  u"Xe", u"Mx", u"Ov", u"Un", u"Q",  u"Zz", u"Nu", u"Ee",
      u"Ll", u"Uuo", u"x", u"e",  u"E",  u"1",  u"2",  u"3",  u"0",  u"9",  u"12", u"100",
      u".",  u"(",  u")",  u"(",  u")",  u"[",  u"]",  u"{",  u"}",  u"+",  u"\uFF65", u" ",
      u"-",  u"\u00C4", u"99999", u"1e5", u"32767", u"1.5.5", u"0.000000000000000001"};
  constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];
  for (int n = 0; n < 300000; ++n) {
    QString formula;
    const std::size_t pieces = 1 + digest.Below(n % 100 == 0 ? 60 : 12);
    for (std::size_t i = 0; i < pieces; ++i) formula += QString::fromUtf16(kPieces[digest.Below(kPieceCount)]);
    // Now and then one far past the 16-bit limits.
    if (n % 5000 == 0) formula = formula.repeated(static_cast<qsizetype>(1 + digest.Below(40000 / formula.size() + 1)));
    QString text = formula;
    digest.Line("F", formula, [&] { return pelorin::FormulaWeight(text, table); });
    digest.Line("T", text, [] { return 0.0; });
  }

  // Numbers: digit runs of every length with points, exponents, signs and
  // blanks, where the quick ways and the general one meet.
  static const char16_t kNumberChars[] = u"0123456789012345678901234567890123456789..eE+- \tx";
  for (int n = 0; n < 1000000; ++n) {
    QString number;
    const std::size_t length = 1 + digest.Below(n % 3 == 0 ? 30 : 12);
    const bool plain = n % 2 == 0;  // digits and at most one point
    for (std::size_t i = 0; i < length; ++i)
      number += QChar(kNumberChars[digest.Below(plain ? 41 : sizeof kNumberChars / 2 - 1)]);
    digest.Line("L", number, [&] { return pelorin::LeadingNumber(number); });
  }
  // The shipped table's own weights, and every symbol looked up both ways.
  for (int16_t id = -2; id < 200; ++id) {
    digest.Line("W", QString::number(id), [&] { return table.AtomicWeightById(id); });
    digest.Line("S", QString::number(id), [&] {
      const QString symbol = table.SymbolById(id);
      const double weight = table.AtomicWeightBySymbol(symbol);
      return weight + static_cast<double>(symbol.size());
    });
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--digest") == 0) {
    if (argc >= 3 && std::strcmp(argv[2], "odd") == 0) {
      // Errors in the digest name the file, so its name is fixed: only the
      // folder's random part differs between runs.
      const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/formula_bench-XXXXXX"));
      const QString path = dir.filePath(QStringLiteral("odd.mdb"));
      pelorin::jet4::WriteDatabase(path, {OddAtoms()});
      return RunDigest(pelorin::fixtures::OpenedTable(path).table());
    }
    return RunDigest(Table());
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
