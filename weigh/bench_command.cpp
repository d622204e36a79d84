#include "weigh/bench_command.h"

#include "calc/weighing.h"
#include "platform/core/error.h"
#include "platform/core/general_number.h"
#include "weigh/field_rows.h"
#include "weigh/finder_options.h"
#include "weigh/table_file.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace pelorin {

namespace {

enum class Kind { Amount, Balance, Dilute };

struct Options {
  const char* command = "chemical --amount";
  Kind kind = Kind::Amount;
  bool uncertainty = false;
  std::optional<QString> table;
  std::optional<QString> subject;  // the formula or the equation
  // Each quantity as typed, read once the command line is known to be whole.
  std::vector<std::pair<const AmountQuantity*, QString>> quantities;
  QString dilution[4];  // C1, V1, C2, V2 as typed; empty where not given
  weigh::Format format = weigh::Format::Tsv;
};

void Complain(const Options& options, const QString& message) { weigh::Complain(options.command, message); }

// A quantity's value as typed, refused when blank: a usage error.
QString Typed(const QString& value, const char* name, const QString& what) {
  if (value.trimmed().isEmpty())
    throw Error(ErrorCode::BadQuery, QStringLiteral("%1 needs a %2 with its unit").arg(QLatin1String(name), what));
  return value;
}

// The options of `o.kind`'s command, in the order --help lists them, each
// applied to `o`.
std::vector<weigh::FinderOption> Rows(Options& o) {
  std::vector<weigh::FinderOption> rows;
  const auto quantity = [&](const char* name, const char* argument, const AmountQuantity& known, const char* help) {
    rows.push_back({name, argument,
                    [&o, &known, name](const QString& v) {
                      o.quantities.emplace_back(&known, Typed(v, name, DimensionName(known.dimension)));
                    },
                    help});
  };
  const auto dilution = [&](const char* name, int which, const char* help) {
    rows.push_back({name, which % 2 ? "VOLUME" : "CONCENTRATION",
                    [&o, name, which](const QString& v) {
                      o.dilution[which] = Typed(v, name, which % 2 ? QStringLiteral("volume") : QStringLiteral("concentration"));
                    },
                    help});
  };
  switch (o.kind) {
    case Kind::Amount:
      quantity("--mass", "MASS", kAmountQuantities[0], "the mass weighed, as '250 mg'");
      quantity("--moles", "AMOUNT", kAmountQuantities[1], "the amount, as '2.5 mmol'");
      quantity("--molarity", "MOLARITY", kAmountQuantities[2], "the solution's molarity, as '0.1 M'");
      quantity("--volume", "VOLUME", kAmountQuantities[3], "the solution's or liquid's volume, as '25 mL'");
      quantity("--density", "DENSITY", kAmountQuantities[4], "the liquid's or solution's density, as '1.05 g/mL'");
      rows.push_back({"--uncertainty", nullptr, [&o](const QString&) { o.uncertainty = true; },
                      "add each figure's standard uncertainty from the molar mass's"});
      break;
    case Kind::Balance: break;
    case Kind::Dilute:
      dilution("--c1", 0, "the stock's concentration, as '1.59 M' or '5 g/L'");
      dilution("--v1", 1, "the stock's volume");
      dilution("--c2", 2, "the diluted concentration");
      dilution("--v2", 3, "the diluted volume");
      break;
  }
  if (o.kind != Kind::Dilute)
    rows.push_back({"--table", "FILE", [&o](const QString& v) {
                      if (v.isEmpty()) throw Error(ErrorCode::BadQuery, QStringLiteral("--table needs a file"));
                      o.table = v;
                    },
                    "the element table (default: the window's)"});
  rows.push_back({"--format", "FORMAT", [&o](const QString& v) { o.format = weigh::FormatOption(v); },
                  "tsv (default), csv or json (JSON Lines)"});
  return rows;
}

// The options in any order, and the one formula or equation; "--" ends the
// options. Nothing on a usage error, told on stderr.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  if (std::strcmp(argv[1], "--balance") == 0) {
    options.command = "chemical --balance";
    options.kind = Kind::Balance;
  } else if (std::strcmp(argv[1], "--dilute") == 0) {
    options.command = "chemical --dilute";
    options.kind = Kind::Dilute;
  }
  const std::vector<weigh::FinderOption> rows = Rows(options);
  const std::optional<std::vector<QString>> operands = weigh::ReadOptions(options.command, argc, argv, rows);
  if (!operands) return std::nullopt;
  if (options.kind == Kind::Dilute && !operands->empty()) {
    Complain(options, QStringLiteral("takes no formula, only --c1, --v1, --c2 and --v2: '%1'").arg(operands->front()));
    return std::nullopt;
  }
  if (operands->size() > 1) {
    Complain(options, QStringLiteral("one %1 at a time: '%2' and '%3'")
                          .arg(options.kind == Kind::Balance ? QStringLiteral("equation") : QStringLiteral("formula"),
                               (*operands)[0], (*operands)[1]));
    return std::nullopt;
  }
  if (operands->empty() && options.kind != Kind::Dilute) {
    Complain(options, options.kind == Kind::Balance ? QStringLiteral("needs an equation, such as 'H2 + O2 = H2O'")
                                                    : QStringLiteral("needs a formula, such as C6H12O6"));
    return std::nullopt;
  }
  if (!operands->empty()) options.subject = operands->front();
  return options;
}

