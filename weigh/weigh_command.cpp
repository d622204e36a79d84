#include "weigh/weigh_command.h"

#include "calc/weighing.h"
#include "elements/element_table.h"
#include "platform/core/general_number.h"
#include "weigh/formula_line.h"
#include "weigh/line_reader.h"
#include "weigh/output.h"
#include "weigh/record_writer.h"
#include "weigh/remarks.h"
#include "weigh/table_file.h"
#include "weigh/weigh_options.h"

#include <QCoreApplication>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

namespace {

using weigh::Complain;
using weigh::kCommand;
using weigh::LineReader;
using weigh::Options;
using weigh::Output;
using weigh::Remarks;

// The longest formula the weight rules read, in characters (UTF-16 units).
constexpr std::size_t kLongestFormula = FormulaLine::kLongest;

class Weigher {
 public:
  Weigher(const ElementTable& table, const Options& options, Output& out, Output& errors)
      : table_(table),
        options_(options),
        out_(out),
        errors_(errors),
        writer_(weigh::MakeRecordWriter(options.format, out, FieldsOf(options))) {}

  // One formula, as raw bytes of UTF-8; false when it could not be weighed,
  // when its uncertainty was asked for and is unknown, or with --strict
  // when it was read otherwise than it likely means.
  // With `padded`, FormulaLine::kPadding bytes behind the line may be read.
  bool Weigh(const char* bytes, std::size_t size, long long line, bool padded) {
    const std::string_view formula(bytes, size);
    if (tsv_ && !weigh::FitsTsv(formula)) [[unlikely]]
      return RefuseForTsv(formula, line);
    // Most lines are decoded with their brackets rewritten, in one pass,
    // and weighed as they are; a longer one is rewritten by the weighing,
    // which tells of a bracket too far on.
    try {
      if (size <= FormulaLine::kLongest && (!asWritten_ || !HoldsBracket(formula))) [[likely]] {
        pelorin::Weigh(RewrittenFormula{line_.Rewritten(bytes, size, padded)}, table_, request_, weighing_);
        // A line the parse did not find quiet, with square brackets that
        // may hold a label ([13C], a group once rewritten), is weighed as
        // written, whose labels the hints tell of.
        if (!weighing_.quiet && std::memchr(bytes, '[', size)) [[unlikely]]
          return WeighLong(formula, line, padded);
        // The ordinary line of a script: its weight, and no remark.
        if (weighing_.skipped.empty() && weighing_.hints.empty() && plainTsv_) [[likely]] {
          out_.Append(bytes, size);
          out_.Append('\t');
          out_.AppendNumber(numbers_, weighing_.weight);
          out_.Append('\n');
          return true;
        }
        return Present(formula, weighing_, line);
      }
      return WeighLong(formula, line, padded);
    } catch (const std::exception& error) {
      return Failed(formula, line, error.what());
    }
  }

  // A line too long to be any formula, read and dropped: an empty formula
  // and weight, and why.
  // Its place kept with an empty formula: an empty view of a real string, as
  // the writers copy it and memcpy takes no null.
  bool TooLong(long long line) { return Failed(std::string_view("", 0), line, kTooLong); }

 private:
  static constexpr std::string_view kTooLong =
      "the line is longer than 32,767 characters, the most a formula may hold; it was not weighed";

  // Whether the line holds "[", "{", "]" or "}", which the fast path
  // rewrites: with the bit 0x20 set, "[" is "{" and "]" is "}".
  static bool HoldsBracket(std::string_view formula) {
    for (const char c : formula)
      if ((c | 0x20) == '{' || (c | 0x20) == '}') return true;
    return false;
  }

  [[gnu::noinline]] bool WeighLong(std::string_view formula, long long line, bool padded) {
    if (formula.size() > 3 * kLongestFormula + 1) return TooLong(line);
    QString& text = Decoded(formula.data(), formula.size(), padded);
    if (std::size_t(text.size()) > kLongestFormula) return TooLong(line);
    return Present(formula, pelorin::Weigh(text, table_, request_), line);
  }

