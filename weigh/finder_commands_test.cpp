// chemical --find-formula and --fit-analysis as a script runs them: the real
// executable, with no display and no bus, in a home of its own.
#include "elements/testing/ordinary_atoms.h"
#include "platform/data/jet4_writer.h"
#include "server/testing/chemical_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct CommandCase {
  const char* name;
  QStringList args;  // "TABLE" stands for the test's element table
  QByteArray input;
  const char* locale;
  const char* out;
  const char* err;
  int exitCode;
};

class FinderCommands : public ::testing::TestWithParam<CommandCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    for (const char* folder : {"config", "data", "runtime"}) ASSERT_TRUE(QDir(home_.path()).mkdir(QLatin1String(folder)));
    table_ = home_.filePath(QStringLiteral("ordinary.mdb"));
    jet4::WriteDatabase(table_, {fixtures::OrdinaryAtoms()});
  }

  QTemporaryDir home_;
  QString table_;
};

TEST_P(FinderCommands, WriteTheirLinesAndTellWhatIsWrong) {
  const CommandCase& c = GetParam();
  QStringList args = c.args;
  for (QString& arg : args)
    if (arg == u"TABLE") arg = table_;
  QProcess chemical;
  QProcessEnvironment env;
  env.insert(QStringLiteral("HOME"), home_.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
  env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
  chemical.setProcessEnvironment(env);
  chemical.start(fixtures::kChemical, args);
  ASSERT_TRUE(chemical.waitForStarted(30000)) << "chemical did not start";
  chemical.write(c.input);
  chemical.closeWriteChannel();
  ASSERT_TRUE(chemical.waitForFinished(60000)) << "chemical did not end within 60 s";
  const std::string out = QString::fromUtf8(chemical.readAllStandardOutput()).toStdString();
  const std::string err = QString::fromUtf8(chemical.readAllStandardError()).toStdString();
  // A search stopped at its bounds: the candidates so far, and the reason.
  if (c.out) EXPECT_EQ(out, c.out);
  else EXPECT_EQ(out.substr(0, 5), "9000\t");
  if (c.err) EXPECT_EQ(err, c.err);
  else EXPECT_NE(err.find("line 1: The search stopped"), std::string::npos) << err;
  EXPECT_EQ(chemical.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(chemical.exitCode(), c.exitCode);
}

const QString kFind = QStringLiteral("--find-formula");
const QString kFit = QStringLiteral("--fit-analysis");

INSTANTIATE_TEST_SUITE_P(
    Runs, FinderCommands,
    ::testing::Values(
        CommandCase{"CaffeineInAGermanLocale", {kFind, "--top", "2", "195.0877"}, {}, "de_DE.UTF-8",
                    "195.0877\t1\tC8H10N4O2\t195.087652\t-0.25\t6\t0.9952\n"
                    "195.0877\t2\tC8H18OS2\t195.087184\t-2.65\t0\t0.5714\n",
                    "", 0},
        CommandCase{"LinesWithPeaksAndTheJournalsLine", {kFind, "--top", "1", "--calcd", "--adduct", "[M-H]-"},
                    "259.0224\t259.0224:100\t260.0258:6.8\n\n-3\n", "C.UTF-8",
                    "259.0224\t1\tC6H13O9P\t259.022443\t0.16\t1\t0.9894\tHRMS m/z: [M-H]- calcd for C6H12O9P 259.0224; "
                    "found 259.0224.\n",
                    "chemical --find-formula: line 3: The m/z -3 is no mass to search: give one above 0\n", 1},
        // Any ion of the notation: two molecules share the sodium.
        CommandCase{"AnIonOfTwoMolecules", {kFind, "--top", "1", "--calcd", "--adduct", "[2M+Na]+", "411.1500"}, {},
                    "C.UTF-8",
                    "411.1500\t1\tC8H10N4O2\t411.149972\t-0.07\t6\t0.9996\tHRMS m/z: [2M+Na]+ calcd for "
                    "C16H20N8NaO4 411.1500; found 411.1500.\n",
                    "", 0},
        CommandCase{"NoCandidate", {kFind, "--elements", "C0-1 H0-4", "15.5"}, {}, "C.UTF-8", "15.5\t0\t\n", "", 0},
        CommandCase{"StoppedAtItsBound", {kFind, "--no-rules", "--elements", "C0-999 H0-999 N0-99 O0-99", "--top", "1",
                                          "--ppm", "500", "9000"},
                    {}, "C.UTF-8", nullptr, nullptr, 1},
        CommandCase{"NoWindow", {kFind, "--ppm", "0", "195"}, {}, "C.UTF-8", "",
                    "chemical --find-formula: --ppm is a window above 0, not '0'\n", 2},
        CommandCase{"UnknownIon", {kFind, "--adduct", "[M+Li]", "195"}, {}, "C.UTF-8", "",
                    "chemical --find-formula: The adduct '[M+Li]' has no charge: a sign follows ']', as in [M+H]+ "
                    "or [M-2H]2-; an adduct is written [nM ± formula ± …]z±, as [M+H]+, [2M+Na]+ or [M-H2O+H]+\n",
                    2},
        CommandCase{"UnknownOption", {kFind, "--fast", "195"}, {}, "C.UTF-8", "",
                    "chemical --find-formula: unknown option '--fast'; see chemical --help\n", 2},
        CommandCase{"HalfHydrate", {kFit, "C 69.49 H 6.21 N 8.09", "--formula", "C20H20N2O3", "--solvents", "H2O",
                                    "--top", "2", "--table", "TABLE"},
                    {}, "de_DE.UTF-8",
                    "C20H20N2O3･0.5H2O\t0.08\t0.0105\tyes\tC\t69.55\t-0.06\tH\t6.13\t0.08\tN\t8.11\t-0.02\t"
                    "Anal. Calcd for C20H20N2O3･0.5H2O: C, 69.55; H, 6.13; N, 8.11. Found: C, 69.49; H, 6.21; N, 8.09.\n"
                    "C20H20N2O3･0.75H2O\t0.84\t0.7071\tno\tC\t68.65\t0.84\tH\t6.19\t0.02\tN\t8.01\t0.08\t"
                    "Anal. Calcd for C20H20N2O3･0.75H2O: C, 68.65; H, 6.19; N, 8.01. Found: C, 69.49; H, 6.21; N, 8.09.\n",
                    "", 0},
        CommandCase{"WithoutAFormula", {kFit, "C 71.41 H 5.99 N 8.33", "--elements", "C10-25 H10-30 N0-4 O0-5",
                                        "--top", "1", "--table", "TABLE"},
                    {}, "C.UTF-8",
                    "C20H20N2O3\t0.00\t0.0000\tyes\tC\t71.41\t0.00\tH\t5.99\t0.00\tN\t8.33\t0.00\t"
                    "Anal. Calcd for C20H20N2O3: C, 71.41; H, 5.99; N, 8.33. Found: C, 71.41; H, 5.99; N, 8.33.\n",
                    "", 0},
        CommandCase{"PastAHundred", {kFit, "C 69.49 H 36.21", "--formula", "C6H6", "--table", "TABLE"}, {}, "C.UTF-8", "",
                    "chemical --fit-analysis: The percentages add up to 105.70, past 100\n", 1},
        CommandCase{"UnknownSolvent", {kFit, "C 60", "--formula", "C6H6", "--solvents", "Xq2", "--table", "TABLE"}, {},
                    "C.UTF-8", "",
                    "chemical --fit-analysis: The solvent 'Xq2' holds 'Xq2', which the element table cannot read; give "
                    "a formula or one of water CH2Cl2 CHCl3 EtOAc MeOH Et2O hexane DMF DMSO toluene\n",
                    1},
        CommandCase{"NoPercentages", {kFit, "--formula", "C6H6"}, {}, "C.UTF-8", "",
                    "chemical --fit-analysis: give the found percentages as one argument, as 'C 69.49 H 6.21 N 8.09'\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
