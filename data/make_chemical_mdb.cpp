// Builds the shipped element table: reads elements.csv and writes the table
// ATOMS (ID Long Integer, SYMBOL Text, WEIGHT Double) as a Jet 4 file.
//
//   make_chemical_mdb <elements.csv> <chemical.mdb>
//
// The CSV is read strictly, since whatever it holds becomes the table every
// weight is worked out from: the header line must be ID,SYMBOL,WEIGHT, and
// each further line an integer, a symbol and a decimal number, nothing more.
// Any other line stops the build with the line's number and what is wrong.

#include "platform/core/error.h"
#include "platform/data/jet4_writer.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using pelorin::jet4::Column;
using pelorin::jet4::ColumnType;
using pelorin::jet4::Table;
using pelorin::jet4::Value;

constexpr int kSymbolLength = 50;  // the usual Text field size

struct BadLine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int32_t ParseId(const std::string& s) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw BadLine("ID \"" + s + "\" is not a whole number of at most 10 digits");
  return v;
}

// from_chars gives the double nearest the decimal text, whatever the locale,
// so 1.008 arrives as exactly the double that the text 1.008 names.
double ParseWeight(const std::string& s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0)
    throw BadLine("WEIGHT \"" + s + "\" is not a decimal number such as 55.845");
  return v;
}

QString ParseSymbol(const std::string& s) {
  if (s.empty()) throw BadLine("SYMBOL is empty");
  for (unsigned char c : s)
    if (c <= ' ' || c == '"' || c >= 0x7F) throw BadLine("SYMBOL \"" + s + "\" holds a character other than a letter");
  if (s.size() > size_t(kSymbolLength)) throw BadLine("SYMBOL \"" + s + "\" is too long");
  return QString::fromStdString(s);
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

Table ReadElements(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
  const std::string text = file.readAll().toStdString();

  Table atoms{QStringLiteral("ATOMS"),
              {{QStringLiteral("ID"), ColumnType::Long},
               {QStringLiteral("SYMBOL"), ColumnType::Text, kSymbolLength},
               {QStringLiteral("WEIGHT"), ColumnType::Double}},
              {}};
  QSet<int32_t> ids;
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    try {
      if (line.find('\r') != std::string::npos) throw BadLine("a carriage return: lines must end with a line feed alone");
      if (lineNumber == 1) {
        if (line != "ID,SYMBOL,WEIGHT") throw BadLine("the header must be ID,SYMBOL,WEIGHT");
        continue;
      }
      const auto fields = Split(line);
      if (fields.size() != 3) throw BadLine(std::to_string(fields.size()) + " fields where ID,SYMBOL,WEIGHT are 3");
      const int32_t id = ParseId(fields[0]);
      if (ids.contains(id)) throw BadLine("ID " + fields[0] + " appears twice");
      ids.insert(id);
      atoms.rows.push_back({Value(id), Value(ParseSymbol(fields[1])), Value(ParseWeight(fields[2]))});
    } catch (const BadLine& e) {
      throw std::runtime_error(path.toStdString() + ":" + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  if (lineNumber == 0) throw std::runtime_error(path.toStdString() + ": the file is empty");
  if (atoms.rows.empty()) throw std::runtime_error(path.toStdString() + ": no element rows");
  return atoms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_chemical_mdb <elements.csv> <chemical.mdb>\n");
    return 2;
  }
  try {
    const Table atoms = ReadElements(QFile::decodeName(argv[1]));
    pelorin::jet4::WriteDatabase(QFile::decodeName(argv[2]), {atoms});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_chemical_mdb: %s\n", e.what());
    return 1;
  }
  return 0;
}