  // The line's figures, and its remarks on stderr.
  [[gnu::noinline]] bool Present(std::string_view formula, const Weighing& weighing, long long line) {
    weigh::Record record;
    record.formula = formula;
    record.weighing = &weighing;
    // Most lines: no remark, and every figure asked for worked out.
    if (weighing.skipped.empty() && weighing.hints.empty() && weighing.mass && weighing.differentWeights.empty() &&
        (!options_.pattern || weighing.pattern) && (!options_.uncertainty || weighing.uncertainty->standard))
        [[likely]] {
      writer_->Write(record);
      return true;
    }
    const Remarks remarks(weighing, remarkNumbers_);
    record.remarks = remarks.each();
    if (!remarks.empty() && options_.strict) {
      record.weighing = nullptr;
      record.error = kStrict;
      writer_->Write(record);
      Tell(line, remarks.bytes());
      return false;
    }
    // A figure that could not be worked out is told alone.
    const Error* failure = !weighing.mass ? &weighing.mass.failure->error
                           : options_.pattern && !weighing.pattern ? &weighing.pattern.failure->error
                                                                   : nullptr;
    if (failure) {
      record.error = failure->what();
      writer_->Write(record);
      Tell(line, record.error);
      return false;
    }
    std::string different;
    if (!weighing.differentWeights.empty()) [[unlikely]] {
      different = DifferentWeightsNote(weighing.differentWeights).toStdString();
      record.remarks.push_back(different);
    }
    std::string unknown;
    if (options_.uncertainty && !weighing.uncertainty->standard) {
      unknown = "the uncertainty is unknown: " + weighing.uncertainty->Reason().toStdString();
      record.remarks.push_back(unknown);
    }
    writer_->Write(record);
    if (!remarks.empty()) Tell(line, remarks.bytes());
    // Said, but no failure: the figures are given, of the isotope table.
    if (!different.empty()) [[unlikely]]
      Tell(line, different);
    if (!unknown.empty()) Tell(line, unknown);
    return unknown.empty();
  }

  // A line that could not be weighed: an empty weight, and the reason.
  bool Failed(std::string_view formula, long long line, std::string_view reason) {
    weigh::Record record;
    record.formula = formula;
    record.error = reason;
    writer_->Write(record);
    Tell(line, reason);
    return false;
  }

  // A tab or a line break would make a formula two columns or two lines of
  // TSV: the line keeps its place, the formula shown with them escaped.
  [[gnu::noinline]] bool RefuseForTsv(std::string_view formula, long long line) {
    std::string shown;
    for (const char c : formula) shown += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return Failed(shown, line,
                  "the formula holds a tab or a line break, which TSV cannot hold in a column; "
                  "--format csv or json quotes it");
  }

  // The line as FormulaLine decodes it, in one QString kept from line to
  // line, for the weighing that rewrites its brackets itself.
  QString& Decoded(const char* bytes, std::size_t size, bool padded) {
    const QStringView decoded = line_.Decoded(bytes, size, padded);
    text_.resize(decoded.size());
    std::copy(decoded.begin(), decoded.end(), text_.begin());
    return text_;
  }

  // One line on stderr about input line `line`, after its line on stdout,
  // as Complain writes a message: up to its first NUL, which a line read
  // from a file may hold. Where both streams go to one place, what went
  // before is on its way first, so that they read in order; elsewhere both
  // keep their large blocks, since a write for each remarked line would
  // take a tenth of the command's time.
  void Tell(long long line, std::string_view what) {
    if (sharedStreams_) out_.Flush();
    errors_.Append(kCommand, sizeof kCommand - 1);
    errors_.Append(": line ", 7);
    char number[24];
    errors_.Append(number, std::size_t(std::to_chars(number, number + sizeof number, line).ptr - number));
    errors_.Append(": ", 2);
    what = what.substr(0, what.find('\0'));
    errors_.Append(what.data(), what.size());
    errors_.Append('\n');
    if (sharedStreams_) errors_.Flush();
  }

