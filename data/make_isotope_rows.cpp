// Builds the rows of the programs' isotope table: reads elements.csv and
// isotopes.csv and writes the C++ initialisers that calc/isotope_table.cpp
// includes, so that the programs carry the table and no second file has to
// be found at run time.
//
//   make_isotope_rows <elements.csv> <isotopes.csv> <out.inc>
//
// Each line is one nuclide of an element of elements.csv (its ID and SYMBOL
// as there): its mass number, its relative atomic mass, its natural
// composition (an amount fraction from 0 to 1, or empty where it has none)
// and whether it is stable (1) or decays (0). An element's rows lie together,
// those with a composition first, each group by mass number, and a nuclide
// appears once: the table hands out an element's isotopes as one span. Any
// other line stops the build with the line's number and what is wrong, and
// nothing is written.

#include "data/csv_rows.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pelorin::csv::BadLine;

int ParseMassNumber(const std::string& field) {
  if (field.empty() || field.size() > 3 || field.find_first_not_of("0123456789") != std::string::npos ||
      field[0] == '0')
    throw BadLine("MASS_NUMBER \"" + field + "\" is not a whole number from 1 to 999");
  return std::stoi(field);
}

std::string ReadIsotopes(const std::string& path, const std::map<int32_t, pelorin::csv::ElementRow>& elements) {
  std::string rows;
  std::set<int32_t> finished;  // elements whose rows lie behind
  int32_t current = -1;
  int lastMassNumber = 0;
  bool lastHadComposition = false;
  const int count = pelorin::csv::ReadRows(
      path, "ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION,STABLE", [&](const std::vector<std::string>& f, int) {
        const int32_t id = pelorin::csv::ParseId(f[0]);
        const auto element = elements.find(id);
        if (element == elements.end()) throw BadLine("ID " + f[0] + " is in no row of elements.csv");
        if (element->second.symbol != f[1])
          throw BadLine("ID " + f[0] + " is " + element->second.symbol + " in elements.csv, not " + f[1]);
        const int massNumber = ParseMassNumber(f[2]);
        const double mass = pelorin::csv::ParseDecimal(f[3], "MASS");
        // A relative atomic mass lies within a quarter of a unit of its
        // mass number: a wider gap is a digit lost or a column shifted.
        if (mass < massNumber - 0.25 || mass > massNumber + 0.25)
          throw BadLine("MASS " + f[3] + " is not within 0.25 of the mass number " + f[2]);
        const bool composition = !f[4].empty();
        if (composition && pelorin::csv::ParseDecimal(f[4], "COMPOSITION") > 1)
          throw BadLine("COMPOSITION " + f[4] + " is above 1");
        if (f[5] != "0" && f[5] != "1") throw BadLine("STABLE \"" + f[5] + "\" is neither 1 nor 0");

        if (id != current) {
          if (finished.count(id)) throw BadLine("the rows of " + f[1] + " do not lie together");
          if (current >= 0) finished.insert(current);
          current = id;
        } else if (composition && !lastHadComposition) {
          throw BadLine("a row with a composition after one without, for " + f[1]);
        } else if (composition == lastHadComposition && massNumber <= lastMassNumber) {
          throw BadLine(f[1] + "-" + f[2] + " is not after " + f[1] + "-" + std::to_string(lastMassNumber) +
                        " by mass number");
        }
        lastMassNumber = massNumber;
        lastHadComposition = composition;
        rows += "    {" + f[0] + ", u\"" + f[1] + "\", " + f[2] + ", " + f[3] + ", " + (composition ? f[4] : "-1") +
                ", " + (f[5] == "1" ? "true" : "false") + "},\n";
      });
  if (count == 0) throw std::runtime_error(path + ": no isotope rows");
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  return pelorin::csv::RunTool(argc, argv, "make_isotope_rows", "<elements.csv> <isotopes.csv> <out.inc>",
                               [](const auto& elements, const std::string& csv) {
                                 return "// Made by make_isotope_rows from data/isotopes.csv at build time.\n" +
                                        ReadIsotopes(csv, elements);
                               });
}
