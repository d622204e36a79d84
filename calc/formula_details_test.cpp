// What the one parse reads besides the weight: each element's amount in
// order of first appearance, its mass fraction, and the runs it skipped.
#include "calc/formula_details.h"

#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/error.h"
#include "platform/data/data_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pelorin {
namespace {

using namespace fixtures::ordinary;

struct Share {
  const char* symbol;
  double amount;
  double percent;  // worked out by hand to four places
};
struct Skip {
  int position;
  const char16_t* text;
};
struct DetailsCase {
  const char* name;
  const char16_t* formula;
  std::vector<Share> composition;
  std::vector<Skip> skipped;
};

using FormulaDetailsCases = ::testing::TestWithParam<DetailsCase>;

TEST_P(FormulaDetailsCases, ReadsWhatTheWeightRulesRead) {
  const DetailsCase& c = GetParam();
  QString text = QString::fromUtf16(c.formula);
  QString plain = text;
  const FormulaDetails details = FormulaWeightDetails(text, fixtures::OrdinaryTable());
  // The same parse: the same weight to the bit, the same rewritten text.
  const double weight = FormulaWeight(plain, fixtures::OrdinaryTable());
  EXPECT_EQ(std::memcmp(&details.weight, &weight, sizeof weight), 0) << details.weight << " vs " << weight;
  EXPECT_EQ(text, plain);

  ASSERT_EQ(details.composition.size(), c.composition.size());
  double fractions = 0;
  for (std::size_t i = 0; i < c.composition.size(); ++i) {
    const ElementAmount& got = details.composition[i];
    EXPECT_EQ(got.symbol, QString::fromLatin1(c.composition[i].symbol)) << i;
    EXPECT_DOUBLE_EQ(got.amount, c.composition[i].amount) << c.composition[i].symbol;
    EXPECT_NEAR(100 * details.MassFraction(got), c.composition[i].percent, 5e-5) << c.composition[i].symbol;
    fractions += details.MassFraction(got);
  }
  if (details.weight != 0) {
    EXPECT_NEAR(fractions, 1, 1e-12);
  }

  ASSERT_EQ(details.skipped.size(), c.skipped.size());
  for (std::size_t i = 0; i < c.skipped.size(); ++i) {
    EXPECT_EQ(details.skipped[i].position, c.skipped[i].position) << i;
    EXPECT_EQ(details.skipped[i].text, QString::fromUtf16(c.skipped[i].text)) << i;
  }
}

const DetailsCase kDetailsCases[] = {
    {"Empty", u"", {}, {}},
    {"Water", u"H2O", {{"H", 2, 11.1907}, {"O", 1, 88.8093}}, {}},
    {"Hydrate", u"CuSO4\uFF655H2O",
     {{"Cu", 1, 25.4513}, {"S", 1, 12.8406}, {"O", 9, 57.6709}, {"H", 10, 4.0372}}, {}},
    {"HydrateWithPlus", u"CuSO4+5H2O",
     {{"Cu", 1, 25.4513}, {"S", 1, 12.8406}, {"O", 9, 57.6709}, {"H", 10, 4.0372}}, {}},
    {"ComplexInBrackets", u"[Co(NH3)6]Cl3",
     {{"Co", 1, 22.0336}, {"N", 6, 31.4212}, {"H", 18, 6.7836}, {"Cl", 3, 39.7616}}, {}},
    {"GroupSubscripts", u"Ca3(PO4)2", {{"Ca", 3, 38.7635}, {"P", 2, 19.9719}, {"O", 8, 41.2646}}, {}},
    {"GroupCoefficientAndSubscript", u"(2H2O)3", {{"H", 12, 11.1907}, {"O", 6, 88.8093}}, {}},
    {"NestedGroups", u"((H)2O)3", {{"H", 6, 11.1907}, {"O", 3, 88.8093}}, {}},
    {"MissingCloser", u"Ca(OH", {{"Ca", 1, 70.2076}, {"O", 1, 28.0266}, {"H", 1, 1.7658}}, {}},
    {"FractionalSubscript", u"H1.5", {{"H", 1.5, 100}}, {}},
    // The full-width dot is skipped, and the 5 behind it with it.
    {"KatakanaMiddleDot", u"CuSO4\u30FB5H2O",
     {{"Cu", 1, 35.7770}, {"S", 1, 18.0501}, {"O", 5, 45.0379}, {"H", 2, 1.1350}}, {{6, u"\u30FB5"}}},
    {"SubscriptDigits", u"H\u2082O", {{"H", 1, 5.9270}, {"O", 1, 94.0730}}, {{2, u"\u2082"}}},
    {"BlankAndDigitBehindIt", u"H 2O", {{"H", 1, 5.9270}, {"O", 1, 94.0730}}, {{2, u" 2"}}},
    {"RunsApart", u"'H'O", {{"H", 1, 5.9270}, {"O", 1, 94.0730}}, {{1, u"'"}, {3, u"'"}}},
    // Stored symbols as the table has them, letter case and all.
    {"LowerCaseFindsStoredSymbol", u"co", {{"Co", 1, 100}}, {}},
    {"LowerCaseRunIsNotShortened", u"nacl", {{"Cl", 1, 100}}, {{1, u"na"}}},
    // Everything behind a surplus ")" is passed over.
    {"SurplusCloser", u"H2O)NaCl", {{"H", 2, 11.1907}, {"O", 1, 88.8093}}, {{4, u")NaCl"}}},
    {"SurplusSquareCloser", u"H2O]Na", {{"H", 2, 11.1907}, {"O", 1, 88.8093}}, {{4, u")Na"}}},
    {"CloserBehindSeparator", u"(H2O+)2", {{"H", 2, 11.1907}, {"O", 1, 88.8093}}, {{6, u")2"}}},
    // Read, but worth nothing: listed with amount 0 and fraction 0.
    {"ZeroCoefficient", u"0H2O", {{"H", 0, 0}, {"O", 0, 0}}, {}},
    {"ElementsComeBack", u"CH3COOH",
     {{"C", 2, 40.0020}, {"H", 4, 6.7142}, {"O", 2, 53.2838}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Formulas, FormulaDetailsCases, ::testing::ValuesIn(kDetailsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaDetails, ErrorsAreThoseOfTheWeight) {
  DataControl closed;
  ElementTable table([&]() -> DataControl& { return closed; });
  QString text = QStringLiteral("[H2O]");
  try {
    FormulaWeightDetails(text, table);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::NoElementTable);
  }
  EXPECT_EQ(text, QStringLiteral("(H2O)")) << "the brackets are rewritten before the parse";

  fixtures::OrdinaryAtomsFile atoms;
  QString deep = QStringLiteral("(").repeated(16384) + QStringLiteral("H");
  EXPECT_THROW(FormulaWeightDetails(deep, atoms.table()), Error);
}

TEST(FormulaDetails, DeepNestingKeepsOnePartPerElement) {
  // 8,000 levels round one H2O, the outermost doubling it: every close
  // merges the parts of its group, so the amounts come out whole.
  fixtures::OrdinaryAtomsFile atoms;
  QString text = QStringLiteral("(").repeated(8000) + QStringLiteral("H2O") +
                 QStringLiteral(")").repeated(7999) + QStringLiteral(")2");
  const FormulaDetails details = FormulaWeightDetails(text, atoms.table());
  ASSERT_EQ(details.composition.size(), 2u);
  EXPECT_EQ(details.composition[0].amount, 4);
  EXPECT_EQ(details.composition[1].amount, 2);
}

}  // namespace
}  // namespace pelorin
