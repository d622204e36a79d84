// chemical --weigh's output formats read back by readers of their own, its
// numbers in a locale of decimal commas, its options wherever they stand,
// and the lines it refuses.
#include "weigh/testing/german_locale.h"
#include "weigh/testing/record_readers.h"
#include "weigh/testing/weigh_fixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pelorin {
namespace {

using fixtures::kShipped;

using fixtures::ReadCsv;
using fixtures::ReadJsonLines;

class WeighFormatsTest : public fixtures::WeighFixture {
 protected:
  // The weigher is run under a locale of decimal commas as a German user runs it.
  static void SetUpTestSuite() {
    locales_ = std::make_unique<QTemporaryDir>();
    fixtures::MakeGermanLocale(locales_->path());
  }
  static void TearDownTestSuite() { locales_.reset(); }

  Run German(const QStringList& args, const QByteArray& input = {}) {
    return Weigh(args, input, QStringLiteral("de_DE.UTF-8"), locales_->path());
  }

  static inline std::unique_ptr<QTemporaryDir> locales_;
};

// One set of lines in each format: water, a formula with a tab, one with a
// comma and a quote, technetium (no uncertainty), and one that cannot be
// weighed. Each format read back gives the same figures.
TEST_F(WeighFormatsTest, EachFormatReadsBack) {
  const QByteArray input = "H2O\nNa\tCl\nNa,\"Cl\"\nNaTcO4\nH" + QByteArray(400, '9') + "\n";
  const QStringList asked = {QStringLiteral("--table"), kShipped, QStringLiteral("--uncertainty"),
                             QStringLiteral("--counted"), QStringLiteral("--composition")};
  const QString water = QStringLiteral("0.000264449112937408");

  const Run tsv = Weigh(asked, input);
  const QStringList lines = tsv.out.split(u'\n');
  ASSERT_EQ(lines.size(), 6) << tsv.out.toStdString();
  EXPECT_EQ(lines[0].split(u'\t').mid(0, 4),
            (QStringList{QStringLiteral("H2O"), QStringLiteral("18.015"), water, QStringLiteral("H2O")}));
  EXPECT_EQ(lines[1], QStringLiteral("Na\\tCl\t"));  // refused, its place kept
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Na,\"Cl\"\t58.43976928\t"))) << lines[2].toStdString();
  EXPECT_TRUE(tsv.err.contains(QStringLiteral("chemical --weigh: line 2: the formula holds a tab or a line break, "
                                              "which TSV cannot hold in a column; --format csv or json quotes it\n")))
      << tsv.err.toStdString();
  EXPECT_EQ(tsv.exitCode, 1);

  const Run csv = Weigh(asked + QStringList{QStringLiteral("--format"), QStringLiteral("csv")}, input);
  const std::vector<QStringList> records = ReadCsv(csv.out);
  ASSERT_EQ(records.size(), 6u) << csv.out.toStdString();
  EXPECT_EQ(records[0], QStringList({QStringLiteral("formula"), QStringLiteral("weight"), QStringLiteral("uncertainty"),
                                     QStringLiteral("counted"), QStringLiteral("composition")}));
  EXPECT_EQ(records[1], QStringList({QStringLiteral("H2O"), QStringLiteral("18.015"), water, QStringLiteral("H2O"),
                                     QStringLiteral("H:2:11.1906744379684 O:1:88.8093255620316")}));
  EXPECT_EQ(records[2].mid(0, 2), (QStringList{QStringLiteral("Na\tCl"), QStringLiteral("58.43976928")}));
  EXPECT_EQ(records[3].mid(0, 2), (QStringList{QStringLiteral("Na,\"Cl\""), QStringLiteral("58.43976928")}));
  EXPECT_EQ(records[4].mid(0, 4), (QStringList{QStringLiteral("NaTcO4"), QStringLiteral("183.98576928"), QString(),
                                               QStringLiteral("NaO4Tc")}));
  EXPECT_EQ(records[5], QStringList({QStringLiteral("H") + QString(400, u'9'), QString(), QString(), QString(), QString()}));
  EXPECT_EQ(csv.exitCode, 1);

  const Run json = Weigh(asked + QStringList{QStringLiteral("--format=json")}, input);
  const std::vector<QJsonObject> objects = ReadJsonLines(json.out);
  ASSERT_EQ(objects.size(), 5u) << json.out.toStdString();
  EXPECT_EQ(objects[0].value(u"weight").toDouble(), 18.015);
  EXPECT_EQ(objects[0].value(u"uncertainty").toDouble(), water.toDouble());
  EXPECT_EQ(objects[0].value(u"counted").toString(), QStringLiteral("H2O"));
  const QJsonArray composition = objects[0].value(u"composition").toArray();
  ASSERT_EQ(composition.size(), 2);
  EXPECT_EQ(composition[0].toObject().value(u"symbol").toString(), QStringLiteral("H"));
  EXPECT_EQ(composition[0].toObject().value(u"count").toDouble(), 2);
  EXPECT_EQ(composition[1].toObject().value(u"percent").toDouble(), 88.8093255620316);
  EXPECT_EQ(objects[1].value(u"formula").toString(), QStringLiteral("Na\tCl"));
  EXPECT_EQ(objects[2].value(u"formula").toString(), QStringLiteral("Na,\"Cl\""));
  EXPECT_TRUE(objects[3].value(u"uncertainty").isNull());
  EXPECT_EQ(objects[3].value(u"remarks").toArray(),
            QJsonArray({QStringLiteral("the uncertainty is unknown: Tc has no standard atomic weight")}));
  EXPECT_TRUE(objects[4].value(u"weight").isNull());
  EXPECT_EQ(objects[4].value(u"error").toString(),
            QStringLiteral("Overflow: the number at the head of the text is beyond the range of a double"));
  EXPECT_FALSE(objects[0].contains(u"error") || objects[0].contains(u"remarks") || objects[0].contains(u"mass"));
  EXPECT_EQ(json.exitCode, 1);
}

