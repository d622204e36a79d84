#include "calc/formula_weight.h"

#include "elements/element_table.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"
#include "platform/core/testing/expect_error.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pelorin {
namespace {

using namespace fixtures::ordinary;
using Atoms = fixtures::OrdinaryAtomsFile;

class FormulaWeightTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { atoms_ = std::make_unique<Atoms>(); }
  static void TearDownTestSuite() { atoms_.reset(); }

  static double Weigh(QString text) { return FormulaWeight(text, atoms_->table()); }

  static std::unique_ptr<Atoms> atoms_;
};
std::unique_ptr<Atoms> FormulaWeightTest::atoms_;

struct WeightCase {
  const char* name;
  const char16_t* formula;
  double expected;
};

class FormulaWeightCases : public FormulaWeightTest,
                           public ::testing::WithParamInterface<WeightCase> {};

TEST_P(FormulaWeightCases, Weighs) {
  const WeightCase& c = GetParam();
  EXPECT_NEAR(Weigh(QString::fromUtf16(c.formula)), c.expected, 1e-9) << c.name;
}

const WeightCase kWeightCases[] = {
    {"Empty", u"", 0},
    {"Water", u"H2O", 2 * H + O},
    {"LeadingCoefficient", u"2H2O", 2 * (2 * H + O)},
    {"HydrateWithMiddleDot", u"CuSO4\uFF655H2O", Cu + S + 4 * O + 5 * (2 * H + O)},
    {"HydrateWithPlus", u"CuSO4+5H2O", Cu + S + 4 * O + 5 * (2 * H + O)},
    {"FullWidthDotIsNoSeparator", u"CuSO4\u30FB5H2O", Cu + S + 4 * O + 2 * H + O},
    {"SquareBrackets", u"[Co(NH3)6]Cl3", Co + 6 * N + 18 * H + 3 * Cl},
    {"CurlyBrackets", u"{Co(NH3)6}Cl3", Co + 6 * N + 18 * H + 3 * Cl},
    // Brackets are looked for eight characters at a time, then one by one.
    {"BracketsOnlyInTheSecondEight", u"CuSO4H2O[H2O]2H2O", Cu + S + 8 * O + 8 * H},
    {"BracketsOnlyInTheLastFew", u"CuSO4H2OH2OH2ONa{OH}2", Cu + S + 9 * O + 8 * H + Na},
    {"GroupHasItsOwnCoefficient", u"(2H2O)3", 6 * (2 * H + O)},
    {"GroupSubscript", u"Ca(OH)2", Ca + 2 * O + 2 * H},
    {"TwoGroups", u"Ca3(PO4)2", 3 * Ca + 2 * P + 8 * O},
    {"MissingCloser", u"Ca(OH", Ca + O + H},
    {"SurplusCloserEnds", u"H2O)NaCl", 2 * H + O},
    {"SurplusSquareCloserEnds", u"H2O]NaCl", 2 * H + O},
    {"SurplusCurlyCloserEnds", u"H2O}NaCl", 2 * H + O},
    {"SurplusCloserFirst", u")H2O", 0},
    {"EmptyGroup", u"()", 0},
    {"WholeGroup", u"(H2O)", 2 * H + O},
    {"CloserBehindSeparatorIsSkipped", u"(H2O+)2", 2 * H + O},
    {"SeparatorBehindCoefficientIsSkipped", u"2+H", 2 * H},
    {"SeparatorAtEnd", u"H2O\uFF65", 2 * H + O},
    {"SeparatorAtStart", u"\uFF65H2O", 2 * H + O},
    {"TwoSeparators", u"H++O", H + O},
    {"MixedCase", u"NaCl", Na + Cl},
    {"LowerCaseFindsStoredSymbol", u"co", Co},
    {"CapitalsAreTwoElements", u"CO", C + O},
    {"LowerCaseWater", u"h2o", 2 * H + O},
    {"LowerCaseRunIsNotShortened", u"nacl", Cl},
    {"MixedRunIsNotShortened", u"Nacl", Cl},
    {"BlankAndDigitsBehindItAreSkipped", u"H 2O", H + O},
    {"BlankBehindCoefficient", u"2 H2O", 2 * (2 * H + O)},
    {"MinusIsSkippedAndSoIsTheDigit", u"-2H", H},
    {"LonePoint", u".", 0},
    {"PointSubscript", u"H.", 0},
    {"PointFiveCoefficient", u".5H", 0.5 * H},
    {"FractionalSubscript", u"H1.5", 1.5 * H},
    {"SecondPointEndsTheNumber", u"H1.2.3O", 1.2 * H + O},
    {"ZeroCoefficient", u"0H2O", 0},
    {"ZeroSubscript", u"H0", 0},
    {"QuoteIsSkipped", u"'H", H},
    {"HexaammineCobalt", u"Co(NH3)6Cl3", Co + 6 * N + 18 * H + 3 * Cl},
    {"LeadingZerosOfALongRun",
     u"00000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"00000000000000000000000000000000000000000000000000000000000000000000000000000001H",
     H},
};
INSTANTIATE_TEST_SUITE_P(Formulas, FormulaWeightCases, ::testing::ValuesIn(kWeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaWeightTest, RewritesBracketsInTheCallersText) {
  QString text = QStringLiteral("[Co(NH3)6]Cl3{H}");
  FormulaWeight(text, atoms_->table());
  EXPECT_EQ(text, QStringLiteral("(Co(NH3)6)Cl3(H)"));
}

struct ConsumedCase {
  const char* name;
  const char16_t* text;
  int16_t consumed;
  double weight;
};

class ParseGroupCases : public FormulaWeightTest,
                        public ::testing::WithParamInterface<ConsumedCase> {};

TEST_P(ParseGroupCases, CountsWhatItUsed) {
  const ConsumedCase& c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  const GroupResult result = ParseGroup(text, atoms_->table());
  EXPECT_EQ(result.Consumed, c.consumed);
  EXPECT_NEAR(result.Weight, c.weight, 1e-9);
}

const ConsumedCase kConsumedCases[] = {
    {"Empty", u"", 0, 0},
    {"StopsInFrontOfCloser", u"H2O)NaCl", 3, 2 * H + O},
    {"InnerGroupAndItsCloser", u"(H2O)3", 6, 3 * (2 * H + O)},
    // The missing ")" is counted all the same, so the count passes the end.
    {"MissingCloserIsCounted", u"Ca(OH", 6, Ca + O + H},
    // A pass that finds the rest empty behind a separator still counts one.
    {"EmptyPassAtTheEnd", u"H2O+", 5, 2 * H + O},
};
INSTANTIATE_TEST_SUITE_P(Groups, ParseGroupCases, ::testing::ValuesIn(kConsumedCases),
                         [](const auto& info) { return std::string(info.param.name); });

QString Repeat(const QString& piece, int times) { return piece.repeated(times); }

struct OverflowCase {
  const char* name;
  QString formula;
};

class OverflowCases : public FormulaWeightTest,
                      public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(OverflowCases, RaisesOverflow) {
  QString text = GetParam().formula;
  try {
    const double weight = FormulaWeight(text, atoms_->table());
    FAIL() << "no overflow, weight " << weight;
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::Overflow) << error.what();
  }
}