// Writes each answer's lines in the asked format, CSV's header row before
// the first.
class Lines {
 public:
  explicit Lines(weigh::Format format) : format_(format) {}

  weigh::Format format() const { return format_; }

  void Write(std::span<const weigh::NamedField> fields) {
    QString text;
    if (format_ == weigh::Format::Csv && !headed_) text = QString::fromStdString(weigh::CsvHeader(fields));
    headed_ = true;
    text += QString::fromStdString(weigh::FieldsLine(format_, fields));
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
  }

  // One figure: in TSV its name and `shown` (the figure with its unit), as
  // a chemist reads it; in CSV and JSON its name, its value and its
  // uncertainty in `unit`, the dimension's base unit, to read back.
  void WriteFigure(const QString& name, const QString& shown, double value, const QString& unit,
                   const std::optional<double>* uncertainty) {
    if (format_ == weigh::Format::Tsv) {
      const weigh::NamedField fields[] = {{"quantity", name}, {"value", shown}};
      Write(fields);
      return;
    }
    std::vector<weigh::NamedField> fields = {
        {"quantity", name}, {"value", Number(value), true}, {"unit", unit}};
    if (uncertainty) fields.push_back({"uncertainty", *uncertainty ? Number(**uncertainty) : QString(), true});
    Write(fields);
  }

 private:
  static QString Number(double value) { return QString::fromStdString(DecimalNumberForm().Text(value, 15)); }

  const weigh::Format format_;
  bool headed_ = false;
};

QString FigureText(const BenchFigure& figure) {
  return figure.uncertainty && *figure.uncertainty > 0
             ? QuantityText(figure.value, *figure.uncertainty, figure.dimension)
             : QuantityText(figure.value, figure.dimension);
}

// The missing one of C1, V1, C2 and V2, and the solvent to add.
int RunDilute(const Options& options, Lines& lines) {
  const QString names[4] = {QStringLiteral("--c1"), QStringLiteral("--v1"), QStringLiteral("--c2"),
                            QStringLiteral("--v2")};
  const TypedDilution read = ReadDilution(options.dilution, names);
  const Dilution out = Dilute(read.values);
  const std::optional<double> all[4] = {out.c1, out.v1, out.c2, out.v2};
  const auto write = [&](const QString& name, double value, Dimension dimension) {
    lines.WriteFigure(name, QuantityText(value, dimension), value, BaseUnitText(dimension), nullptr);
  };
  for (int i = 0; i < 4; ++i)
    if (options.dilution[i].trimmed().isEmpty())
      write(names[i].mid(2).toUpper(), *all[i], i % 2 ? Dimension::Volume : read.concentration);
  write(QStringLiteral("solvent"), *out.v2 - *out.v1, Dimension::Volume);
  return 0;
}

int RunAmount(const Options& options, const ElementTable& table, Lines& lines) {
  AmountQuery query;
  for (const auto& [quantity, text] : options.quantities) {
    if (query.*(quantity->field)) {
      Complain(options, QStringLiteral("--%1 is given twice").arg(QLatin1String(quantity->name)));
      return 1;
    }
    query.*(quantity->field) =
        ReadQuantity(text, quantity->dimension, QStringLiteral("--") + QLatin1String(quantity->name)).value;
  }
  const WeighedAmounts amounts = WeighAmounts(*options.subject, table, query, options.uncertainty);
  const MolarMass& molar = amounts.weight.molarMass;
  QString molarText = BenchNumberText(molar.value);
  if (molar.uncertainty && *molar.uncertainty > 0)
    molarText += QStringLiteral(" ± %1").arg(QString::number(*molar.uncertainty, 'g', 2));
  const std::optional<double>* asked = options.uncertainty ? &molar.uncertainty : nullptr;
  lines.WriteFigure(QStringLiteral("molar mass"), molarText + QStringLiteral(" g/mol"), molar.value,
                    QStringLiteral("g/mol"), asked);
  for (const BenchFigure& figure : amounts.figures)
    lines.WriteFigure(figure.name, FigureText(figure), figure.value, BaseUnitText(figure.dimension),
                      options.uncertainty ? &figure.uncertainty : nullptr);
  if (options.uncertainty && !molar.uncertainty) {
    Complain(options, QStringLiteral("no uncertainty: %1").arg(amounts.weight.uncertaintyReason));
    return 1;
  }
  return 0;
}

}  // namespace

