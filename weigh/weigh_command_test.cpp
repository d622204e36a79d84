// chemical --weigh as a script runs it: its arguments, its input, its
// figures and its errors.
#include "weigh/testing/weigh_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace pelorin {
namespace {

using fixtures::kChemical;
using fixtures::kShipped;

class WeighCommandTest : public fixtures::WeighFixture {};

TEST_F(WeighCommandTest, WeighsItsArguments) {
  const Run run = Weigh({QStringLiteral("--table"), round_, QStringLiteral("H2O"), QStringLiteral("[H2O]2"),
                         QStringLiteral("-2H"), QStringLiteral("")});
  EXPECT_EQ(run.out, QStringLiteral("H2O\t18\n[H2O]2\t36\n-2H\t1\n\t0\n")) << run.err.toStdString();
  EXPECT_EQ(run.err.toStdString(), "chemical --weigh: line 3: position 1: skipped '-2'\n");
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(WeighCommandTest, UsesTheRememberedTableWithoutAsking) {
  Remember(round_);
  const Run run = Weigh({QStringLiteral("CuSO4･5H2O")});
  EXPECT_EQ(run.out, QStringLiteral("CuSO4･5H2O\t249.606\n")) << run.err.toStdString();
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(WeighCommandTest, StreamsStandardInputAndGoesOnPastABadLine) {
  const QByteArray input = "H2O\n"
                           "H" + QByteArray(400, '9') + "\n"
                           "CuSO4・5H2O\r\n"
                           "\n"
                           "H2";  // no line feed at the end
  const Run run = Weigh({QStringLiteral("--table=") + round_}, input);
  EXPECT_EQ(run.out, QStringLiteral("H2O\t18\nH") + QString(400, u'9') +
                         QStringLiteral("\t\nCuSO4・5H2O\t177.606\n\t0\nH2\t2\n"));
  EXPECT_EQ(run.err, QStringLiteral("chemical --weigh: line 2: Overflow: the number at the head of the text is "
                                    "beyond the range of a double\n"
                                    "chemical --weigh: line 3: position 6: skipped '・5'; position 6: ・ is U+30FB, "
                                    "no separator; with the halfwidth middle dot U+FF65 it is CuSO4･5H2O (249.606)\n"));
  EXPECT_EQ(run.exitCode, 1);
}

// Input read in blocks: lines that run on past a block are read whole.
TEST_F(WeighCommandTest, EachLineIsReadWhole) {
  QByteArray input;
  QByteArray expected;
  for (int i = 0; i < 12000; ++i) {
    const QByteArray formula = i % 1000 == 7 ? QByteArray("H2O") : QByteArray("CuSO4･5H2O");
    input += formula + "\n";
    expected += formula + (i % 1000 == 7 ? "\t18\n" : "\t249.606\n");
  }
  const Run run = Weigh({QStringLiteral("--table"), round_}, input);
  EXPECT_EQ(run.out, QString::fromUtf8(expected));
  EXPECT_EQ(run.err, QString());
  EXPECT_EQ(run.exitCode, 0);
}

// Each line is read as QString::fromUtf8 reads it, whichever way its bytes
// are decoded: ASCII past eight bytes, "･" within and at the end, a "･" cut
// short, a byte-order mark within a line and in front of a later one, a
// byte that is no UTF-8, "・", a NUL, and a character of two bytes.
TEST_F(WeighCommandTest, ReadsEachLineAsUtf8) {
  const QByteArray input(
      "H2OH2OH2OH2O\n"
      "H2O\xEF\xBD\xA5H2O\n"
      "H2O\xEF\xBD\xA5\n"
      "H2O\xEF\xBD\n"
      "H2O\xEF\xBB\xBFH\n"
      "\xEF\xBB\xBFH2O\n"
      "H2\xFFO\n"
      "OOOOOOOH\xEF\xBD\xA5" "5H2O\n"
      "H\0O\n"
      "\xC3\xA9H2\n",
      81);
  const Run run = Weigh({QStringLiteral("--table"), round_}, input);
  EXPECT_EQ(run.out.toStdString(),
            QString::fromUtf8("H2OH2OH2OH2O\t72\n"
                              "H2O･H2O\t36\n"
                              "H2O･\t18\n"
                              "H2O\xEF\xBD\t18\n"
                              "H2O\xEF\xBB\xBFH\t19\n"
                              "\xEF\xBB\xBFH2O\t18\n"
                              "H2\xFFO\t18\n"
                              "OOOOOOOH･5H2O\t203\n")
                    .toStdString() +
                std::string("H\0O\t17\n", 7) + "\xC3\xA9H2\t2\n");
  EXPECT_EQ(run.err.toStdString(), QString::fromUtf8("chemical --weigh: line 4: position 4: skipped '\uFFFD\uFFFD'\n"
                                                     "chemical --weigh: line 5: position 4: skipped '\uFEFF'\n"
                                                     "chemical --weigh: line 7: position 3: skipped '\uFFFD'\n"
                                                     "chemical --weigh: line 9: position 2: skipped '\n"
                                                     "chemical --weigh: line 10: position 1: skipped 'é'\n")
                                       .toStdString());
  EXPECT_EQ(run.exitCode, 0);
}

// A line read otherwise than other tools mean it keeps its weight and is
// told on stderr, or fails with --strict; a byte-order mark in front of the
// first line is no part of it.
TEST_F(WeighCommandTest, TellsWhatWasReadOtherwiseAndFailsItWhenStrict) {
  const QByteArray input = "\xEF\xBB\xBF" "CuSO4.5H2O\nH2O\nXx2\n";
  const QString told = QStringLiteral(
      "chemical --weigh: line 1: position 6: '.' in 4.5 read as a decimal point; a hydrate is CuSO4･5H2O "
      "(249.606)\n"
      "chemical --weigh: line 3: position 1: skipped 'Xx2'; position 1: the element table has no element Xx\n");
  struct Case {
    const char* name;
    QStringList options;
    QString out;
    int exitCode;
  };
  const Case cases[] = {
      {"Told", {}, QStringLiteral("CuSO4.5H2O\t185.606\nH2O\t18\nXx2\t0\n"), 0},
      {"Strict", {QStringLiteral("--strict")}, QStringLiteral("CuSO4.5H2O\t\nH2O\t18\nXx2\t\n"), 1},
      {"StrictWithColumns", {QStringLiteral("--strict"), QStringLiteral("--counted")},
       QStringLiteral("CuSO4.5H2O\t\nH2O\t18\tH2O\nXx2\t\n"), 1},
  };
  for (const Case& c : cases) {
    const Run run = Weigh(QStringList{QStringLiteral("--table"), round_} + c.options, input);
    EXPECT_EQ(run.out.toStdString(), c.out.toStdString()) << c.name;
    EXPECT_EQ(run.err.toStdString(), told.toStdString()) << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
  }
}

TEST_F(WeighCommandTest, AddsTheCountedFormulaOnRequest) {
  const Run run = Weigh({QStringLiteral("--table"), round_, QStringLiteral("--counted"), QStringLiteral("--composition"),
                         QStringLiteral("CH3COOH"), QStringLiteral("[Co(NH3)6]Cl3"), QStringLiteral("")});
  EXPECT_EQ(run.out.toStdString(), QStringLiteral("CH3COOH\t60.022\tC2H4O2\tC\t2\t40.02199193629\tH\t4\t6.66422311819"
                                                   "\tO\t2\t53.31378494552\n"
                                                   "[Co(NH3)6]Cl3\t267.325194\tCl3CoH18N6\tCo\t1\t22.0455068668163"
                                                   "\tN\t6\t31.4381142841329\tH\t18\t6.73337208912677\tCl\t3"
                                                   "\t39.783006759924\n"
                                                   "\t0\t\n").toStdString());
  EXPECT_EQ(run.err, QString());
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(WeighCommandTest, AddsTheCompositionOnRequest) {
  const Run run = Weigh({QStringLiteral("--table"), round_, QStringLiteral("--composition"), QStringLiteral("H2O"),
                         QStringLiteral("xyz")});
  EXPECT_EQ(run.out, QStringLiteral("H2O\t18\tH\t2\t11.1111111111111\tO\t1\t88.8888888888889\nxyz\t0\n"));
  EXPECT_EQ(run.exitCode, 0);
}

// The masses of the isotope table do not depend on the element table's
// weights: the round table gives the same exact masses as chemical.mdb.
TEST_F(WeighCommandTest, GivesExactMassesIonsAndPatternsOnRequest) {
  struct Case {
    const char* name;
    QStringList args;
    QString out;
  };
  const Case cases[] = {
      {"Monoisotopic",
       {QStringLiteral("--mass"), QStringLiteral("monoisotopic"), QStringLiteral("H2O"), QStringLiteral("C6H12O6")},
       QStringLiteral("H2O\t18.010564683056\nC6H12O6\t180.063388098336\n")},
      {"Nominal", {QStringLiteral("--mass"), QStringLiteral("nominal"), QStringLiteral("CuSO4･5H2O")},
       QStringLiteral("CuSO4･5H2O\t249\n")},
      {"Average", {QStringLiteral("--mass"), QStringLiteral("average"), QStringLiteral("H2O")},
       QStringLiteral("H2O\t18\n")},
      {"MonoisotopicIon",
       {QStringLiteral("--mass"), QStringLiteral("monoisotopic"), QStringLiteral("--adduct"), QStringLiteral("[M+H]+"),
        QStringLiteral("C6H12O6")},
       QStringLiteral("C6H12O6\t181.070664550325\n")},
      // 18 + 22.98976928 less an electron: the adduct weighed by the same table.
      {"AverageIon", {QStringLiteral("--adduct"), QStringLiteral("[M+Na]+"), QStringLiteral("H2O")},
       QStringLiteral("H2O\t40.9892207000909\n")},
      {"NominalDoublyCharged",
       {QStringLiteral("--adduct"), QStringLiteral("[M+2H]2+"), QStringLiteral("--mass"), QStringLiteral("nominal"),
        QStringLiteral("C6H12O6")},
       QStringLiteral("C6H12O6\t91\n")},
      {"Pattern", {QStringLiteral("--pattern"), QStringLiteral("--mass"), QStringLiteral("monoisotopic"),
                   QStringLiteral("H2O"), QStringLiteral("CCl4")},
       QStringLiteral("H2O\t18.010564683056\t18.010565:100\t20.01481:0.21\n"
                      "CCl4\t151.875410776\t151.875411:78.14\t152.878766:0.85\t153.872461:100\t154.875815:1.08"
                      "\t155.869511:47.99\t156.872865:0.52\t157.86656:10.24\t158.869915:0.11\t159.86361:0.82\n")},
      {"PatternCutOff", {QStringLiteral("--pattern"), QStringLiteral("--cutoff"), QStringLiteral("10"),
                         QStringLiteral("--mass"), QStringLiteral("monoisotopic"), QStringLiteral("CCl4")},
       QStringLiteral("CCl4\t151.875410776\t151.875411:78.14\t153.872461:100\t155.869511:47.99\t157.86656:10.24\n")},
      // 17O and 2H of M+1 apart; at R = 1,000 in one centroid again, as the
      // pattern by nominal mass has it, an ion's at m/z.
      {"Fine", {QStringLiteral("--fine"), QStringLiteral("--cutoff"), QStringLiteral("0.02"), QStringLiteral("H2O")},
       QStringLiteral("H2O\t18\t18.010565:100\t19.014782:0.04\t19.016841:0.02\t20.01481:0.21\n")},
      {"Centroids",
       {QStringLiteral("--resolution"), QStringLiteral("1000"), QStringLiteral("--cutoff"), QStringLiteral("0.02"),
        QStringLiteral("--adduct"), QStringLiteral("[M+H]+"), QStringLiteral("H2O")},
       QStringLiteral("H2O\t18.9994514200909\t19.017841:100\t20.023037:0.07\t21.022087:0.21\n")},
      // Labels at their nuclides' masses, the rest at the table's round weights.
      {"MolarLabelled", {QStringLiteral("--mass"), QStringLiteral("molar"), QStringLiteral("[13C]6H12O6")},
       QStringLiteral("[13C]6H12O6\t186.02012901204\n")},
      // The ion's mass, two electrons more than its atoms; its pattern in m/z.
      {"ChargedFormula",
       {QStringLiteral("--mass"), QStringLiteral("monoisotopic"), QStringLiteral("--pattern"), QStringLiteral("--cutoff"),
        QStringLiteral("10"), QStringLiteral("SO4^2-")},
       QStringLiteral("SO4^2-\t95.9528268103981\t47.976413:100\n")},
      // A label in square brackets, read as written, and a raised one on a
      // line with none: 13.00335483534 + 2 x 15.99491461926 of isotopes.csv.
      {"Labels", {QStringLiteral("--mass"), QStringLiteral("monoisotopic"), QStringLiteral("[13C]O2"),
                  QStringLiteral("\u00B9\u00B3CO2")},
       QStringLiteral("[13C]O2\t44.99318407386\n\u00B9\u00B3CO2\t44.99318407386\n")},
      {"MostAbundant", {QStringLiteral("--mass"), QStringLiteral("most-abundant"), QStringLiteral("C100")},
       QStringLiteral("C100\t1201.00335483534\n")},
  };
  for (const Case& c : cases) {
    const Run run = Weigh(QStringList{QStringLiteral("--table"), round_} + c.args);
    EXPECT_EQ(run.out.toStdString(), c.out.toStdString()) << c.name << ": " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << c.name;
  }
}

TEST_F(WeighCommandTest, SaysWhyAnExactMassOrPatternIsMissing) {
  const QString own = home_.filePath(QStringLiteral("own.mdb"));
  jet4::Table atoms = fixtures::OrdinaryAtoms();
  atoms.rows.push_back({100, QStringLiteral("Me"), 15.035});
  jet4::WriteDatabase(own, {atoms});
  const Run run = Weigh({QStringLiteral("--table"), own, QStringLiteral("--mass"), QStringLiteral("monoisotopic"),
                         QStringLiteral("--pattern"), QStringLiteral("MeOH"), QStringLiteral("H1.5"),
                         QStringLiteral("H2")});
  EXPECT_EQ(run.out.toStdString(), "MeOH\t\nH1.5\t1.511737547847\nH2\t2.015650063796\t2.01565:100\n");
  EXPECT_EQ(run.err.toStdString(),
            "chemical --weigh: line 1: The isotope table holds no Me, which the element table does: the exact "
            "masses and the pattern are unknown\n"
            "chemical --weigh: line 2: A decimal amount (1.5 H) has no isotope pattern: isotopologues come in "
            "whole atoms\n");
  EXPECT_EQ(run.exitCode, 1);

  // The average mass of an ion weighs the adduct by the same table, which
  // holds no potassium.
  const Run ion = Weigh({QStringLiteral("--table"), own, QStringLiteral("--adduct"), QStringLiteral("[M+K]+"),
                         QStringLiteral("H2O")});
  EXPECT_EQ(ion.out.toStdString(), "H2O\t\n");
  EXPECT_EQ(ion.err.toStdString(), "chemical --weigh: line 1: The element table holds no K, which [M+K]+ needs\n");
  EXPECT_EQ(ion.exitCode, 1);

  // A charged formula is an ion already; a label names a nuclide of the table.
  const Run charged = Weigh({QStringLiteral("--table"), own, QStringLiteral("--mass"), QStringLiteral("monoisotopic"),
                             QStringLiteral("--adduct"), QStringLiteral("[M+H]+"), QStringLiteral("NH4+"),
                             QStringLiteral("[99C]")});
  EXPECT_EQ(charged.out.toStdString(), "NH4+\t\n[99C]\t\n");
  EXPECT_EQ(charged.err.toStdString(),
            "chemical --weigh: line 1: The formula is an ion already (charge ⁺): the adduct [M+H]+ makes an ion of "
            "a neutral formula\n"
            "chemical --weigh: line 2: The isotope table holds no C of mass number 99, which the label [99C] names\n");
  EXPECT_EQ(charged.exitCode, 1);
  // A table of other weights: the exact figures are the isotope table's,
  // and stderr says so; the average mass follows the table, with nothing said.
  jet4::Table heavy = fixtures::OrdinaryAtoms();
  for (auto& row : heavy.rows)
    if (std::get<QString>(row[1]) == QLatin1String("H")) row[2] = 2.016;
  const QString heavyPath = home_.filePath(QStringLiteral("heavy.mdb"));
  jet4::WriteDatabase(heavyPath, {heavy});
  const Run exact = Weigh({QStringLiteral("--table"), heavyPath, QStringLiteral("--mass"), QStringLiteral("monoisotopic"),
                           QStringLiteral("H2O"), QStringLiteral("NaCl")});
  EXPECT_EQ(exact.out.toStdString(), "H2O\t18.010564683056\nNaCl\t57.95862197595\n");
  EXPECT_EQ(exact.err.toStdString(),
            "chemical --weigh: line 1: the element table gives H the weight 2.016, not the shipped 1.008: the exact "
            "figures take the isotope table's masses, not the element table's\n");
  EXPECT_EQ(exact.exitCode, 0);
  const Run average = Weigh({QStringLiteral("--table"), heavyPath, QStringLiteral("H2O")});
  EXPECT_EQ(average.err.toStdString(), "");

  // An ion the formula cannot form has no m/z, of any mass.
  const Run none = Weigh({QStringLiteral("--table"), own, QStringLiteral("--adduct"), QStringLiteral("[M-H]-"),
                          QStringLiteral("NaCl"), QStringLiteral("H"), QStringLiteral("")});
  EXPECT_EQ(none.out.toStdString(), "NaCl\t\nH\t\n\t\n");
  EXPECT_EQ(none.err.toStdString(),
            "chemical --weigh: line 1: [M-H]- takes away 1 H, and the formula holds none\n"
            "chemical --weigh: line 2: [M-H]- leaves no atoms of the formula to carry the charge\n"
            "chemical --weigh: line 3: [M-H]- is no ion of the formula: it holds no atoms\n");
  EXPECT_EQ(none.exitCode, 1);
}

// Water's standard uncertainty by hand: sqrt((2 × 0.00027/√12)² +
// (0.00074/√12)²) from the intervals of H and O.
TEST_F(WeighCommandTest, AddsTheUncertaintyAsTheThirdColumnWhereItIsKnown) {
  const Run run = Weigh({QStringLiteral("--table"), kShipped, QStringLiteral("--composition"),
                         QStringLiteral("--uncertainty"), QStringLiteral("H2O"), QStringLiteral("NaTcO4")});
  const QStringList lines = run.out.split(u'\n');
  ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
  const QStringList water = lines[0].split(u'\t');
  ASSERT_EQ(water.size(), 9) << lines[0].toStdString();
  EXPECT_EQ(water.mid(0, 2), (QStringList{QStringLiteral("H2O"), QStringLiteral("18.015")}));
  EXPECT_NEAR(water[2].toDouble(), 2.6445e-4, 1e-8);
  EXPECT_EQ(water[3], QStringLiteral("H"));
  // Technetium has none: an empty column, the others in place, and why.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("NaTcO4\t183.98576928\t\tNa\t1\t"))) << lines[1].toStdString();
  EXPECT_EQ(run.err,
            QStringLiteral("chemical --weigh: line 2: the uncertainty is unknown: Tc has no standard atomic weight\n"));
  EXPECT_EQ(run.exitCode, 1);

  // A table of other weights than the shipped ones has none either.
  const Run round = Weigh({QStringLiteral("--table"), round_, QStringLiteral("--uncertainty"), QStringLiteral("H2O")});
  EXPECT_EQ(round.out, QStringLiteral("H2O\t18\t\n"));
  EXPECT_EQ(round.err, QStringLiteral("chemical --weigh: line 1: the uncertainty is unknown: the element table gives "
                                      "H the weight 1, not 1.008, the one its standard atomic weight's uncertainty "
                                      "is stated for\n"));
  EXPECT_EQ(round.exitCode, 1);
}

TEST_F(WeighCommandTest, AMissingTableIsAnError) {
  struct Case {
    const char* name;
    QString remembered;
    QStringList args;
    QString complaint;
  };
  const QString gone = home_.filePath(QStringLiteral("gone.mdb"));
  const Case cases[] = {
      {"RememberedFileGone", gone, {QStringLiteral("H2O")}, gone},
      {"NamedFileGone", round_, {QStringLiteral("--table"), gone, QStringLiteral("H2O")}, gone},
      {"NamedFolder", round_, {QStringLiteral("--table"), home_.path(), QStringLiteral("H2O")}, home_.path()},
  };
  for (const Case& c : cases) {
    Remember(c.remembered);
    const Run run = Weigh(c.args, "H2O\n");
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_EQ(run.out, QString()) << c.name;
    EXPECT_TRUE(run.err.contains(c.complaint)) << c.name << ": " << run.err.toStdString();
  }
}

TEST_F(WeighCommandTest, ADamagedTableOrAWrongOptionIsAnError) {
  const QString damaged = home_.filePath(QStringLiteral("damaged.mdb"));
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no Access file\n");
  file.close();
  struct Case {
    const char* name;
    QStringList args;
    QString complaint;
    int exitCode;  // 2 for a usage error
  };
  const Case cases[] = {
      {"Damaged", {QStringLiteral("--table"), damaged, QStringLiteral("H2O")}, damaged, 1},
      {"UnknownOption", {QStringLiteral("--tabel"), round_}, QStringLiteral("unknown option '--tabel'"), 2},
      {"TableWithoutFile", {QStringLiteral("--table")},
       QStringLiteral("chemical --weigh: --table needs FILE: the element table (default: the window's)\n"), 2},
      {"UnknownMass", {QStringLiteral("--mass"), QStringLiteral("exact"), QStringLiteral("H2O")},
       QStringLiteral("--mass is average, monoisotopic, nominal, most-abundant or molar, not 'exact'"), 2},
      {"UnknownAdduct", {QStringLiteral("--adduct"), QStringLiteral("[M+Li]"), QStringLiteral("H2O")},
       QStringLiteral("The adduct '[M+Li]' has no charge: a sign follows ']', as in [M+H]+ or [M-2H]2-"), 2},
      {"AdductWithoutIon", {QStringLiteral("--adduct")}, QStringLiteral("--adduct needs ION: "), 2},
      {"UnknownFormat", {QStringLiteral("--format=xml"), QStringLiteral("H2O")},
       QStringLiteral("--format is tsv, csv or json, not 'xml'"), 2},
      {"FlagWithValue", {QStringLiteral("H2O"), QStringLiteral("--counted=yes")},
       QStringLiteral("--counted takes no value"), 2},
      {"CutOffPastTheLargest", {QStringLiteral("--pattern"), QStringLiteral("--cutoff"), QStringLiteral("150"), QStringLiteral("H2O")},
       QStringLiteral("--cutoff 150 is no percentage of the largest peak, from 0 to 100"), 2},
      {"CutOffNotANumber", {QStringLiteral("--cutoff"), QStringLiteral("nan"), QStringLiteral("H2O")},
       QStringLiteral("--cutoff nan is no percentage"), 2},
      {"CutOffOfWords", {QStringLiteral("--cutoff"), QStringLiteral("tenth"), QStringLiteral("H2O")},
       QStringLiteral("--cutoff is a percentage of the largest peak, not 'tenth'"), 2},
      {"CutOffWithoutValue", {QStringLiteral("--cutoff")}, QStringLiteral("--cutoff needs PERCENT: "), 2},
      {"ResolutionOfNoWidth", {QStringLiteral("--resolution"), QStringLiteral("0"), QStringLiteral("H2O")},
       QStringLiteral("--resolution 0 is no resolving power above 0"), 2},
      {"ResolutionNotANumber", {QStringLiteral("--resolution"), QStringLiteral("high"), QStringLiteral("H2O")},
       QStringLiteral("--resolution is a resolving power, m over the peak width at half height, not 'high'"), 2},
      {"ResolutionWithoutValue", {QStringLiteral("--resolution")}, QStringLiteral("--resolution needs R: "), 2},
  };
  for (const Case& c : cases) {
    const Run run = Weigh(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.out, QString()) << c.name;
    EXPECT_TRUE(run.err.contains(c.complaint)) << c.name << ": " << run.err.toStdString();
  }
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