const QString kTen308 = QStringLiteral("1") + Repeat(QStringLiteral("0"), 308);

INSTANTIATE_TEST_SUITE_P(
    Limits, OverflowCases,
    ::testing::Values(
        // FindElementSymbol takes at most 32,767 characters of rest.
        OverflowCase{"RestTooLongForSymbolLookup", Repeat(QStringLiteral("H"), 32768)},
        // The rest of the inner group fits; its count plus "(" and ")" does not.
        // The count would be 1, but the first lookup is handed all of it.
        OverflowCase{"LongRestBehindSurplusCloser", QStringLiteral("H)") + Repeat(QStringLiteral("x"), 40000)},
        OverflowCase{"GroupCountPastLimit", QStringLiteral("(") + Repeat(QStringLiteral("H"), 32767)},
        OverflowCase{"CoefficientRunPastLimit", Repeat(QStringLiteral("2"), 32768)},
        OverflowCase{"NestingThatCannotClose", Repeat(QStringLiteral("("), 16384) + QStringLiteral("H")},
        OverflowCase{"DeepNestingLongText", Repeat(QStringLiteral("("), 100000) + QStringLiteral("H")},
        OverflowCase{"CoefficientBeyondDouble", Repeat(QStringLiteral("1"), 400) + QStringLiteral("H")},
        OverflowCase{"SubscriptBeyondDouble", QStringLiteral("H") + Repeat(QStringLiteral("9"), 400)},
        OverflowCase{"ProductBeyondDouble", kTen308 + QStringLiteral("H2")},
        OverflowCase{"SumBeyondDouble", QStringLiteral("H") + kTen308 + QStringLiteral("H") + kTen308},
        OverflowCase{"BracketPastPosition32767", Repeat(QStringLiteral("H"), 32767) + QStringLiteral("]"),
        }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaWeightTest, DeepestNestingThatFitsIsWeighed) {
  // 16,383 levels: the outermost count is 2 x 16,383 + 1 = 32,767.
  EXPECT_DOUBLE_EQ(Weigh(Repeat(QStringLiteral("("), 16383) + QStringLiteral("H")), H);
  EXPECT_DOUBLE_EQ(Weigh(Repeat(QStringLiteral("("), 16000) + QStringLiteral("H")), H);
  EXPECT_NEAR(Weigh(Repeat(QStringLiteral("(H2O)"), 6000)), 6000 * (2 * H + O), 1e-6);
}

TEST_F(FormulaWeightTest, TheNestingLimitSaysWhereAndHowDeep) {
  QString text = Repeat(QStringLiteral("("), 16384) + QStringLiteral("H");
  try {
    FormulaWeight(text, atoms_->table());
    FAIL() << "no overflow";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "Overflow: the bracket at position 16384 nests groups 16384 deep; at most 16383 fit a count of 32767");
  }
}

