#pragma once

// The strict reading of the data files the build turns into the programs'
// data (elements.csv, standard_atomic_weights.csv, isotopes.csv), and that
// tests and benchmarks read to check the programs against: whatever they hold
// becomes what every program computes with, so a line that is not exactly
// right stops the build with the file, the line's number and what is wrong.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelorin::csv {

// What is wrong with one line; ReadRows puts the file and line in front.
struct BadLine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads `path`: lines end with a line feed alone, the first is exactly
// `header`, every further one has as many comma-separated fields as the
// header (no quoting: the data holds no commas). Calls `row` with the fields
// of each further line and its number from 1; a BadLine that `row` throws
// comes back as a runtime_error naming the file and the line. Answers the
// number of rows read.
int ReadRows(const std::string& path, const std::string& header,
             const std::function<void(const std::vector<std::string>& fields, int line)>& row);

// A whole number of at most 10 digits: the ID of an element.
int32_t ParseId(const std::string& field);
// A decimal number with a point and no exponent, 0 or more, such as 55.845:
// from_chars gives the double nearest the text whatever the locale, so
// 1.008 arrives as exactly the double that the text 1.008 names. `column`
// names the field in the message.
double ParseDecimal(const std::string& field, const std::string& column);
// An element symbol: printable ASCII, no blank, no quote, at most `maxLength`.
std::string ParseSymbol(const std::string& field, std::size_t maxLength);

// One row of elements.csv.
struct ElementRow {
  std::string symbol;
  std::string weight;  // as written, so that a generated source names the same double
  double value = 0;
};
// elements.csv by ID, read strictly: a symbol of at most three characters,
// an ID only once.
std::map<int32_t, ElementRow> ReadElements(const std::string& path);

// The whole of a build tool that turns elements.csv and one more file into
// a source: `name <elements.csv> <file.csv> <out>` writes what `make` gives
// for the elements and the second file's path. A fault says why on stderr
// after the tool's name, leaves no output behind and answers 1; a wrong
// command line answers 2.
int RunTool(int argc, char** argv, const char* name, const char* arguments,
            const std::function<std::string(const std::map<int32_t, ElementRow>& elements, const std::string& csv)>& make);

}  // namespace pelorin::csv
