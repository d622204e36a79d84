#include "weigh/weigh_command.h"

#include "calc/counted_formula.h"
#include "calc/formula_details.h"
#include "calc/formula_hints.h"
#include "calc/formula_weight.h"
#include "calc/isotope_pattern.h"
#include "calc/weight_uncertainty.h"
#include "elements/database_path.h"
#include "elements/element_table.h"
#include "platform/core/error.h"
#include "platform/core/general_number.h"
#include "platform/data/data_control.h"
#include "weigh/formula_line.h"
#include "weigh/weighed_mass.h"

#include <QCoreApplication>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

namespace {

constexpr char kCommand[] = "chemical --weigh";
// The peaks --pattern lists: those of at least 0.1 % of the largest.
constexpr double kPatternCutOff = 0.1;

struct Options {
  std::optional<QString> table;
  bool composition = false;
  bool uncertainty = false;
  bool counted = false;
  bool strict = false;  // a line with skipped characters or a hint fails
  MassKind mass = MassKind::Average;
  std::optional<Adduct> adduct;
  bool pattern = false;
  std::vector<const char*> formulas;  // as given, bytes and all
};

void Complain(const QString& message) {
  std::fprintf(stderr, "%s: %s\n", kCommand, message.toLocal8Bit().constData());
}

// Options come first; "--" ends them, and so does the first formula. A
// formula may begin with one "-" (a minus is skipped like any other
// character), never with two.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  int i = 2;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (std::strncmp(arg, "--", 2) != 0) break;
    if (std::strcmp(arg, "--composition") == 0) {
      options.composition = true;
    } else if (std::strcmp(arg, "--uncertainty") == 0) {
      options.uncertainty = true;
    } else if (std::strcmp(arg, "--counted") == 0) {
      options.counted = true;
    } else if (std::strcmp(arg, "--strict") == 0) {
      options.strict = true;
    } else if (std::strcmp(arg, "--pattern") == 0) {
      options.pattern = true;
    } else if (std::strcmp(arg, "--mass") == 0 || std::strcmp(arg, "--adduct") == 0) {
      const bool mass = arg[2] == 'm';
      if (i + 1 >= argc) {
        Complain(mass ? QStringLiteral("--mass needs average, monoisotopic or nominal")
                      : QStringLiteral("--adduct needs an ion, such as [M+H]+"));
        return std::nullopt;
      }
      const QString value = QString::fromLocal8Bit(argv[++i]);
      try {
        if (mass) {
          const std::optional<MassKind> kind = MassKindNamed(value);
          if (!kind) {
            Complain(QStringLiteral("--mass is average, monoisotopic or nominal, not '%1'").arg(value));
            return std::nullopt;
          }
          options.mass = *kind;
        } else {
          options.adduct = ParseAdduct(value);
        }
      } catch (const Error& error) {
        Complain(error.message());
        return std::nullopt;
      }
    } else if (std::strcmp(arg, "--table") == 0) {
      if (i + 1 >= argc) {
        Complain(QStringLiteral("--table needs a file"));
        return std::nullopt;
      }
      options.table = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strncmp(arg, "--table=", 8) == 0) {
      options.table = QString::fromLocal8Bit(arg + 8);
    } else {
      Complain(QStringLiteral("unknown option '%1'; see chemical --help").arg(QString::fromLocal8Bit(arg)));
      return std::nullopt;
    }
  }
  for (; i < argc; ++i) options.formulas.push_back(argv[i]);
  return options;
}

// The table's file: --table, or the locating steps' path without their
// prompt; a missing file is an error.
std::optional<QString> TablePath(const Options& options) {
  const QString path =
      options.table ? *options.table : RememberedDataBaseFileName(QCoreApplication::applicationFilePath());
  if (FileExists(path)) return path;
  Complain(options.table ? QStringLiteral("the element table '%1' is no file").arg(path)
                         : QStringLiteral("the element table '%1' is no file; choose one in the window, or "
                                          "name one with --table")
                               .arg(path));
  return std::nullopt;
}

