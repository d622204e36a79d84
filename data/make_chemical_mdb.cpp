// Builds the shipped element table: reads elements.csv and writes the table
// ATOMS (ID Long Integer, SYMBOL Text, WEIGHT Double) as a Jet 4 file.
//
//   make_chemical_mdb <elements.csv> <chemical.mdb>
//
// The CSV is read strictly, since whatever it holds becomes the table every
// weight is worked out from: the header line must be ID,SYMBOL,WEIGHT, and
// each further line an integer, a symbol and a decimal number, nothing more.
// Any other line stops the build with the line's number and what is wrong.

#include "data/csv_rows.h"
#include "platform/data/jet4_writer.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using pelorin::jet4::ColumnType;
using pelorin::jet4::Table;
using pelorin::jet4::Value;

constexpr int kSymbolLength = 50;  // the usual Text field size

Table ReadElements(const std::string& path) {
  Table atoms{QStringLiteral("ATOMS"),
              {{QStringLiteral("ID"), ColumnType::Long},
               {QStringLiteral("SYMBOL"), ColumnType::Text, kSymbolLength},
               {QStringLiteral("WEIGHT"), ColumnType::Double}},
              {}};
  QSet<int32_t> ids;
  pelorin::csv::ReadRows(path, "ID,SYMBOL,WEIGHT", [&](const std::vector<std::string>& fields, int) {
    const int32_t id = pelorin::csv::ParseId(fields[0]);
    if (ids.contains(id)) throw pelorin::csv::BadLine("ID " + fields[0] + " appears twice");
    ids.insert(id);
    atoms.rows.push_back({Value(id), Value(QString::fromStdString(pelorin::csv::ParseSymbol(fields[1], kSymbolLength))),
                          Value(pelorin::csv::ParseDecimal(fields[2], "WEIGHT"))});
  });
  if (atoms.rows.empty()) throw std::runtime_error(path + ": no element rows");
  return atoms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_chemical_mdb <elements.csv> <chemical.mdb>\n");
    return 2;
  }
  try {
    const Table atoms = ReadElements(argv[1]);
    pelorin::jet4::WriteDatabase(QFile::decodeName(argv[2]), {atoms});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_chemical_mdb: %s\n", e.what());
    return 1;
  }
  return 0;
}
