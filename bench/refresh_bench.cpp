// Time of a Refresh of the element table (the file read, and the catalog,
// every row and the indexes when its bytes are not those read last) and of
// the lookup path: one find by symbol and one field read.
#include "data/csv_rows.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The element rows of data/elements.csv as a table.
pelorin::jet4::Table ElementTable() {
  pelorin::jet4::Table table{QStringLiteral("ATOMS"),
                             {{QStringLiteral("ID"), pelorin::jet4::ColumnType::Long},
                              {QStringLiteral("SYMBOL"), pelorin::jet4::ColumnType::Text, 3},
                              {QStringLiteral("WEIGHT"), pelorin::jet4::ColumnType::Double}},
                             {}};
  for (const auto& [id, row] : pelorin::csv::ReadElements(PELORIN_SOURCE_DIR "/data/elements.csv"))
    table.rows.push_back({id, QString::fromStdString(row.symbol), row.value});
  return table;
}

// The shipped file when the build has made it, else one written here from the
// same element rows.
QString ElementFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString shipped = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
    if (QFile::exists(shipped)) return shipped;
    const QString made = dir.filePath(QStringLiteral("chemical.mdb"));
    pelorin::jet4::WriteDatabase(made, {ElementTable()});
    return made;
  }();
  return path;
}

void BM_Refresh(benchmark::State& state) {
  pelorin::DataControl control;
  control.DatabaseName = ElementFile();
  for (auto _ : state) {
    control.Refresh();
    benchmark::DoNotOptimize(control.RecordCount());
  }
  state.counters["rows"] = control.RecordCount();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond);

// A refresh of bytes that differ from the last read each time (one weight
// changed back and forth), so that every one reads the whole table.
void BM_RefreshOfChangedBytes(benchmark::State& state) {
  pelorin::jet4::Table table = ElementTable();
  const QByteArray first = pelorin::jet4::BuildDatabase({table});
  table.rows[0][2] = 1.0;
  const QByteArray second = pelorin::jet4::BuildDatabase({table});
  pelorin::DataControl control;
  control.RecordSource = QStringLiteral("ATOMS");
  bool odd = false;
  for (auto _ : state) {
    control.RefreshFromBytes((odd = !odd) ? first : second, QStringLiteral("chemical.mdb"));
    benchmark::DoNotOptimize(control.RecordCount());
  }
  state.counters["rows"] = control.RecordCount();
}
BENCHMARK(BM_RefreshOfChangedBytes)->Unit(benchmark::kMicrosecond);

// The two lookups a formula makes per element, by column name.
void BM_FindAndRead(benchmark::State& state) {
  pelorin::DataControl control;
  control.DatabaseName = ElementFile();
  control.Refresh();
  const char16_t* symbols[] = {u"H", u"o", u"Na", u"cl", u"Uuo", u"Xx"};
  size_t i = 0;
  for (auto _ : state) {
    control.FindFirst(u"SYMBOL", QStringView(symbols[i++ % 6]));
    if (!control.NoMatch()) benchmark::DoNotOptimize(control.FieldText(u"WEIGHT"));
  }
}
BENCHMARK(BM_FindAndRead);

// The same with column numbers resolved once.
void BM_FindAndReadByNumber(benchmark::State& state) {
  pelorin::DataControl control;
  control.DatabaseName = ElementFile();
  control.Refresh();
  const int symbol = control.ColumnIndex(u"SYMBOL");
  const int weight = control.ColumnIndex(u"WEIGHT");
  const char16_t* symbols[] = {u"H", u"o", u"Na", u"cl", u"Uuo", u"Xx"};
  size_t i = 0;
  for (auto _ : state) {
    control.FindFirst(symbol, QStringView(symbols[i++ % 6]));
    if (!control.NoMatch()) benchmark::DoNotOptimize(control.FieldText(weight));
  }
}
BENCHMARK(BM_FindAndReadByNumber);

}  // namespace

BENCHMARK_MAIN();