// Standard output or standard error, written in large blocks and flushed
// before input is waited for, so that a script that writes a line and
// reads the answer is answered while a file or a pipe in full flow is
// written at full speed.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  ~Output() { Flush(); }
  // Copied in place, with no call to std::string for each piece
  // (callgrind over chemical --weigh, with the lines read in place: about
  // 10 % of a line's instructions).
  void Append(const char* bytes, std::size_t size) {
    if (size > kBlock - used_) [[unlikely]] {
      Flush();
      if (size > kBlock) return WriteAll(bytes, size);
    }
    std::memcpy(buffer_.get() + used_, bytes, size);
    used_ += size;
  }
  void Append(const QString& text) { Append(text.toUtf8()); }
  // A number in `form`, written straight into the block.
  void Append(const GeneralNumberForm& form, double value) {
    if (GeneralNumberForm::kMostBytes > kBlock - used_) [[unlikely]]
      Flush();
    char* const at = buffer_.get() + used_;
    used_ += std::size_t(form.Write(value, 15, at) - at);
  }
  void Append(const QByteArray& bytes) { Append(bytes.constData(), std::size_t(bytes.size())); }
  void Append(char c) { Append(&c, 1); }
  void Flush() {
    WriteAll(buffer_.get(), used_);
    used_ = 0;
  }

 private:
  void WriteAll(const char* bytes, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a closed pipe: nothing more can be told
      done += std::size_t(n);
    }
  }

  static constexpr std::size_t kBlock = 1 << 16;
  const int fd_;
  // Left as it stands until written: a block cleared first would touch
  // every page of it at the start, stderr's too (perf over chemical
  // --weigh of one formula: 32 of its 515 page faults).
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBlock);
  std::size_t used_ = 0;
};

// Lines of standard input, without their "\n" (and a "\r" before it), read
// in blocks; `beforeWait` runs whenever the next read may block.
class LineReader {
 public:
  explicit LineReader(std::function<void()> beforeWait) : beforeWait_(std::move(beforeWait)) {}

  // The next line, valid until the next call: a view into the block read
  // when the line lies within it, as most do, so that it is not copied.
  // Such a line is padded: FormulaLine::kPadding bytes behind it may be read.
  bool Next(std::string_view& line, bool& padded) {
    carry_.clear();
    padded = false;
    const bool first = !started_;
    started_ = true;
    for (;;) {
      const char* begin = block_.get() + start_;
      const char* end = block_.get() + size_;
      if (const void* nl = std::memchr(begin, '\n', std::size_t(end - begin))) {
        const char* stop = static_cast<const char*>(nl);
        start_ += std::size_t(stop - begin) + 1;
        if (carry_.empty()) {
          line = TrimReturn(std::string_view(begin, std::size_t(stop - begin)));
          padded = true;
        } else {
          carry_.append(begin, stop);
          line = TrimReturn(carry_);
        }
        if (first) DropByteOrderMark(line);
        return true;
      }
      carry_.append(begin, end);
      size_ = start_ = 0;
      if (eof_) break;
      beforeWait_();
      ssize_t n;
      do n = ::read(STDIN_FILENO, block_.get(), kBlock);
      while (n < 0 && errno == EINTR);
      size_ = n > 0 ? std::size_t(n) : 0;
      if (n <= 0) eof_ = true;
    }
    // The last line, when it has no "\n".
    line = TrimReturn(carry_);
    if (first) DropByteOrderMark(line);
    return !line.empty();
  }

 private:
  static std::string_view TrimReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // Editors on other systems begin a UTF-8 file with one; it is no part of
  // the first formula.
  static void DropByteOrderMark(std::string_view& line) {
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  }
  bool started_ = false;
  static constexpr std::size_t kBlock = 1 << 16;
  std::function<void()> beforeWait_;
  // Read into as it stands: a string resized for each read would clear it
  // first. The padding behind it is zeros, never read into.
  std::unique_ptr<char[]> block_ = [] {
    auto block = std::make_unique_for_overwrite<char[]>(kBlock + FormulaLine::kPadding);
    std::memset(block.get() + kBlock, 0, FormulaLine::kPadding);
    return block;
  }();
  std::size_t size_ = 0;
  std::string carry_;  // a line that runs on past the block
  std::size_t start_ = 0;
  bool eof_ = false;
};

// What a script is told of a line the rules read otherwise than it likely
// means: "position 6: skipped '・5'; position 6: ・ is U+30FB, ...". Built
// as UTF-8 straight into one buffer (callgrind over chemical --weigh:
// QString::arg and the line's conversion cost about 8,900 instructions a
// remarked line).
class Remarks {
 public:
  Remarks(const FormulaDetails& details, const std::vector<FormulaHint>& hints, const GeneralNumberForm& numbers) {
    if (details.skipped.empty() && hints.empty()) return;
    // A remark or two is about this long: one allocation, where growing
    // the text took three.
    bytes_.reserve(256);
    for (const SkippedRun& run : details.skipped) {
      if (!IsTellingRun(run)) continue;
      Begin(run.position);
      bytes_ += "skipped '";
      AppendUtf8(run.text);
      bytes_ += '\'';
    }
    for (const FormulaHint& hint : hints) {
      Begin(hint.position);
      AppendUtf8(HintSentence(hint, HintLanguage::English, numbers));
    }
  }
  bool empty() const { return bytes_.empty(); }