bool IsBenchCommand(int argc, char** argv) {
  if (argc < 2) return false;
  for (const char* command : {"--amount", "--balance", "--dilute"})
    if (std::strcmp(argv[1], command) == 0) return true;
  return false;
}

int RunBenchCommand(int argc, char** argv) {
  // For the executable's own path, which the default table depends on.
  QCoreApplication app(argc, argv);
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return weigh::kUsageError;
  Lines lines(options->format);
  if (options->kind == Kind::Dilute) {
    try {
      return RunDilute(*options, lines);
    } catch (const Error& error) {
      Complain(*options, error.message());
      return 1;
    }
  }
  const std::unique_ptr<TableFile> file = TableFile::Open(options->table, options->command);
  if (!file) return 1;
  try {
    if (options->kind == Kind::Amount) return RunAmount(*options, file->table(), lines);
    const weigh::NamedField equation[] = {{"equation", WeighAndBalance(*options->subject, file->table()).text}};
    lines.Write(equation);
    return 0;
  } catch (const Error& error) {
    Complain(*options, error.message());
    return 1;
  }
}

QString BenchUsage() {
  const auto help = [](Kind kind) {
    Options options;
    options.kind = kind;
    const std::vector<weigh::FinderOption> rows = Rows(options);
    return weigh::RowsHelp<weigh::FinderOption>(rows, "      ");
  };
  return QStringLiteral(
             "  --amount FORMULA [OPTION]...\n"
             "      Work out the figures at the bench that the quantities give: the\n"
             "      amount from a mass, the mass from an amount or from a molarity and a\n"
             "      volume, a liquid's amount from its volume and density; a volume beside\n"
             "      a mass or amount is the solution's (its molarity), a density beside\n"
             "      that the solution's (mass fraction and ppm). A hydrate or solvate\n"
             "      (CuSO4･5H2O) also gets its anhydrous part's mass. Quantities as\n"
             "      chemists write them (micro as µ or u). One line per figure: its name,\n"
             "      a tab, the figure and its unit, the molar mass first; csv and json\n"
             "      name the fields quantity, value, unit and uncertainty, the value in\n"
             "      g, mol, L, M or g/mL.\n") +
         help(Kind::Amount) +
         QStringLiteral(
             "  --balance EQUATION [OPTION]...\n"
             "      Balance an equation written with '=' or '→' ('C3H8 + O2 = CO2 +\n"
             "      H2O'), charges behind '^' (Fe^3+, MnO4^-) or in superscripts, and\n"
             "      write it with the smallest whole coefficients (the field equation).\n") +
         help(Kind::Balance) +
         QStringLiteral(
             "  --dilute [OPTION]...\n"
             "      A dilution, C1·V1 = C2·V2: three given, write the fourth and the\n"
             "      solvent to add (concentrations both molar or both by mass, g/L).\n") +
         help(Kind::Dilute) +
         QStringLiteral(
             "      All three need no display and no bus; options may stand anywhere and\n"
             "      -- ends them. They exit with 0 when all was worked out, 1 for input\n"
             "      that cannot be used, 2 for a usage error, with the reason on stderr.\n"
             "\n"
             "  Examples:\n"
             "    $ chemical --amount C6H12O6 --mass '250 mg'\n"
             "    molar mass\t180.156 g/mol\n"
             "    amount\t1.38769 mmol\n"
             "    entities\t8.35684e+20\n"
             "    $ chemical --balance 'C3H8 + O2 = CO2 + H2O'\n"
             "    C3H8 + 5 O2 = 3 CO2 + 4 H2O\n"
             "    $ chemical --dilute --c1 '0.45 M' --v1 '11 mL' --c2 '0.12 M'\n"
             "    V2\t41.25 mL\n"
             "    solvent\t30.25 mL\n");
}

}  // namespace pelorin
