#pragma once

// The batch weigher's output formats: each line's figures written as TSV,
// CSV or JSON Lines.

#include "calc/weighing.h"
#include "platform/core/general_number.h"
#include "weigh/output.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pelorin::weigh {

enum class Format {
  Tsv,   // the formula and the figures in columns; a tab or line break in a formula is refused
  Csv,   // a header row, then one record a line, quoted as RFC 4180 says
  Json,  // JSON Lines: one object a line
};

// "tsv", "csv" or "json"; none for anything else.
std::optional<Format> FormatNamed(std::string_view name);

// Which figures a line carries besides the formula and the weight.
struct Fields {
  bool mass = false;  // the --mass figure, of the molecule
  bool mz = false;    // the --adduct figure
  bool uncertainty = false;
  bool counted = false;
  bool composition = false;
  bool pattern = false;
};

// What a line gave, pointing into the weighing: nothing is copied.
struct Record {
  std::string_view formula;  // as given: UTF-8, or bytes that are none
  // The weighing, or none where the line was not weighed, was refused, or
  // failed as a whole. Its `mass` is the figure asked for, the weight's
  // place in TSV: the mass, the m/z, or the average mass when neither.
  const Weighing* weighing = nullptr;
  // Why a figure or the line failed, as stderr says it; empty for none.
  std::string_view error;
  // The remarks' reasons, as stderr lists them, the unknown uncertainty's among them.
  std::vector<std::string_view> remarks;
};

// Writes each record as one line of its format to `out`.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual void Write(const Record& record) = 0;

 protected:
  RecordWriter(Output& out, const Fields& fields) : out_(out), fields_(fields) {}
  // A number as DecimalNumberForm writes it, to 15 digits.
  void AppendNumber(double value) { out_.AppendNumber(numbers_, value); }
  // Composition and pattern as one field of CSV, or as TSV's columns with
  // `separator` between them: "H:2:11.19 O:1:88.81", "180.063388:100".
  void AppendComposition(const Weighing& weighing, char separator);
  void AppendPattern(const std::vector<IsotopePeak>& peaks, char separator);
  // A peak's mass to 6 places and its intensity to 2, as far as a pattern
  // tells, `inner` between them.
  void AppendPeak(const IsotopePeak& peak, char inner);

  Output& out_;
  const Fields fields_;
  const DecimalNumberForm numbers_{};
};

// The writer of `format`; CSV's writes its header row at once.
std::unique_ptr<RecordWriter> MakeRecordWriter(Format format, Output& out, const Fields& fields);

// Whether TSV can hold `formula` in its column: no tab, no line break.
bool FitsTsv(std::string_view formula);

}  // namespace pelorin::weigh