TEST_F(FormulaWeightTest, TextBehindASurplusCloserIsNeverRead) {
  // Far past every limit, yet the calculation ends at the ")" before any lookup.
  EXPECT_EQ(Weigh(QStringLiteral(")") + Repeat(QStringLiteral("H"), 40000)), 0);
}

TEST_F(FormulaWeightTest, ReplacementsBeforeABracketOverflowStay) {
  QString text = QStringLiteral("[{") + Repeat(QStringLiteral("H"), 32765) + QStringLiteral("[");
  EXPECT_ERROR(FormulaWeight(text, atoms_->table()), ErrorCode::Overflow,
               "Overflow: the position 32768 of a bracket exceeds 32767");
  EXPECT_EQ(text.left(2), QStringLiteral("({"));  // "{" comes after "[", never reached
  EXPECT_EQ(text.back(), QLatin1Char('['));
}

TEST_F(FormulaWeightTest, LookupErrorsPassUnchanged) {
  DataControl closed;
  ElementTable table([&]() -> DataControl& { return closed; });
  QString text = QStringLiteral("H2O");
  EXPECT_ERROR(FormulaWeight(text, table), ErrorCode::NoElementTable, "no element table is open");
}

// The view is asked for once per calculation, at its first lookup: a
// formula that looks nothing up never asks (and never loads the window).
TEST_F(FormulaWeightTest, AsksForTheViewAtTheFirstLookupOnly) {
  struct Case {
    const char16_t* formula;
    int asks;
  };
  // "123" looks up the empty rest behind its coefficient.
  const Case cases[] = {{u"", 0}, {u"(()", 0}, {u"123", 1}, {u"H2O", 1}, {u"[Co(NH3)6]Cl3", 1}};
  for (const Case& c : cases) {
    int asks = 0;
    ElementTable table([&]() -> DataControl& {
      ++asks;
      return atoms_->view();
    });
    QString text = QString::fromUtf16(c.formula);
    FormulaWeight(text, table);
    EXPECT_EQ(asks, c.asks) << text.toStdString();
  }
}

// Real compounds against the shipped table, summed by hand from data/elements.csv.
struct CompoundCase {
  const char* name;
  const char16_t* formula;
  double expected;
};

class ShippedTable : public ::testing::TestWithParam<CompoundCase> {
 protected:
  static void SetUpTestSuite() {
    view_ = std::make_unique<DataControl>();
    view_->DatabaseName = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
    if (!QFile::exists(view_->DatabaseName)) return;
    view_->Refresh();
  }
  static void TearDownTestSuite() { view_.reset(); }
  static std::unique_ptr<DataControl> view_;
};
std::unique_ptr<DataControl> ShippedTable::view_;

TEST_P(ShippedTable, WeighsCompound) {
  if (!view_->IsOpen()) {
#ifdef PELORIN_HAVE_CHEMICAL_MDB
    FAIL() << "chemical.mdb was not built";
#else
    GTEST_SKIP() << "this build makes no chemical.mdb";
#endif
  }
  ElementTable table([]() -> DataControl& { return *view_; });
  QString text = QString::fromUtf16(GetParam().formula);
  EXPECT_NEAR(FormulaWeight(text, table), GetParam().expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Compounds, ShippedTable,
    ::testing::Values(
        CompoundCase{"Water", u"H2O", 2 * 1.008 + 15.999},
        CompoundCase{"Glucose", u"C6H12O6", 6 * 12.011 + 12 * 1.008 + 6 * 15.999},
        CompoundCase{"CalciumPhosphate", u"Ca3(PO4)2", 3 * 40.078 + 2 * 30.973761998 + 8 * 15.999},
        CompoundCase{"CopperSulfatePentahydrate", u"CuSO4\uFF655H2O",
                     63.546 + 32.06 + 4 * 15.999 + 5 * (2 * 1.008 + 15.999)},
        CompoundCase{"PotassiumFerricyanide", u"K3Fe(CN)6", 3 * 39.0983 + 55.845 + 6 * (12.011 + 14.007)},
        CompoundCase{"HexaamminecobaltChloride", u"[Co(NH3)6]Cl3",
                     58.933194 + 6 * (14.007 + 3 * 1.008) + 3 * 35.45},
        CompoundCase{"SodiumChloride", u"NaCl", 22.98976928 + 35.45}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