// The exact figures by name in JSON: the mass where --mass is asked, the
// m/z where an ion is, the pattern's peaks as pairs, the hints' remarks.
TEST_F(WeighFormatsTest, JsonNamesTheExactFigures) {
  const Run mass = Weigh({QStringLiteral("--table"), kShipped, QStringLiteral("--format"), QStringLiteral("json"),
                          QStringLiteral("--mass"), QStringLiteral("monoisotopic"), QStringLiteral("--pattern"),
                          QStringLiteral("H2O"), QStringLiteral("13CO2")});
  EXPECT_EQ(mass.out.toStdString(),
            "{\"formula\":\"H2O\",\"weight\":18.015,\"mass\":18.010564683056,"
            "\"pattern\":[[18.010565,100],[20.01481,0.21]]}\n"
            "{\"formula\":\"13CO2\",\"weight\":572.117,\"mass\":571.86778010076,\"pattern\":[[571.86778,100],"
            "[572.871192,15.05],[573.872452,6.4],[574.875576,0.85],[575.877051,0.19]],"
            "\"remarks\":[\"position 1: 13 in 13C read as a coefficient, not a mass number; the weight counts no "
            "isotope, and the exact figures read a label written [13C]\"]}\n");
  const Run ion = Weigh({QStringLiteral("--table"), kShipped, QStringLiteral("--format=json"), QStringLiteral("--adduct"),
                         QStringLiteral("[M+H]+"), QStringLiteral("--mass=monoisotopic"), QStringLiteral("C6H12O6")});
  EXPECT_EQ(ion.out.toStdString(), "{\"formula\":\"C6H12O6\",\"weight\":180.156,\"mz\":181.070664550325}\n");
  EXPECT_EQ(ion.exitCode, 0);
}

