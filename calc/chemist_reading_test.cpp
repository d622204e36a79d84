// Labels and charges as a chemist means them, against the shipped table and
// masses worked by hand from isotopes.csv: each nuclide's mass, the most
// abundant isotope of each other element, the CODATA 2018 electron.
#include "calc/chemist_reading.h"

#include "platform/core/error.h"
#include "elements/testing/shipped_table_test.h"

#include <QLocale>

#include <gtest/gtest.h>


namespace pelorin {
namespace {

using ShippedTable = fixtures::ShippedTableTest<>;

struct ReadingCase {
  const char* name;
  const char16_t* text;
  double monoisotopic;  // of the ion where there is a charge: its atoms less the electrons
  double molar;         // labelled atoms at their nuclides, the rest at the table's weights
  int charge;
};

class Readings : public ShippedTable, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(Readings, CountLabelsAndElectrons) {
  const ReadingCase& c = GetParam();
  const std::optional<ChemistFormula> formula = ReadAsChemist(c.text, Table());
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->charge, c.charge);
  EXPECT_NEAR(IonMass(MonoisotopicMass(formula->Isotopes()), formula->charge), c.monoisotopic, 5e-7);
  EXPECT_NEAR(formula->MolarMass(), c.molar, 5e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, Readings,
    ::testing::Values(ReadingCase{"CarbonThirteenGlucose", u"[13C]6H12O6", 186.083517, 186.110129, 0},
                      ReadingCase{"DeuteratedGlucose", u"C6[2H]12O6", 192.138709, 192.229221, 0},
                      ReadingCase{"HeavyWaterLabelled", u"[2H]2O", 20.023118, 20.027204, 0},
                      ReadingCase{"HeavyWater", u"D2O", 20.023118, 20.027204, 0},
                      ReadingCase{"TritiatedWater", u"T2O", 22.027013, 22.031099, 0},
                      ReadingCase{"SuperscriptMassNumber", u"¹³CO2", 44.993184, 45.001355, 0},
                      ReadingCase{"Radiocarbon", u"[14C]O2", 45.993071, 46.001242, 0},
                      ReadingCase{"Uranium235", u"[235U]F6", 349.034347, 349.034347, 0},
                      ReadingCase{"LabelledHydrate", u"CuSO4･5[2H]2O", 258.996918, 259.738018, 0},
                      ReadingCase{"Ammonium", u"NH4+", 18.033826, 18.038451, 1},
                      ReadingCase{"Choline", u"C5H14NO+", 104.106990, 104.172451, 1},
                      ReadingCase{"Caret", u"SO4^2-", 95.952827, 96.057097, -2},
                      ReadingCase{"Superscripts", u"SO₄²⁻", 95.952827, 96.057097, -2},
                      ReadingCase{"BracketMagnitude", u"[SO4]2-", 95.952827, 96.057097, -2},
                      ReadingCase{"Ferricyanide", u"[Fe(CN)6]3-", 211.955025, 211.954646, -3},
                      ReadingCase{"CaretCation", u"Fe^3+", 55.933290, 55.843354, 3},
                      // digits before a bare sign stay a subscript
                      ReadingCase{"SubscriptBeforeSign", u"Fe3+", 167.804258, 167.534451, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShippedTable, APlainFormulaIsTheRulesReading) {
  for (const char16_t* text : {u"C6H12O6", u"CuSO4+5H2O", u"[Co(NH3)6]Cl3", u"K3[Fe(CN)6]", u"", u"H2O･"})
    EXPECT_FALSE(ReadAsChemist(text, Table())) << QString::fromUtf16(text).toStdString();
}

struct RefusalCase {
  const char* name;
  const char16_t* text;
  ErrorCode code;
  const char* message;
};

class Refusals : public ShippedTable, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NameWhatIsWrong) {
  const RefusalCase& c = GetParam();
  try {
    ReadAsChemist(c.text, Table());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.message().toStdString(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, Refusals,
    ::testing::Values(
        RefusalCase{"UnknownNuclide", u"[99C]O2", ErrorCode::NoIsotopes,
                    "The isotope table holds no C of mass number 99, which the label [99C] names"},
        RefusalCase{"NoughtCharge", u"SO4^0-", ErrorCode::NoIon, "A charge of 0 (^0-) is no charge"},
        RefusalCase{"BeyondTheElectrons", u"H^2+", ErrorCode::NoIon,
                    "A charge of ²⁺ takes 2 electrons, and the atoms have 1"},
        RefusalCase{"NoAtoms", u"+", ErrorCode::NoIon, "A charge (+) on no atoms is no ion"},
        RefusalCase{"FarBeyond", u"Cl^101-", ErrorCode::NoIon, "A charge of ¹⁰¹⁻ is beyond 100"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
  const char* name;
  const char16_t* text;
  const char* english;  // empty: no hint
};

class ReadingHints : public ShippedTable, public ::testing::WithParamInterface<HintCase> {};

TEST_P(ReadingHints, TellWhatTheExactFiguresRead) {
  const HintCase& c = GetParam();
  const std::optional<FormulaHint> hint = ChemistReadingHint(c.text, Table());
  const GeneralNumberForm numbers(QLocale::c());
  EXPECT_EQ(hint ? HintSentence(*hint, HintLanguage::English, numbers).toStdString() : std::string(), c.english);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, ReadingHints,
    ::testing::Values(
        HintCase{"OxidationState", u"Fe3+",
                 "the exact figures read Fe3+ as a chemist means it, the charge ⁺ with its electrons: monoisotopic "
                 "mass 167.804258, molar mass 167.534; the weight keeps the rules' reading; for the ion Fe³⁺ write "
                 "Fe^3+"},
        HintCase{"CopperTwo", u"Cu2+",
                 "the exact figures read Cu2+ as a chemist means it, the charge ⁺ with its electrons: monoisotopic "
                 "mass 125.858646, molar mass 127.091; the weight keeps the rules' reading; for the ion Cu²⁺ write "
                 "Cu^2+"},
        HintCase{"SuperscriptDeuterium", u"²H2O",
                 "the exact figures read ²H2O as a chemist means it, the labels ²H at their nuclides' masses: "
                 "monoisotopic mass 20.023118, molar mass 20.027; the weight keeps the rules' reading"},
        HintCase{"SulfateWithoutCaret", u"SO42-",
                 "the exact figures read SO42- as a chemist means it, the charge ⁻ with its electrons: monoisotopic "
                 "mass 703.759034, molar mass 704.019; the weight keeps the rules' reading; for the ion SO₄²⁻ write "
                 "SO4^2-"},
        HintCase{"Ammonium", u"NH4+",
                 "the exact figures read NH4+ as a chemist means it, the charge ⁺ with its electrons: monoisotopic "
                 "mass 18.033826, molar mass 18.038; the weight keeps the rules' reading"},
        HintCase{"HeavyWater", u"[2H]2O",
                 "the exact figures read [2H]2O as a chemist means it, the labels [2H] at their nuclides' masses: "
                 "monoisotopic mass 20.023118, molar mass 20.027; the weight keeps the rules' reading"},
        HintCase{"SuperscriptLabel", u"¹³CO2",
                 "the exact figures read ¹³CO2 as a chemist means it, the labels ¹³C at their nuclides' masses: "
                 "monoisotopic mass 44.993184, molar mass 45.001; the weight keeps the rules' reading"},
        HintCase{"LabelAndCharge", u"[13C]O3^2-",
                 "the exact figures read [13C]O3^2- as a chemist means it, the labels [13C] at their nuclides' masses "
                 "and the charge ²⁻ with its electrons: monoisotopic mass 60.989196, molar mass 61.001; the weight "
                 "keeps the rules' reading"},
        HintCase{"Plain", u"C6H12O6", ""}, HintCase{"Hexaammine", u"[Co(NH3)6]Cl3", ""},
        // a group in parentheses is no label, and a nuclide the table lacks no reading
        HintCase{"Parentheses", u"(13C)6H12O6", ""}, HintCase{"UnknownNuclide", u"[99C]O2", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SuperscriptCharge, WritesTheMagnitudeBeforeTheSign) {
  EXPECT_EQ(SuperscriptCharge(1), QStringLiteral("⁺"));
  EXPECT_EQ(SuperscriptCharge(-2), QStringLiteral("²⁻"));
  EXPECT_EQ(SuperscriptCharge(12), QStringLiteral("¹²⁺"));
}

}  // namespace
}  // namespace pelorin
