#include "weigh/weigh_command.h"

#include "calc/weighing.h"
#include "elements/element_table.h"
#include "platform/core/general_number.h"
#include "platform/data/data_control.h"
#include "weigh/formula_line.h"
#include "weigh/line_reader.h"
#include "weigh/output.h"
#include "weigh/remarks.h"
#include "weigh/weigh_options.h"

#include <QCoreApplication>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace pelorin {

namespace {

using weigh::Complain;
using weigh::kCommand;
using weigh::LineReader;
using weigh::Options;
using weigh::Output;
using weigh::Remarks;

class Weigher {
 public:
  Weigher(const ElementTable& table, const Options& options, Output& out, Output& errors)
      : table_(table), options_(options), out_(out), errors_(errors) {}

  // One formula, as raw bytes of UTF-8; false when it could not be weighed,
  // when its uncertainty was asked for and is unknown, or with --strict
  // when it was read otherwise than it likely means.
  // With `padded`, FormulaLine::kPadding bytes behind the line may be read.
  bool Weigh(const char* bytes, std::size_t size, long long line, bool padded) {
    out_.Append(bytes, size);
    out_.Append('\t');
    // Most lines are decoded with their brackets rewritten, in one pass,
    // and weighed as they are; a longer one is rewritten by the weighing,
    // which tells of a bracket too far on.
    try {
      if (size <= FormulaLine::kLongest && !asWritten_) [[likely]] {
        pelorin::Weigh(RewrittenFormula{line_.Rewritten(bytes, size, padded)}, table_, request_, weighing_);
        // A line the parse did not find quiet, with square brackets that
        // may hold a label ([13C], a group once rewritten), is weighed as
        // written, whose labels the hints tell of.
        if (!weighing_.quiet && std::memchr(bytes, '[', size)) [[unlikely]]
          return WeighLong(bytes, size, line, padded);
        // The ordinary line of a script: its weight, and no remark.
        if (weighing_.skipped.empty() && weighing_.hints.empty() && plain_) [[likely]] {
          AppendNumber(weighing_.weight);
          out_.Append('\n');
          return true;
        }
        return Present(weighing_, line);
      }
      return WeighLong(bytes, size, line, padded);
    } catch (const std::exception& error) {
      return Failed(line, error);
    }
  }

 private:
  [[gnu::noinline]] bool WeighLong(const char* bytes, std::size_t size, long long line, bool padded) {
    return Present(pelorin::Weigh(Decoded(bytes, size, padded), table_, request_), line);
  }

  // The line's columns, and its remarks on stderr.
  [[gnu::noinline]] bool Present(const Weighing& weighing, long long line) {
    const Remarks remarks(weighing, numbers_);
    QString unknownUncertainty;
    if (remarks.empty() || !options_.strict) {
      if (!weighing.mass) return Failed(line, weighing.mass.failure->error);
      AppendNumber(*weighing.mass);
      if (options_.uncertainty) unknownUncertainty = AppendUncertainty(*weighing.uncertainty);
      if (options_.counted) {
        out_.Append('\t');
        out_.Append(weighing.counted);
      }
      if (options_.composition) AppendComposition(weighing);
      if (options_.pattern) {
        if (!weighing.pattern) return Failed(line, weighing.pattern.failure->error);
        AppendPattern(*weighing.pattern);
      }
    }
    out_.Append('\n');
    if (!remarks.empty()) Tell(line, remarks.bytes());
    if (!unknownUncertainty.isEmpty()) Tell(line, QStringLiteral("the uncertainty is unknown: ") + unknownUncertainty);
    return (remarks.empty() || !options_.strict) && unknownUncertainty.isEmpty();
  }

  // A line that could not be weighed: an empty weight, and the reason.
  bool Failed(long long line, const std::exception& error) {
    out_.Append('\n');
    Tell(line, QString::fromUtf8(error.what()));
    return false;
  }

  // The line as FormulaLine decodes it, in one QString kept from line to
  // line, for the weighing that rewrites its brackets itself.
  QString& Decoded(const char* bytes, std::size_t size, bool padded) {
    const QStringView decoded = line_.Decoded(bytes, size, padded);
    text_.resize(decoded.size());
    std::copy(decoded.begin(), decoded.end(), text_.begin());
    return text_;
  }

  // The standard uncertainty as a column. Where it is unknown the column
  // stays empty, so that the columns behind it keep their places, and the
  // reason comes back.
  QString AppendUncertainty(const WeightUncertainty& uncertainty) {
    out_.Append('\t');
    if (!uncertainty.standard) return uncertainty.Reason();
    AppendNumber(*uncertainty.standard);
    return QString();
  }

  void AppendComposition(const Weighing& weighing) {
    for (const ElementAmount& element : weighing.composition) {
      out_.Append('\t');
      out_.Append(element.symbol);
      out_.Append('\t');
      AppendNumber(element.amount);
      out_.Append('\t');
      AppendNumber(100 * weighing.MassFraction(element));
    }
  }

  // mass:intensity of each peak, the mass to 6 places and the intensity to
  // 2, as far as a pattern is given.
  void AppendPattern(const std::vector<IsotopePeak>& peaks) {
    for (const IsotopePeak& peak : peaks) {
      out_.Append('\t');
      AppendNumber(std::round(peak.mass * 1e6) / 1e6);
      out_.Append(':');
      AppendNumber(std::round(peak.intensity * 100) / 100);
    }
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
  void Tell(long long line, const QString& what) {
    const QByteArray local = what.toLocal8Bit();
    Tell(line, std::string_view(local.constData(), std::size_t(local.size())));
  }

  static bool StreamsShareAPlace() {
    struct stat out{}, err{};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return true;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  }

  // The window's number form, written as bytes: no QString for each number.
  void AppendNumber(double value) { out_.Append(numbers_, value); }

  static WeighingRequest RequestOf(const Options& options) {
    WeighingRequest request;
    request.composition = options.composition;
    request.hints = true;
    request.counted = options.counted;
    request.uncertainty = options.uncertainty;
    request.mass = options.mass;
    request.ion = options.ion;
    request.pattern = options.pattern ? PatternKind::Unit : PatternKind::None;
    request.cutoff = options.cutoff;
    return request;
  }

  const ElementTable& table_;
  const Options& options_;
  Output& out_;
  Output& errors_;
  const QLocale locale_;
  const GeneralNumberForm numbers_{locale_};  // its decimal separator read once
  const bool sharedStreams_ = StreamsShareAPlace();
  const WeighingRequest request_ = RequestOf(options_);
  // Whether the weight is the line's one column.
  const bool plain_ = !options_.counted && !options_.composition && !options_.uncertainty && !options_.pattern &&
                      options_.ion.isEmpty() && options_.mass == MassKind::Average;
  // Whether an exact figure reads the line as written, labels ([13C]) in
  // its square brackets, which the fast path rewrites to groups.
  const bool asWritten_ = options_.pattern || (options_.mass != MassKind::Average);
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
  if (!options) return 1;
  const std::optional<QString> path = weigh::TablePath(*options);
  if (!path) return 1;

  DataControl view;
  try {
    view.DatabaseName = *path;
    view.RecordSource = QStringLiteral("ATOMS");
    view.Refresh();
  } catch (const std::exception& error) {
    Complain(QString::fromUtf8(error.what()));
    return 1;
  }
  const ElementTable table([&view]() -> DataControl& { return view; });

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
    std::string_view text;
    bool padded = false;
    while (reader.Next(text, padded)) all &= weigher.Weigh(text.data(), text.size(), ++line, padded);
  }
  return all ? 0 : 1;
}

}  // namespace pelorin
