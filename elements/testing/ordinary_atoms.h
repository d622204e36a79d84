#pragma once

#include "elements/testing/atoms_file.h"
#include "platform/data/jet4_writer.h"

#include <QString>

#include <utility>

namespace pelorin::fixtures {

// The weights of the ordinary-atoms fixture, as written into it.
namespace ordinary {
inline constexpr double H = 1.008, C = 12.011, N = 14.007, O = 15.999, Na = 22.98976928,
                        S = 32.06, Cl = 35.45, Ca = 40.078, Co = 58.933194, Cu = 63.546,
                        P = 30.973761998;
}  // namespace ordinary

// An ATOMS table of the ordinary symbols that the calculation's cases use.
inline jet4::Table OrdinaryAtoms() {
  using namespace jet4;
  using namespace ordinary;
  Table atoms{QStringLiteral("ATOMS"),
              {{QStringLiteral("ID"), ColumnType::Long},
               {QStringLiteral("SYMBOL"), ColumnType::Text, 3},
               {QStringLiteral("WEIGHT"), ColumnType::Double}},
              {}};
  const std::pair<const char*, double> rows[] = {
      {"H", H},   {"C", C},   {"N", N},   {"O", O},   {"Na", Na}, {"P", P},
      {"S", S},   {"Cl", Cl}, {"Ca", Ca}, {"Co", Co}, {"Cu", Cu}};
  int32_t id = 1;
  for (const auto& [symbol, weight] : rows)
    atoms.rows.push_back({id++, QString::fromLatin1(symbol), weight});
  return atoms;
}

// A real Access file with those rows, read through a real data-source
// control, as the calculator reads chemical.mdb.
class OrdinaryAtomsFile : public AtomsFile {
 public:
  OrdinaryAtomsFile() : AtomsFile(OrdinaryAtoms()) {}
};

// One such file for a whole test program, made at the first use.
inline const ElementTable& OrdinaryTable() {
  static OrdinaryAtomsFile atoms;
  return atoms.table();
}

}  // namespace pelorin::fixtures
