#include "weigh/bench_command.h"

#include "calc/weighing.h"
#include "weigh/table_file.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <optional>

namespace pelorin {

namespace {

struct Options {
  const char* command = "chemical --amount";
  bool balance = false;
  bool uncertainty = false;
  std::optional<QString> table;
  std::optional<QString> subject;  // the formula or the equation
  // Each quantity as typed, read once the command line is known to be whole.
  std::vector<std::pair<const AmountQuantity*, QString>> quantities;
  bool dilute = false;
  QString dilution[4];  // C1, V1, C2, V2 as typed; empty where not given
};

constexpr const char* kDilutionNames[4] = {"c1", "v1", "c2", "v2"};

void Say(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void Complain(const Options& options, const QString& message) {
  Say(stderr, QStringLiteral("%1: %2").arg(QString::fromLatin1(options.command), message));
}

// The value of option "--`name`": "--mass 250mg" or "--mass=250mg".
std::optional<QString> ValueOf(const char* name, int argc, char** argv, int& i) {
  const std::size_t length = std::strlen(name) + 2;
  if (std::strncmp(argv[i], "--", 2) != 0 || std::strncmp(argv[i] + 2, name, length - 2) != 0) return std::nullopt;
  if (argv[i][length] == '=') return QString::fromLocal8Bit(argv[i] + length + 1);
  if (argv[i][length] != '\0') return std::nullopt;
  if (i + 1 >= argc) return QString();  // told as missing below
  return QString::fromLocal8Bit(argv[++i]);
}

// The options in any order, and the one formula or equation; "--" ends the
// options. Nothing on a usage error, told on stderr.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  options.balance = std::strcmp(argv[1], "--balance") == 0;
  options.dilute = std::strcmp(argv[1], "--dilute") == 0;
  if (options.balance) options.command = "chemical --balance";
  if (options.dilute) options.command = "chemical --dilute";
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || std::strncmp(arg, "--", 2) != 0) {
      if (options.dilute) {
        Complain(options, QStringLiteral("takes no formula, only --c1, --v1, --c2 and --v2: '%1'")
                              .arg(QString::fromLocal8Bit(arg)));
        return std::nullopt;
      }
      if (options.subject) {
        Complain(options, QStringLiteral("one %1 at a time: '%2' and '%3'")
                              .arg(options.balance ? QStringLiteral("equation") : QStringLiteral("formula"),
                                   *options.subject, QString::fromLocal8Bit(arg)));
        return std::nullopt;
      }
      options.subject = QString::fromLocal8Bit(arg);
      continue;
    }
    if (std::strcmp(arg, "--uncertainty") == 0 && !options.balance) {
      options.uncertainty = true;
      continue;
    }
    if (std::optional<QString> table = ValueOf("table", argc, argv, i)) {
      if (table->isEmpty()) {
        Complain(options, QStringLiteral("--table needs a file"));
        return std::nullopt;
      }
      options.table = *table;
      continue;
    }
    if (options.dilute) {
      int which = 0;
      std::optional<QString> value;
      while (which < 4 && !(value = ValueOf(kDilutionNames[which], argc, argv, i))) ++which;
      if (which == 4) {
        Complain(options, QStringLiteral("unknown option '%1'; see chemical --help").arg(QString::fromLocal8Bit(arg)));
        return std::nullopt;
      }
      if (value->trimmed().isEmpty()) {
        Complain(options, QStringLiteral("--%1 needs a %2 with its unit")
                              .arg(QLatin1String(kDilutionNames[which]),
                                   which % 2 ? QStringLiteral("volume") : QStringLiteral("concentration")));
        return std::nullopt;
      }
      options.dilution[which] = *value;
      continue;
    }
    const AmountQuantity* quantity = nullptr;
    std::optional<QString> value;
    for (const AmountQuantity& known : kAmountQuantities) {
      if (options.balance) break;
      if ((value = ValueOf(known.name, argc, argv, i))) {
        quantity = &known;
        break;
      }
    }
    if (!quantity) {
      Complain(options, QStringLiteral("unknown option '%1'; see chemical --help").arg(QString::fromLocal8Bit(arg)));
      return std::nullopt;
    }
    if (value->trimmed().isEmpty()) {
      Complain(options, QStringLiteral("--%1 needs a %2 with its unit").arg(QLatin1String(quantity->name),
                                                                          DimensionName(quantity->dimension)));
      return std::nullopt;
    }
    options.quantities.emplace_back(quantity, *value);
  }
  if (!options.subject && !options.dilute) {
    Complain(options, options.balance ? QStringLiteral("needs an equation, such as 'H2 + O2 = H2O'")
                                      : QStringLiteral("needs a formula, such as C6H12O6"));
    return std::nullopt;
  }
  return options;
}

