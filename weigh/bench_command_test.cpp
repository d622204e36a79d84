// chemical --amount and --balance as a script runs them, on the shipped
// element table.
#include "server/testing/chemical_run.h"
#include "weigh/testing/german_locale.h"
#include "weigh/testing/record_readers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct Case {
  const char* name;
  std::vector<const char*> args;
  const char* out;
  const char* err;
  int exitCode;
};

class BenchCommandTest : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    home_ = new QTemporaryDir;
    for (const char* folder : {"config", "data", "runtime", "locales"}) QDir(home_->path()).mkdir(QLatin1String(folder));
    fixtures::MakeGermanLocale(Locales());
  }
  static QString Locales() { return home_->filePath(QStringLiteral("locales")); }
  static void TearDownTestSuite() { delete home_; }

  static QTemporaryDir* home_;
};

QTemporaryDir* BenchCommandTest::home_ = nullptr;

TEST_P(BenchCommandTest, WritesEachFigureWithItsUnit) {
  QStringList args;
  for (const char* arg : GetParam().args) args << QString::fromUtf8(arg);
  if (args[0] != QLatin1String("--dilute")) args.insert(1, QStringLiteral("--table=") + fixtures::kShipped);
  // Any locale writes "." for the decimal point.
  const fixtures::ChemicalRun run = fixtures::RunChemical(home_->path(), args, {}, QStringLiteral("de_DE.UTF-8"), Locales());
  EXPECT_EQ(run.out.toStdString(), GetParam().out);
  EXPECT_EQ(run.err.toStdString(), GetParam().err);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Commands, BenchCommandTest, testing::Values(
    Case{"AmountFromMass", {"--amount", "C6H12O6", "--mass", "250 mg"},
         "molar mass\t180.156 g/mol\namount\t1.38769 mmol\nentities\t8.35684e+20\n", "", 0},
    Case{"MassToWeighForASolution", {"--amount", "NaCl", "--molarity=0.1 M", "--volume", "25mL"},
         "molar mass\t58.4398 g/mol\namount\t2.5 mmol\nmass\t146.099 mg\nentities\t1.50554e+21\n", "", 0},
    Case{"HydrateWithUncertainty", {"--amount", "CuSO4･5H2O", "--moles", "2.5 mmol", "--uncertainty"},
         "molar mass\t249.677 ± 0.0056 g/mol\nmass\t624.192 ± 0.014 mg\nentities\t1.50554e+21\n"
         "anhydrous mass\t399.005 ± 0.013 mg\nanhydrous fraction\t63.9234 ± 0.0026 %\n", "", 0},
    Case{"Balance", {"--balance", "C3H8 + O2 = CO2 + H2O"}, "C3H8 + 5 O2 = 3 CO2 + 4 H2O\n", "", 0},
    Case{"BalanceRedox", {"--balance", "MnO4^- + Fe^2+ + H^+ → Mn^2+ + Fe^3+ + H2O"},
         "MnO4^- + 5 Fe^2+ + 8 H^+ → Mn^2+ + 5 Fe^3+ + 4 H2O\n", "", 0},
    Case{"VolumeWithoutDensity", {"--amount", "NaCl", "--volume", "25 mL"}, "",
         "chemical --amount: A volume gives an amount only with a density or a molarity\n", 1},
    Case{"UnknownUnit", {"--amount", "NaCl", "--mass", "3 oz"}, "",
         "chemical --amount: \"oz\" is no unit of mass, amount, volume, molarity or density\n", 1},
    Case{"ZeroAmount", {"--amount", "NaCl", "--moles", "0 mol"}, "",
         "chemical --amount: --moles must be above 0, and is \"0 mol\"\n", 1},
    Case{"FormulaReadInPart", {"--amount", "NaCl?", "--mass", "1 g"}, "",
         "chemical --amount: \"NaCl?\" is not read in full: \"?\" at 5 is no element\n", 1},
    Case{"Unbalanceable", {"--balance", "NaCl = Na + Cl2 + O2"}, "",
         "chemical --balance: O appears only among the products, so the equation cannot be balanced\n", 1},
    // OpenStax Chemistry: Atoms First, Example 6.15: 5.00 L of 0.100 M KOH
    // need 0.314 L of 1.59 M.
    Case{"Dilution", {"--dilute", "--c1", "1.59 M", "--v2=5.00 L", "--c2", "0.100 M"},
         "V1\t314.465 mL\nsolvent\t4.68553 L\n", "", 0},
    Case{"DilutionOfTwoKinds", {"--dilute", "--c1", "1 M", "--v1", "1 mL", "--c2", "5 g/L"}, "",
         "chemical --dilute: C1 and C2 must both be molar or both by mass, and are \"1 M\" and \"5 g/L\"\n", 1},
    Case{"DilutionWithAFormula", {"--dilute", "NaCl"}, "",
         "chemical --dilute: takes no formula, only --c1, --v1, --c2 and --v2: 'NaCl'\n", 2},
    Case{"NoFormula", {"--amount", "--mass", "1 g"}, "", "chemical --amount: needs a formula, such as C6H12O6\n", 2},
    Case{"MissingValue", {"--amount", "NaCl", "--mass"}, "",
         "chemical --amount: --mass needs MASS: the mass weighed, as '250 mg'\n", 2},
    Case{"BlankValue", {"--dilute", "--c1", " ", "--v1", "1 mL", "--c2", "1 M"}, "",
         "chemical --dilute: --c1 needs a concentration with its unit\n", 2},
    Case{"OptionsBeforeTheFormulaAndAfter", {"--amount", "--moles", "2 mol", "H2", "--format", "tsv"},
         "molar mass\t2.016 g/mol\nmass\t4.032 g\nentities\t1.20443e+24\n", "", 0},
    Case{"TwoDashesEndTheOptions", {"--amount", "--mass", "1 g", "--", "--mass"}, "",
         "chemical --amount: \"--mass\" is not read in full: \"--mas\" at 1 is no element\n", 1},
    Case{"UnknownFormat", {"--balance", "H2 + O2 = H2O", "--format", "xml"}, "",
         "chemical --balance: --format is tsv, csv or json, not 'xml'\n", 2},
    Case{"UnknownOption", {"--balance", "H2 + O2 = H2O", "--mass", "1 g"}, "",
         "chemical --balance: unknown option '--mass'; see chemical --help\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Each command's answer in CSV and JSON Lines, read back by readers of
// their own: the figures in base units with every digit, named.
TEST_F(BenchCommandTest, AnswersReadBackInEachFormat) {
  struct FormatCase {
    const char* name;
    QStringList args;
    QStringList header;                // CSV's
    std::vector<QStringList> records;  // CSV's fields, the numbers' first digits only
  };
  const FormatCase cases[] = {
      {"Amount", {"--amount", "C6H12O6", "--mass", "250 mg", "--uncertainty"},
       {"quantity", "value", "unit", "uncertainty"},
       {{"molar mass", "180.156", "g/mol", "0.0038"}, {"amount", "0.0013876", "mol", "0.000000029"},
        {"entities", "8356841", "", "176742"}}},
      {"Hydrate", {"--amount", "CuSO4･5H2O", "--moles", "2.5 mmol"}, {"quantity", "value", "unit"},
       {{"molar mass", "249.67", "g/mol"}, {"mass", "0.62419", "g"}, {"entities", "150553", ""},
        {"anhydrous mass", "0.39900", "g"}, {"anhydrous fraction", "63.923", "%"}}},
      {"Balance", {"--balance", "C3H8 + O2 = CO2 + H2O"}, {"equation"}, {{"C3H8 + 5 O2 = 3 CO2 + 4 H2O"}}},
      {"Dilute", {"--dilute", "--c1", "1.59 M", "--v2=5.00 L", "--c2", "0.100 M"}, {"quantity", "value", "unit"},
       {{"V1", "0.31446", "L"}, {"solvent", "4.68553", "L"}}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList args = c.args;
    if (args[0] != QLatin1String("--dilute")) args.insert(1, QStringLiteral("--table=") + fixtures::kShipped);
    const auto run = [&](const char* format) {
      const fixtures::ChemicalRun r = fixtures::RunChemical(
          home_->path(), args + QStringList{QStringLiteral("--format"), QString::fromLatin1(format)}, {},
          QStringLiteral("de_DE.UTF-8"), Locales());
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      return r.out;
    };
    const std::vector<QStringList> csv = fixtures::ReadCsv(run("csv"));
    const std::vector<QJsonObject> json = fixtures::ReadJsonLines(run("json"));
    ASSERT_EQ(csv.size(), c.records.size() + 1);
    ASSERT_EQ(json.size(), c.records.size());
    EXPECT_EQ(csv[0], c.header);
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      const QStringList& want = c.records[i];
      ASSERT_EQ(csv[i + 1].size(), want.size()) << csv[i + 1].join(u'|').toStdString();
      for (qsizetype f = 0; f < want.size(); ++f) {
        const QString name = c.header[f];
        const QString got = csv[i + 1][f];
        EXPECT_EQ(got.left(want[f].size()), want[f]) << name.toStdString();
        // JSON holds the same figure, a number where CSV's is one.
        const QJsonValue value = json[i].value(name);
        bool number = false;
        const double figure = got.toDouble(&number);
        if (number) EXPECT_EQ(value.toDouble(), figure) << name.toStdString();
        else EXPECT_EQ(value.toString(), got) << name.toStdString();
      }
      EXPECT_EQ(json[i].size(), want.size());
    }
  }
}

}  // namespace
}  // namespace pelorin
