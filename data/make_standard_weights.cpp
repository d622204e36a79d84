// Builds the programs' table of standard atomic weights: reads
// standard_atomic_weights.csv and elements.csv and writes a C++ source that
// defines StandardAtomicWeights() (calc/standard_atomic_weights.h).
//
//   make_standard_weights <elements.csv> <standard_atomic_weights.csv> <out.cpp>
//
// Each line gives an element either as an interval, LOWER and UPPER, or as a
// value with its uncertainty, VALUE and UNCERTAINTY, the other two fields
// empty. Its ID and SYMBOL must be those of a row of elements.csv, whose
// weight goes beside it: the uncertainty is that of the shipped weight. A
// value's shipped weight must lie within VALUE ± UNCERTAINTY, which catches
// a digit lost in either file; an interval's need not, since CIAAW's
// conventional values (O 15.999 beside [15.99903, 15.99977]) may lie outside.
// Any other line stops the build with the line's number and what is wrong,
// and nothing is written.

#include "data/csv_rows.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pelorin::csv::BadLine;

constexpr std::size_t kSymbolLength = 3;  // the longest symbol an element has

std::string ReadStandardWeights(const std::string& path, const std::map<int32_t, pelorin::csv::ElementRow>& elements) {
  std::string rows;
  std::set<int32_t> ids;
  const int count = pelorin::csv::ReadRows(
      path, "ID,SYMBOL,VALUE,UNCERTAINTY,LOWER,UPPER", [&](const std::vector<std::string>& f, int) {
        const int32_t id = pelorin::csv::ParseId(f[0]);
        const std::string symbol = pelorin::csv::ParseSymbol(f[1], kSymbolLength);
        const auto element = elements.find(id);
        if (element == elements.end()) throw BadLine("ID " + f[0] + " is in no row of elements.csv");
        const pelorin::csv::ElementRow& shipped = element->second;
        if (shipped.symbol != symbol)
          throw BadLine("ID " + f[0] + " is " + shipped.symbol + " in elements.csv, not " + symbol);
        if (!ids.insert(id).second) throw BadLine("ID " + f[0] + " appears twice");

        const bool value = !f[2].empty() || !f[3].empty();
        const bool interval = !f[4].empty() || !f[5].empty();
        if (value == interval)
          throw BadLine("give VALUE and UNCERTAINTY, or LOWER and UPPER, and leave the other two empty");
        std::string row = "    {u\"" + symbol + "\", " + shipped.weight + ", ";
        if (value) {
          const double v = pelorin::csv::ParseDecimal(f[2], "VALUE");
          const double u = pelorin::csv::ParseDecimal(f[3], "UNCERTAINTY");
          if (u <= 0) throw BadLine("UNCERTAINTY \"" + f[3] + "\" is not above 0");
          if (shipped.value < v - u || shipped.value > v + u)
            throw BadLine("elements.csv gives " + symbol + " " + shipped.weight + ", outside " + f[2] + " ± " + f[3]);
          row += "Form::ValueWithUncertainty, 0, 0, " + f[2] + ", " + f[3];
        } else {
          const double lower = pelorin::csv::ParseDecimal(f[4], "LOWER");
          const double upper = pelorin::csv::ParseDecimal(f[5], "UPPER");
          if (!(lower < upper)) throw BadLine("LOWER \"" + f[4] + "\" is not below UPPER \"" + f[5] + "\"");
          row += "Form::Interval, " + f[4] + ", " + f[5] + ", 0, 0";
        }
        rows += row + "},\n";
      });
  if (count == 0) throw std::runtime_error(path + ": no element rows");
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  return pelorin::csv::RunTool(
      argc, argv, "make_standard_weights", "<elements.csv> <standard_atomic_weights.csv> <out.cpp>",
      [](const auto& elements, const std::string& csv) {
        return "// Made by make_standard_weights from data/standard_atomic_weights.csv and\n"
               "// data/elements.csv at build time.\n"
               "#include \"calc/standard_atomic_weights.h\"\n\n"
               "namespace pelorin {\n\n"
               "namespace {\n"
               "using Form = StandardAtomicWeight::Form;\n"
               "constexpr StandardAtomicWeight kRows[] = {\n" +
               ReadStandardWeights(csv, elements) +
               "};\n"
               "}  // namespace\n\n"
               "std::span<const StandardAtomicWeight> StandardAtomicWeights() { return kRows; }\n\n"
               "}  // namespace pelorin\n";
      });
}