QString FigureText(const BenchFigure& figure) {
  return figure.uncertainty && *figure.uncertainty > 0
             ? QuantityText(figure.value, *figure.uncertainty, figure.dimension)
             : QuantityText(figure.value, figure.dimension);
}

// The missing one of C1, V1, C2 and V2, and the solvent to add.
int RunDilute(const Options& options) {
  const QString names[4] = {QStringLiteral("--c1"), QStringLiteral("--v1"), QStringLiteral("--c2"),
                            QStringLiteral("--v2")};
  const TypedDilution read = ReadDilution(options.dilution, names);
  const Dilution out = Dilute(read.values);
  const std::optional<double> all[4] = {out.c1, out.v1, out.c2, out.v2};
  for (int i = 0; i < 4; ++i)
    if (options.dilution[i].trimmed().isEmpty())
      Say(stdout, QStringLiteral("%1\t%2").arg(names[i].mid(2).toUpper(),
                                               QuantityText(*all[i], i % 2 ? Dimension::Volume : read.concentration)));
  Say(stdout, QStringLiteral("solvent\t%1").arg(QuantityText(*out.v2 - *out.v1, Dimension::Volume)));
  return 0;
}

int RunAmount(const Options& options, const ElementTable& table) {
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
  Say(stdout, QStringLiteral("molar mass\t%1 g/mol").arg(molarText));
  for (const BenchFigure& figure : amounts.figures) Say(stdout, figure.name + u'\t' + FigureText(figure));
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
  if (!options) return 2;
  if (options->dilute) {
    try {
      return RunDilute(*options);
    } catch (const Error& error) {
      Complain(*options, error.message());
      return 1;
    }
  }
  const std::unique_ptr<TableFile> file = TableFile::Open(options->table, options->command);
  if (!file) return 1;
  try {
    if (!options->balance) return RunAmount(*options, file->table());
    Say(stdout, WeighAndBalance(*options->subject, file->table()).text);
    return 0;
  } catch (const Error& error) {
    Complain(*options, error.message());
    return 1;
  }
}

QString BenchUsage() {
  return QStringLiteral(
      "  --amount FORMULA [--mass Q] [--moles Q] [--molarity Q] [--volume Q]\n"
      "           [--density Q] [--uncertainty] [--table FILE]\n"
      "      Work out the figures at the bench that the quantities give: the\n"
      "      amount from a mass, the mass from an amount or from a molarity and a\n"
      "      volume, a liquid's amount from its volume and density; a volume beside\n"
      "      a mass or amount is the solution's (its molarity), a density beside\n"
      "      that the solution's (mass fraction and ppm). A hydrate or solvate\n"
      "      (CuSO4･5H2O) also gets its anhydrous part's mass. Quantities as\n"
      "      chemists write them: '250 mg', '2.5 mmol', '0.1 M', '25 mL', '1.05\n"
      "      g/mL' (micro as µ or u). One line per figure: its name, a tab, the\n"
      "      figure and its unit, the molar mass first; --uncertainty adds each\n"
      "      one's standard uncertainty from the molar mass's.\n"
      "  --balance EQUATION [--table FILE]\n"
      "      Balance an equation written with '=' or '→' ('C3H8 + O2 = CO2 +\n"
      "      H2O'), charges behind '^' (Fe^3+, MnO4^-) or in superscripts, and\n"
      "      write it with the smallest whole coefficients. Both weigh on the\n"
      "      window's element table or FILE.\n"
      "  --dilute [--c1 Q] [--v1 Q] [--c2 Q] [--v2 Q]\n"
      "      A dilution, C1·V1 = C2·V2: three given, write the fourth and the\n"
      "      solvent to add (concentrations both molar or both by mass, g/L).\n"
      "      All three need no display and no bus, and exit with 0 when all was\n"
      "      worked out, 1 for input that cannot be used, 2 for a usage error,\n"
      "      with the reason on stderr.\n"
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