// Under de_DE the numbers are those of C.UTF-8, byte for byte, in every
// format: a point, and no exponent for an uncertainty below 10^-4.
TEST_F(WeighFormatsTest, WritesAPointUnderADecimalCommaLocale) {
  QProcess locale;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LOCPATH"), locales_->path());
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
  locale.setProcessEnvironment(env);
  locale.start(QStringLiteral("locale"), {QStringLiteral("decimal_point")});
  ASSERT_TRUE(locale.waitForFinished(30000)) << "locale did not end within 30 s";
  ASSERT_EQ(locale.readAllStandardOutput(), QByteArray(",\n")) << "the test's locale has no decimal comma";

  // The standard uncertainties by hand: a/√3 of F's and Au's ± a, and
  // b/√12 of C's interval of width b, 10^15 times.
  struct Line {
    const char* formula;
    const char* weight;
    const char* uncertainty;
    double byHand;
  };
  const Line lines[] = {
      {"F", "18.998403162", "0.00000000288675134594813", 5e-9 / std::sqrt(3.0)},
      {"Au", "196.96657", "0.0000023094010767585", 4e-6 / std::sqrt(3.0)},
      {"C1000000000000000", "12011000000000000", "577350269189.306", 1e15 * 0.002 / std::sqrt(12.0)},
  };
  QByteArray input;
  std::string expected;
  for (const Line& line : lines) {
    input += QByteArray(line.formula) + "\n";
    expected += std::string(line.formula) + "\t" + line.weight + "\t" + line.uncertainty + "\n";
    EXPECT_NEAR(std::strtod(line.uncertainty, nullptr), line.byHand, line.byHand * 1e-9) << line.formula;
  }
  const Run tsv = German({QStringLiteral("--table"), kShipped, QStringLiteral("--uncertainty")}, input);
  EXPECT_EQ(tsv.out.toStdString(), expected);
  EXPECT_EQ(tsv.exitCode, 0) << tsv.err.toStdString();

  input += "CuSO4･5H2O\n";
  for (const char* format : {"tsv", "csv", "json"}) {
    const QStringList args = {QStringLiteral("--table"), kShipped, QStringLiteral("--composition"),
                              QStringLiteral("--uncertainty"), QStringLiteral("--pattern"),
                              QStringLiteral("--cutoff"), QStringLiteral("0.5"),
                              QStringLiteral("--format"), QString::fromLatin1(format)};
    const Run german = German(args, input);
    const Run c = Weigh(args, input);
    EXPECT_EQ(german.out.toStdString(), c.out.toStdString()) << format;
    EXPECT_EQ(german.err.toStdString(), c.err.toStdString()) << format;
    EXPECT_FALSE(german.out.contains(u'E')) << german.out.toStdString();
    EXPECT_EQ(german.exitCode, c.exitCode) << format;
  }
}

// The finder's candidates and the analysis fits in the same formats, read
// back: each field by its name, the numbers as numbers.
TEST_F(WeighFormatsTest, FinderAnswersReadBack) {
  const auto find = [&](const char* format) {
    return fixtures::RunChemical(home_.path(), {QStringLiteral("--find-formula"), QStringLiteral("--top"),
                                                QStringLiteral("2"), QStringLiteral("--format"),
                                                QString::fromLatin1(format), QStringLiteral("195.0877")});
  };
  const std::vector<QStringList> records = ReadCsv(find("csv").out);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], QStringList({QStringLiteral("mz"), QStringLiteral("rank"), QStringLiteral("formula"),
                                     QStringLiteral("candidate_mz"), QStringLiteral("ppm"), QStringLiteral("rdbe"),
                                     QStringLiteral("score")}));
  EXPECT_EQ(records[1].mid(0, 4), (QStringList{QStringLiteral("195.0877"), QStringLiteral("1"),
                                               QStringLiteral("C8H10N4O2"), QStringLiteral("195.087652")}));
  const Run json = find("json");
  const std::vector<QJsonObject> objects = ReadJsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u) << json.out.toStdString();
  EXPECT_EQ(objects[0].value(u"formula").toString(), QStringLiteral("C8H10N4O2"));
  EXPECT_EQ(objects[0].value(u"rank").toInt(), 1);
  EXPECT_EQ(objects[0].value(u"ppm").toDouble(), -0.25);
  EXPECT_EQ(objects[1].value(u"candidate_mz").toDouble(), 195.087184);
  EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();

  const auto fit = [&](const char* format) {
    return fixtures::RunChemical(home_.path(), {QStringLiteral("--fit-analysis"), QStringLiteral("C 69.49 H 6.21 N 8.09"),
                                                QStringLiteral("--formula"), QStringLiteral("C20H20N2O3"),
                                                QStringLiteral("--top"), QStringLiteral("1"), QStringLiteral("--table"),
                                                kShipped, QStringLiteral("--format"), QString::fromLatin1(format)});
  };
  const std::vector<QStringList> fits = ReadCsv(fit("csv").out);
  ASSERT_EQ(fits.size(), 2u);
  EXPECT_EQ(fits[0], QStringList({QStringLiteral("formula"), QStringLiteral("largest"), QStringLiteral("sum_of_squares"),
                                  QStringLiteral("accepted"), QStringLiteral("elements"), QStringLiteral("analysis")}));
  EXPECT_EQ(fits[1].mid(0, 5), (QStringList{QStringLiteral("C20H20N2O3･0.5H2O"), QStringLiteral("0.08"),
                                            QStringLiteral("0.0105"), QStringLiteral("yes"),
                                            QStringLiteral("C:69.55:-0.06 H:6.13:0.08 N:8.11:-0.02")}));
  const std::vector<QJsonObject> fitObjects = ReadJsonLines(fit("json").out);
  ASSERT_EQ(fitObjects.size(), 1u);
  EXPECT_EQ(fitObjects[0].value(u"sum_of_squares").toDouble(), 0.0105);
  EXPECT_TRUE(fitObjects[0].value(u"analysis").toString().startsWith(QStringLiteral("Anal. Calcd for C20H20N2O3･0.5H2O")));
}