  std::string_view bytes() const { return bytes_; }

 private:
  void Begin(int position) {
    if (!bytes_.empty()) bytes_ += "; ";
    bytes_ += "position ";
    char digits[16];
    bytes_.append(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, position).ptr - digits));
    bytes_ += ": ";
  }
  void AppendUtf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bytes_.append(utf8.constData(), std::size_t(utf8.size()));
  }

  std::string bytes_;
};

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
    // and weighed as they are; a longer one is left to FormulaWeight,
    // whose rewrite tells of a bracket too far on. The details only where
    // a column or a remark needs them: most lines of a script are
    // ordinary formulas, weighed at the plain speed.
    if (!needsDetails_ && size <= FormulaLine::kLongest) [[likely]] {
      const QStringView text = line_.Rewritten(bytes, size, padded);
      try {
        NotedWeight noted = RewrittenWeightNotingSkips(text, table_);
        // The ordinary line of a script, which the parse found quiet: its
        // weight, and no remark.
        if (noted.quiet) [[likely]] {
          AppendNumber(noted.weight);
          out_.Append('\n');
          return true;
        }
        return WeighNoted(text, std::move(noted), line);
      } catch (const std::exception& error) {
        return Failed(line, error);
      }
    }
    return WeighDecoded(bytes, size, line, padded);
  }

 private:
  // A line weighed with its details, or one too long to be rewritten here.
  [[gnu::noinline]] bool WeighDecoded(const char* bytes, std::size_t size, long long line, bool padded) {
    // text_ is rewritten in place, where the view looks.
    const QStringView text = Decoded(bytes, size, padded);
    try {
      if (!needsDetails_) return WeighNoted(text, FormulaWeightNotingSkips(text_, table_), line);
      const FormulaDetails details = FormulaWeightDetails(text_, table_);
      return WeighDetailed(details, FormulaHints(text, details.skipped, table_), line);
    } catch (const std::exception& error) {
      return Failed(line, error);
    }
  }

  // A line the parse did not find quiet: its hints, if any.
  [[gnu::noinline]] bool WeighNoted(QStringView text, NotedWeight noted, long long line) {
    const std::vector<FormulaHint> hints = FormulaHints(text, noted.skipped, table_);
    if (hints.empty() && noted.skipped.empty()) {
      AppendNumber(noted.weight);
      out_.Append('\n');
      return true;
    }
    FormulaDetails details;
    details.weight = noted.weight;
    details.skipped = std::move(noted.skipped);
    return WeighDetailed(details, hints, line);
  }

  // The line's columns, and its remarks on stderr.
  bool WeighDetailed(const FormulaDetails& details, const std::vector<FormulaHint>& hints, long long line) {
    const Remarks remarks(details, hints, numbers_);
    QString unknownUncertainty;
    if (remarks.empty() || !options_.strict) {
      AppendNumber(WeighedMass(details, options_.mass, options_.adduct ? &*options_.adduct : nullptr, table_));
      if (options_.uncertainty) unknownUncertainty = AppendUncertainty(details);
      if (options_.counted) {
        out_.Append('\t');
        out_.Append(CountedFormula(details));
      }
      if (options_.composition) AppendComposition(details);
      if (options_.pattern) AppendPattern(details);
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
  // line (callgrind over chemical --weigh: fromUtf8's allocation and
  // release were about 230 instructions a line), for the weighings that
  // rewrite its brackets themselves; a view of it.
  QStringView Decoded(const char* bytes, std::size_t size, bool padded) {
    const QStringView decoded = line_.Decoded(bytes, size, padded);
    text_.resize(decoded.size());
    std::copy(decoded.begin(), decoded.end(), text_.begin());
    return text_;
  }

  // The standard uncertainty as a column. Where it is unknown the column
  // stays empty, so that the columns behind it keep their places, and the
  // reason comes back.
  QString AppendUncertainty(const FormulaDetails& details) {
    const WeightUncertainty uncertainty = FormulaWeightUncertainty(details);
    out_.Append('\t');
    if (!uncertainty.standard) return uncertainty.Reason();
    AppendNumber(*uncertainty.standard);
    return QString();
  }

  void AppendComposition(const FormulaDetails& details) {
    for (const ElementAmount& element : details.composition) {
      out_.Append('\t');
      out_.Append(element.symbol);
      out_.Append('\t');
      AppendNumber(element.amount);
      out_.Append('\t');
      AppendNumber(100 * details.MassFraction(element));
    }
  }

  // mass:intensity of each peak, the mass to 6 places and the intensity to
  // 2, as far as a pattern is given.
  void AppendPattern(const FormulaDetails& details) {
    for (const IsotopePeak& peak : IsotopePattern(MatchIsotopes(details.composition), kPatternCutOff,
                                                       options_.adduct ? &*options_.adduct : nullptr)) {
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
  // keep their large blocks (strace over chemical --weigh: a write a
  // remarked line was a tenth of the command's time).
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

  const ElementTable& table_;
  const Options& options_;
  Output& out_;
  Output& errors_;
  const QLocale locale_;
  const GeneralNumberForm numbers_{locale_};  // its decimal separator read once
  const bool sharedStreams_ = StreamsShareAPlace();
  // Whether a column asks for more than the weight.
  const bool needsDetails_ = options_.counted || options_.composition || options_.uncertainty ||
                             options_.pattern || options_.adduct.has_value() || options_.mass != MassKind::Average;
  FormulaLine line_;
  QString text_;
};

}  // namespace

bool IsWeighCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--weigh") == 0; }

int RunWeighCommand(int argc, char** argv) {
  // For the executable's own path and name, which the remembered setting
  // and the default file depend on; no platform plug-in, no display.
  QCoreApplication app(argc, argv);
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 1;
  const std::optional<QString> path = TablePath(*options);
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

QString WeighUsage() {
  return QStringLiteral(
      "  --weigh [--table FILE] [--uncertainty] [--counted] [--composition] [--strict]\n"
      "          [--mass KIND] [--adduct ION] [--pattern] [FORMULA...]\n"
      "      Weigh each FORMULA, or each line of standard input when none is given,\n"
      "      and write one line per formula: the formula, a tab, and its weight.\n"
      "      --uncertainty adds the weight's standard uncertainty from the standard\n"
      "      atomic weights; where they do not give it (an element without one, or a\n"
      "      table weight other than the shipped one) the column is empty and the\n"
      "      reason goes to stderr. --counted adds the formula as counted, in Hill\n"
      "      order; --composition symbol, amount and mass percent of each element;\n"
      "      all as further tab-separated columns, in that order. --mass average\n"
      "      (the default), monoisotopic or nominal chooses the mass; --adduct gives\n"
      "      the m/z of an ion instead: [M]+ [M+H]+ [M+Na]+ [M+K]+ [M+NH4]+ [M+2H]2+\n"
      "      [M]- [M-H]- [M+Cl]- [M]2-. --pattern adds the isotope pattern's peaks of\n"
      "      at least 0.1 % of the largest as columns mass:intensity (the largest\n"
      "      100), last. The element table is the one the window uses (never asked\n"
      "      for: a missing file is an error) or FILE. A formula that cannot be\n"
      "      weighed gets an empty weight and its reason on stderr with its line\n"
      "      number; so does one with no exact mass (an element the isotope table\n"
      "      lacks), and one with no pattern (decimal amounts) gets no pattern\n"
      "      columns; one with skipped characters or read otherwise than other\n"
      "      tools mean it gets the position and the reason, while its weight is\n"
      "      given unless --strict. Exit status 0 when every formula was weighed in\n"
      "      full (with its uncertainty, when asked for), 1 otherwise. Needs no\n"
      "      display and no session bus.\n"
      "\n"
      "  Examples:\n"
      "    $ chemical --weigh --counted 'CuSO4･5H2O' '[Co(NH3)6]Cl3'\n"
      "    CuSO4･5H2O\t249.677\tCuH10O9S\n"
      "    [Co(NH3)6]Cl3\t267.469194\tCl3CoH18N6\n"
      "    $ chemical --weigh --strict 'CuSO4.5H2O' 2>/dev/null; echo $?\n"
      "    CuSO4.5H2O\t\n"
      "    1\n"
      "    $ chemical --weigh --mass monoisotopic --adduct '[M+H]+' C6H12O6\n"
      "    C6H12O6\t181.070664550325\n");
}

}  // namespace pelorin