  static bool StreamsShareAPlace() {
    struct stat out{}, err{};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return true;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  }

  static weigh::Fields FieldsOf(const Options& options) {
    weigh::Fields fields;
    fields.mass = options.mass && options.ion.isEmpty();
    fields.mz = !options.ion.isEmpty();
    fields.uncertainty = options.uncertainty;
    fields.counted = options.counted;
    fields.composition = options.composition;
    fields.pattern = options.pattern;
    return fields;
  }

  static WeighingRequest RequestOf(const Options& options) {
    WeighingRequest request;
    request.composition = options.composition;
    request.hints = true;
    request.counted = options.counted;
    request.uncertainty = options.uncertainty;
    request.mass = options.mass.value_or(MassKind::Average);
    request.ion = options.ion;
    request.pattern = options.fine ? PatternKind::Fine : options.pattern ? PatternKind::Unit : PatternKind::None;
    request.cutoff = options.cutoff;
    request.resolvingPower = options.resolvingPower;
    return request;
  }

  static constexpr std::string_view kStrict = "--strict: the line has skipped characters or a hint";

  const ElementTable& table_;
  const Options& options_;
  Output& out_;
  Output& errors_;
  const std::unique_ptr<weigh::RecordWriter> writer_;
  const DecimalNumberForm numbers_{};
  // The hints' sentences are English, with a point in every locale.
  const GeneralNumberForm remarkNumbers_{QLocale::c()};
  const bool sharedStreams_ = StreamsShareAPlace();
  const WeighingRequest request_ = RequestOf(options_);
  const bool tsv_ = options_.format == weigh::Format::Tsv;
  // Whether the weight is the line's one column, in TSV.
  const bool plainTsv_ = tsv_ && !options_.counted && !options_.composition && !options_.uncertainty &&
                         !options_.pattern && options_.ion.isEmpty() &&
                         options_.mass.value_or(MassKind::Average) == MassKind::Average;
  // Whether an exact figure reads the line as written, labels ([13C]) in
  // its square brackets, which the fast path rewrites to groups: a line
  // with brackets is then weighed as written.
  const bool asWritten_ = options_.pattern || options_.mass.value_or(MassKind::Average) != MassKind::Average;
  FormulaLine line_;
  QString text_;
  Weighing weighing_;  // kept from line to line, with its storage
};

}  // namespace

bool IsWeighCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--weigh") == 0; }

int RunWeighCommand(int argc, char** argv) {
  // For the executable's own path and name, which the remembered setting
  // and the default file depend on; no platform plug-in, no display.
  QCoreApplication app(argc, argv);
  const std::optional<Options> options = weigh::ParseOptions(argc, argv);
  if (!options) return weigh::kUsageError;
  const std::unique_ptr<TableFile> file = TableFile::Open(options->table, weigh::kCommand);
  if (!file) return 1;
  const ElementTable& table = file->table();

  Output out(STDOUT_FILENO);
  Output errors(STDERR_FILENO);
  Weigher weigher(table, *options, out, errors);
  bool all = true;
  long long line = 0;
  if (!options->formulas.empty()) {
    for (const char* formula : options->formulas)
      all &= weigher.Weigh(formula, std::strlen(formula), ++line, false);
  } else {
    LineReader reader([&out, &errors] {
      out.Flush();
      errors.Flush();
    });
    LineReader::Line text;
    while (reader.Next(text)) {
      ++line;
      all &= text.tooLong ? weigher.TooLong(line) : weigher.Weigh(text.text.data(), text.text.size(), line, text.padded);
    }
  }
  return all ? 0 : 1;
}

}  // namespace pelorin