// Options stand anywhere; "--" ends them, so that what follows is a formula
// however it begins; --help lists each option on a line of its own.
TEST_F(WeighFormatsTest, OptionsStandAnywhere) {
  struct Case {
    const char* name;
    QStringList args;
    std::string out;
  };
  const Case cases[] = {
      {"AfterTheFormulas", {QStringLiteral("H2O"), QStringLiteral("--counted"), QStringLiteral("O2")},
       "H2O\t18\tH2O\nO2\t32\tO2\n"},
      {"Between", {QStringLiteral("H2O"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("O2")},
       "formula,weight\nH2O,18\nO2,32\n"},
      {"EndedByTwoDashes", {QStringLiteral("--"), QStringLiteral("--counted"), QStringLiteral("-H2")},
       "--counted\t0\n-H2\t2\n"},
  };
  for (const Case& c : cases) {
    const Run run = Weigh(QStringList{QStringLiteral("--table"), round_} + c.args);
    EXPECT_EQ(run.out.toStdString(), c.out) << c.name;
  }
  const Run help = Weigh({QStringLiteral("H2O"), QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* line : {"      --table FILE           the element table (default: the window's)",
                           "      --format FORMAT        tsv (default), csv or json (JSON Lines)",
                           "      --counted              add the formula as counted, in Hill order"})
    EXPECT_TRUE(help.out.split(u'\n').contains(QString::fromUtf8(line))) << line << "\n" << help.out.toStdString();
}

// A line longer than any formula is read to its end and refused, its place
// kept with an empty formula and weight; the lines behind it are weighed.
// The limit counts characters: 10,923 of three bytes each are weighed.
TEST_F(WeighFormatsTest, RefusesALineLongerThanAnyFormula) {
  QByteArray hydrate;  // more bytes than characters: 21,851 of them in 32,775 bytes
  for (int i = 0; i < 5462; ++i) hydrate += "H2O\xEF\xBD\xA5";
  hydrate += "H2O";
  const QByteArray input = "H2O\n" + QByteArray(32768, 'H') + "\n" + QByteArray(300000, 'O') + "\nH2\n" + hydrate + "\n";
  const Run run = Weigh({QStringLiteral("--table"), round_}, input);
  EXPECT_EQ(run.out.toStdString(), "H2O\t18\n\t\n\t\nH2\t2\n" + hydrate.toStdString() + "\t98334\n");
  const std::string refused = ": the line is longer than 32,767 characters, the most a formula may hold; it was "
                              "not weighed\n";
  EXPECT_EQ(run.err.toStdString(), "chemical --weigh: line 2" + refused + "chemical --weigh: line 3" + refused);
  EXPECT_EQ(run.exitCode, 1);
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
