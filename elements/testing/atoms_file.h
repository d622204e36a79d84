#pragma once

#include "elements/element_table.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"

#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace pelorin::fixtures {

// A symbol and its WEIGHT as text, as a user's own table may hold it; a
// null weight where the text is nullptr.
struct TextAtom {
  const char16_t* symbol;
  const char16_t* weight;
};

// An ATOMS table whose WEIGHT column is text of `weightWidth` characters,
// its rows numbered from 1.
inline jet4::Table TextWeightAtoms(std::initializer_list<TextAtom> rows, int weightWidth) {
  using namespace jet4;
  Table atoms{QStringLiteral("ATOMS"),
              {{QStringLiteral("ID"), ColumnType::Long},
               {QStringLiteral("SYMBOL"), ColumnType::Text, 8},
               {QStringLiteral("WEIGHT"), ColumnType::Text, weightWidth}},
              {}};
  int32_t id = 1;
  for (const TextAtom& row : rows) {
    const Value weight = row.weight ? Value(QString::fromUtf16(row.weight)) : Value(std::monostate{});
    atoms.rows.push_back({id++, QString::fromUtf16(row.symbol), weight});
  }
  return atoms;
}

// Binds `view` (a window's dbChemical, say) to the table ATOMS of the file
// at `path`, as the locating steps do.
inline void BindAtoms(DataControl& view, const QString& path) {
  view.DatabaseName = path;
  view.RecordSource = QStringLiteral("ATOMS");
  view.Refresh();
}

// The element table over an Access file that exists, read through a real
// data-source control as the calculator reads chemical.mdb. A benchmark or
// a fuzzer that weighs many formulas keeps one for the whole program.
class OpenedTable {
 public:
  explicit OpenedTable(const QString& path) { BindAtoms(view_, path); }
  OpenedTable(const OpenedTable&) = delete;
  OpenedTable& operator=(const OpenedTable&) = delete;

  const ElementTable& table() const { return table_; }
  DataControl& view() { return view_; }

 private:
  DataControl view_;
  ElementTable table_{[this]() -> DataControl& { return view_; }};
};

// A real Access file holding one ATOMS table, written by the Jet 4 writer
// into a folder of its own, and the element table over it: made small
// enough to show one case.
class AtomsFile {
 public:
  explicit AtomsFile(const jet4::Table& atoms) : opened_(Written(dir_, atoms)) {}

  const ElementTable& table() const { return opened_.table(); }
  DataControl& view() { return opened_.view(); }

 private:
  static QString Written(const QTemporaryDir& dir, const jet4::Table& atoms) {
    const QString path = dir.filePath(QStringLiteral("atoms.mdb"));
    jet4::WriteDatabase(path, {atoms});
    return path;
  }

  QTemporaryDir dir_;
  OpenedTable opened_;
};

}  // namespace pelorin::fixtures
