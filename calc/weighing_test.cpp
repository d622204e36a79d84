// The one weighing entry: every road through it reads a formula alike,
// works out each figure asked for and only those, holds a figure that
// fails beside the weight, and refuses a cut-off that is no percentage.
#include "calc/weighing.h"

#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "elements/testing/ordinary_atoms.h"
#include "platform/core/testing/expect_error.h"
#include "platform/core/xorshift.h"
#include "platform/data/data_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace pelorin {
namespace {

using namespace fixtures::ordinary;

WeighingRequest Everything() {
  WeighingRequest request;
  request.composition = request.skipped = request.hints = request.counted = request.uncertainty = true;
  request.mass = MassKind::Average;
  return request;
}

WeighingRequest SkippedOnly() {
  WeighingRequest request;
  request.skipped = true;
  return request;
}

// The brackets rewritten as the batch weigher's reader rewrites them.
QString Rewritten(QString text) {
  for (QChar& c : text) {
    if (c == u'[' || c == u'{') c = u'(';
    if (c == u']' || c == u'}') c = u')';
  }
  return text;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

using WeighingCases = ::testing::TestWithParam<DetailsCase>;

TEST_P(WeighingCases, EveryRoadReadsWhatTheWeightRulesRead) {
  const DetailsCase& c = GetParam();
  const ElementTable& table = fixtures::OrdinaryTable();
  QString text = QString::fromUtf16(c.formula);
  QString plain = text;
  const Weighing weighing = Weigh(text, table, Everything());
  // The same parse: the same weight to the bit, the same rewritten text.
  const double weight = FormulaWeight(plain, table);
  EXPECT_TRUE(SameBits(weighing.weight, weight)) << weighing.weight << " vs " << weight;
  EXPECT_EQ(text, plain);
  EXPECT_TRUE(SameBits(*weighing.mass, weight)) << "the average mass of the molecule is its weight";

  ASSERT_EQ(weighing.composition.size(), c.composition.size());
  double fractions = 0;
  for (std::size_t i = 0; i < c.composition.size(); ++i) {
    const ElementAmount& got = weighing.composition[i];
    EXPECT_EQ(got.symbol, QString::fromLatin1(c.composition[i].symbol)) << i;
    EXPECT_DOUBLE_EQ(got.amount, c.composition[i].amount) << c.composition[i].symbol;
    EXPECT_NEAR(100 * weighing.MassFraction(got), c.composition[i].percent, 5e-5) << c.composition[i].symbol;
    fractions += weighing.MassFraction(got);
  }
  if (weighing.weight != 0) {
    EXPECT_NEAR(fractions, 1, 1e-12);
  }

  ASSERT_EQ(weighing.skipped.size(), c.skipped.size());
  for (std::size_t i = 0; i < c.skipped.size(); ++i) {
    EXPECT_EQ(weighing.skipped[i].position, c.skipped[i].position) << i;
    EXPECT_EQ(weighing.skipped[i].text, QString::fromUtf16(c.skipped[i].text)) << i;
  }

  // The weight and its runs alone, on the caller's text and on a rewritten
  // view: the same weight and runs, and nothing else worked out.
  QString again = QString::fromUtf16(c.formula);
  const QString view = Rewritten(again);
  for (const Weighing& alone : {Weigh(again, table, SkippedOnly()), Weigh(RewrittenFormula{view}, table, SkippedOnly())}) {
    EXPECT_TRUE(SameBits(alone.weight, weight));
    ASSERT_EQ(alone.skipped.size(), weighing.skipped.size());
    for (std::size_t i = 0; i < alone.skipped.size(); ++i) {
      EXPECT_EQ(alone.skipped[i].position, weighing.skipped[i].position);
      EXPECT_EQ(alone.skipped[i].text, weighing.skipped[i].text);
    }
    EXPECT_TRUE(alone.composition.empty());
    EXPECT_TRUE(alone.counted.isEmpty());
    EXPECT_FALSE(alone.mass.value || alone.mass.failure);
    EXPECT_FALSE(alone.pattern.value || alone.pattern.failure);
    EXPECT_FALSE(alone.uncertainty);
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
INSTANTIATE_TEST_SUITE_P(Formulas, WeighingCases, ::testing::ValuesIn(kDetailsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table of the figures' cases: an element of the user's own beside
// the ordinary ones, which the isotope table does not hold.
const ElementTable& OwnTable() {
  static const fixtures::AtomsFile atoms([] {
    jet4::Table table = fixtures::OrdinaryAtoms();
    table.rows.push_back({100, QStringLiteral("Me"), 15.035});
    return table;
  }());
  return atoms.table();
}

// Masses worked out by hand from the isotope table's rows (H-1
// 1.007825031898, C-12 12, O-16 15.99491461926, Na-23 22.98976928195,
// Cl-35 34.968852694, the electron 5.48579909065e-4) and the fixture's
// weights.
struct FigureCase {
  const char* name;
  const char16_t* formula;
  MassKind mass;
  const char16_t* ion;
  double expected;  // NaN where the mass fails
  ErrorCode code;   // of the mass or the pattern that fails
  const char* message;
  FigureFault::Kind fault;
  const char* symbol;
};

using FigureCases = ::testing::TestWithParam<FigureCase>;

TEST_P(FigureCases, HoldsTheMassOrWhyItFailed) {
  const FigureCase& c = GetParam();
  WeighingRequest request;
  request.mass = c.mass;
  request.ion = QString::fromUtf16(c.ion);
  request.pattern = PatternKind::Unit;
  QString text = QString::fromUtf16(c.formula);
  const Weighing weighing = Weigh(text, OwnTable(), request);
  // The weight stands whatever else fails.
  QString plain = QString::fromUtf16(c.formula);
  EXPECT_EQ(weighing.weight, FormulaWeight(plain, OwnTable()));
  const bool massFails = std::isnan(c.expected);
  if (!massFails) {
    ASSERT_TRUE(weighing.mass) << weighing.mass.failure->error.what();
    EXPECT_NEAR(*weighing.mass, c.expected, 1e-9);
  }
  if (c.message == nullptr) {
    ASSERT_TRUE(weighing.pattern) << weighing.pattern.failure->error.what();
    EXPECT_EQ(weighing.pattern->front().intensity, 100);
    return;
  }
  const FigureFault& fault = (massFails ? weighing.mass.failure : weighing.pattern.failure)->fault;
  if (massFails) EXPECT_ERROR((void)*weighing.mass, c.code, c.message);
  else EXPECT_ERROR((void)*weighing.pattern, c.code, c.message);
  EXPECT_EQ(fault.kind, c.fault);
  EXPECT_EQ(fault.symbol, QString::fromLatin1(c.symbol));
}

const double kNoMass = std::numeric_limits<double>::quiet_NaN();
constexpr char kNoMe[] =
    "The isotope table holds no Me, which the element table does: the exact masses and the pattern are unknown";
using Kind = FigureFault::Kind;

const FigureCase kFigureCases[] = {
    {"MonoisotopicOfWater", u"H2O", MassKind::Monoisotopic, u"", 18.010564683056, {}, nullptr, {}, ""},
    {"ProtonatedWater", u"H2O", MassKind::Monoisotopic, u"[M+H]+", 19.017841135045, {}, nullptr, {}, ""},
    {"AverageIonOnTheTable", u"H2O", MassKind::Average, u"[M+Na]+", 41.004220700091, {}, nullptr, {}, ""},
    {"NominalDoublyCharged", u"H2O", MassKind::Nominal, u"[M+2H]2+", 10, {}, nullptr, {}, ""},
    {"ElementOfTheUsersOwn", u"MeOH", MassKind::Monoisotopic, u"", kNoMass, ErrorCode::NoIsotopes,
     kNoMe, Kind::NoIsotopes, "Me"},
    {"UnknownIonAfterTheFormulasOwnError", u"MeOH", MassKind::Monoisotopic, u"[M+Xx]+", kNoMass,
     ErrorCode::NoIsotopes, kNoMe, Kind::NoIsotopes, "Me"},
    {"UnknownIon", u"H2O", MassKind::Monoisotopic, u"[M+Xx]+", kNoMass, ErrorCode::NoIon,
     "The adduct '[M+Xx]+' has 'Xx', which is no element symbol of the isotope table; an adduct is written "
     "[nM ± formula ± …]z±, as [M+H]+, [2M+Na]+ or [M-H2O+H]+",
     Kind::NoIon, ""},
    // An ion the formula cannot form is none, whatever the mass asked for.
    {"IonOfNothing", u"", MassKind::Monoisotopic, u"[M]+", kNoMass, ErrorCode::NoIon,
     "[M]+ is no ion of the formula: it holds no atoms", Kind::NoIonAtoms, ""},
    {"ProtonOfAnUnknownFormula", u"X", MassKind::Average, u"[M+H]+", kNoMass, ErrorCode::NoIon,
     "[M+H]+ is no ion of the formula: it holds no atoms", Kind::NoIonAtoms, ""},
    {"IonOfNoAmount", u"H0", MassKind::Nominal, u"[M+Na]+", kNoMass, ErrorCode::NoIon,
     "[M+Na]+ is no ion of the formula: it holds no atoms", Kind::NoIonAtoms, ""},
    {"IonOfAtomsTheFormulaLacks", u"NaCl", MassKind::Monoisotopic, u"[M-H]-", kNoMass, ErrorCode::NoIon,
     "[M-H]- takes away 1 H, and the formula holds none", Kind::NoIonAtoms, ""},
    {"AverageIonOfAtomsTheFormulaLacks", u"NaCl", MassKind::Average, u"[M-H]-", kNoMass, ErrorCode::NoIon,
     "[M-H]- takes away 1 H, and the formula holds none", Kind::NoIonAtoms, ""},
    {"IonTakingAwayEveryAtom", u"H", MassKind::Monoisotopic, u"[M-H]-", kNoMass, ErrorCode::NoIon,
     "[M-H]- leaves no atoms of the formula to carry the charge", Kind::NoIonAtoms, ""},
    {"IonOfTooFewAtoms", u"H0.5Cl", MassKind::Average, u"[M-H]-", kNoMass, ErrorCode::NoIon,
     "[M-H]- takes away 1 H, and the formula holds 0.5", Kind::NoIonAtoms, ""},
    {"DecimalAmount", u"CH1.5", MassKind::Monoisotopic, u"", 13.511737547847, ErrorCode::NoPattern,
     "A decimal amount (1.5 H) has no isotope pattern: isotopologues come in whole atoms", Kind::DecimalAmount, ""},
    // N-14 14.00307400425 and four H-1, less an electron
    {"MostAbundantOfAnIon", u"NH4+", MassKind::MostAbundant, u"", 18.033825551933, {}, nullptr, {}, ""},
    // the label at hydrogen-2's mass, O at the fixture's 15.999
    {"MolarOfALabel", u"[2H]2O", MassKind::Molar, u"", 2 * 2.014101777844 + 15.999, {}, nullptr, {}, ""},
    {"AdductOnAnIon", u"NH4+", MassKind::Monoisotopic, u"[M+H]+", kNoMass, ErrorCode::NoIon,
     "The formula is an ion already (charge ⁺): the adduct [M+H]+ makes an ion of a neutral formula",
     Kind::ChargedFormula, ""},
    // An average m/z is a figure per charge too: no adduct on an ion.
    {"AverageAdductOnAnIon", u"NH4+", MassKind::Average, u"[M+H]+", kNoMass, ErrorCode::NoIon,
     "The formula is an ion already (charge ⁺): the adduct [M+H]+ makes an ion of a neutral formula",
     Kind::ChargedFormula, ""},
    // A spread of sqrt(100000 x 4 x 0.7576 x 0.2424) u in the mass numbers.
    // Sodium has one isotope: no spread, but masses past telling apart.
    {"TooHeavy", u"Na100000000000000", MassKind::Average, u"", 1e14 * Na, ErrorCode::NoPattern,
     "The formula is too heavy for a pattern (about 2.3e+15 u; at most 1e+12 u)", Kind::TooBroad, ""},
    {"TooBroad", u"Cl100000", MassKind::Average, u"", 100000 * Cl, ErrorCode::NoPattern,
     "The pattern is too broad to work out (a spread of 271 u; at most 100 u)", Kind::TooBroad, ""},
};
INSTANTIATE_TEST_SUITE_P(Figures, FigureCases, ::testing::ValuesIn(kFigureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cut-off is a percentage of the largest peak, from 0 to 100, and a peak
// equal to it is kept.
TEST(CutOff, KeepsAPeakEqualToIt) {
  WeighingRequest request;
  request.pattern = PatternKind::Unit;
  QString glucose = QStringLiteral("C6H12O6");
  const std::vector<IsotopePeak> peaks = *Weigh(glucose, fixtures::OrdinaryTable(), request).pattern;
  ASSERT_EQ(peaks.size(), 3u);  // M+3 lies under 0.1 %
  request.cutoff = peaks.back().intensity;
  EXPECT_EQ(Weigh(glucose, fixtures::OrdinaryTable(), request).pattern->size(), 3u);
  request.cutoff = std::nextafter(peaks.back().intensity, 100.0);
  EXPECT_EQ(Weigh(glucose, fixtures::OrdinaryTable(), request).pattern->size(), 2u);
  request.cutoff = 100;
  EXPECT_EQ(Weigh(glucose, fixtures::OrdinaryTable(), request).pattern->size(), 1u);
  request.cutoff = 0;
  EXPECT_GT(Weigh(glucose, fixtures::OrdinaryTable(), request).pattern->size(), 3u);
}

struct RefusedCutOff {
  const char* name;
  double cutoff;
  const char* message;
};

using RefusedCutOffs = ::testing::TestWithParam<RefusedCutOff>;

TEST_P(RefusedCutOffs, AreNoPercentage) {
  const RefusedCutOff& c = GetParam();
  EXPECT_ERROR(CheckCutOff(c.cutoff, u"the cut-off"), ErrorCode::TypeMismatch, c.message);
  WeighingRequest request;
  request.pattern = PatternKind::Unit;
  request.cutoff = c.cutoff;
  QString water = QStringLiteral("H2O");
  const Weighing weighing = Weigh(water, fixtures::OrdinaryTable(), request);
  EXPECT_EQ(weighing.weight, 2 * H + O);
  EXPECT_ERROR((void)*weighing.pattern, ErrorCode::TypeMismatch, c.message);
}

const RefusedCutOff kRefusedCutOffs[] = {
    {"Negative", -0.5, "the cut-off -0.5 is no percentage of the largest peak, from 0 to 100"},
    {"PastTheLargest", 100.5, "the cut-off 100.5 is no percentage of the largest peak, from 0 to 100"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(),
     "the cut-off nan is no percentage of the largest peak, from 0 to 100"},
    {"Infinite", std::numeric_limits<double>::infinity(),
     "the cut-off inf is no percentage of the largest peak, from 0 to 100"},
    {"NegativeInfinite", -std::numeric_limits<double>::infinity(),
     "the cut-off -inf is no percentage of the largest peak, from 0 to 100"},
};
INSTANTIATE_TEST_SUITE_P(CutOff, RefusedCutOffs, ::testing::ValuesIn(kRefusedCutOffs),
                         [](const auto& info) { return std::string(info.param.name); });

// The fine pattern through the entry, of an ion at its m/z; its centroids
// at a resolving power that merges each nominal mass are the pattern by
// nominal mass again; a resolving power of no width is refused.
TEST(Weighing, GivesTheFinePatternAndItsCentroids) {
  WeighingRequest request;
  request.pattern = PatternKind::Fine;
  request.ion = QStringLiteral("[M+H]+");
  QString glucose = QStringLiteral("C6H12O6");
  const Weighing fine = Weigh(glucose, fixtures::OrdinaryTable(), request);
  ASSERT_TRUE(fine.pattern) << fine.pattern.failure->error.what();
  EXPECT_EQ(fine.pattern->size(), 6u);  // 13C, 17O, 2H at M+1; 18O, 13C2 at M+2
  EXPECT_NEAR(fine.pattern->front().mass, 181.070664550325, 1e-9);
  request.resolvingPower = 10'000;
  const std::vector<IsotopePeak> centroids = *Weigh(glucose, fixtures::OrdinaryTable(), request).pattern;
  request.pattern = PatternKind::Unit;
  const std::vector<IsotopePeak> unit = *Weigh(glucose, fixtures::OrdinaryTable(), request).pattern;
  ASSERT_EQ(centroids.size(), unit.size());
  for (std::size_t i = 0; i < unit.size(); ++i) {
    EXPECT_NEAR(centroids[i].mass, unit[i].mass, 1e-6);
    EXPECT_NEAR(centroids[i].intensity, unit[i].intensity, 0.01);
  }
  request.pattern = PatternKind::Fine;
  request.resolvingPower = -1;
  const Weighing refused = Weigh(glucose, fixtures::OrdinaryTable(), request);
  EXPECT_ERROR((void)*refused.pattern, ErrorCode::TypeMismatch, "the resolving power -1 is no resolving power above 0");
}

// A failure of the weight raises, whichever road it takes, with the same
// error; the caller's brackets are rewritten before the parse.
TEST(Weighing, ErrorsAreThoseOfTheWeightOnEveryRoad) {
  DataControl closed;
  const ElementTable none([&]() -> DataControl& { return closed; });
  for (const WeighingRequest& request : {WeighingRequest{}, Everything()}) {
    QString text = QStringLiteral("[H2O]");
    EXPECT_ERROR(Weigh(text, none, request), ErrorCode::NoElementTable, "no element table is open");
    EXPECT_EQ(text, QStringLiteral("(H2O)"));
    EXPECT_ERROR(Weigh(RewrittenFormula{u"(H2O)"}, none, request), ErrorCode::NoElementTable,
                 "no element table is open");
    QString deep = QStringLiteral("(").repeated(16384) + QStringLiteral("H");
    EXPECT_ERROR(Weigh(deep, fixtures::OrdinaryTable(), request), ErrorCode::Overflow,
                 "Overflow: the bracket at position 16384 nests groups 16384 deep; at most 16383 fit a count of 32767");
  }
}

// The batch weigher's quiet road (the weight and its remarks, on a view
// rewritten beforehand) and its detailed one (with the composition, on its
// own text) give the same weight to the bit, the same runs and hints, and
// the same errors, over generated texts of what the hints look for.
struct GeneratedLines {
  const char* name;
  std::vector<const char16_t*> pieces;
};

using QuietAndDetailed = ::testing::TestWithParam<GeneratedLines>;

TEST_P(QuietAndDetailed, GiveTheSameWeightsAndRemarks) {
  const ElementTable& table = fixtures::OrdinaryTable();
  const std::vector<const char16_t*>& pieces = GetParam().pieces;
  WeighingRequest quiet;
  quiet.hints = true;
  quiet.mass = MassKind::Average;
  WeighingRequest detailed = quiet;
  detailed.composition = true;
  Xorshift64 next(33);
  for (int n = 0; n < 4000; ++n) {
    QString text;
    for (int count = 1 + int(next() % 8); count > 0; --count) text += QString::fromUtf16(pieces[next() % pieces.size()]);
    const QString typed = text;
    const QString view = Rewritten(text);
    // Both roads read the text rewritten: as written, its square brackets
    // may hold labels, which only the text as written shows.
    text = view;
    QString quietError, detailedError;
    Weighing a, b;
    try {
      a = Weigh(RewrittenFormula{view}, table, quiet);
    } catch (const Error& error) {
      quietError = error.message();
    }
    try {
      b = Weigh(text, table, detailed);
    } catch (const Error& error) {
      detailedError = error.message();
    }
    ASSERT_EQ(quietError, detailedError) << typed.toStdString();
    ASSERT_TRUE(SameBits(a.weight, b.weight)) << typed.toStdString();
    ASSERT_TRUE(SameBits(*a.mass, *b.mass)) << typed.toStdString();
    ASSERT_EQ(a.skipped.size(), b.skipped.size()) << typed.toStdString();
    for (std::size_t i = 0; i < a.skipped.size(); ++i) {
      EXPECT_EQ(a.skipped[i].position, b.skipped[i].position) << typed.toStdString();
      EXPECT_EQ(a.skipped[i].text, b.skipped[i].text) << typed.toStdString();
    }
    ASSERT_EQ(a.hints.size(), b.hints.size()) << typed.toStdString();
    for (std::size_t i = 0; i < a.hints.size(); ++i) {
      const GeneralNumberForm numbers{QLocale::c()};
      EXPECT_EQ(a.hints[i].position, b.hints[i].position) << typed.toStdString();
      EXPECT_EQ(HintSentence(a.hints[i], HintLanguage::English, numbers),
                HintSentence(b.hints[i], HintLanguage::English, numbers))
          << typed.toStdString();
    }
  }
}

const GeneratedLines kGeneratedLines[] = {
    {"OrdinaryFormulas", {u"H", u"C", u"O", u"N", u"Cl", u"Na", u"2", u"3", u"12", u"(", u")", u"[", u"]", u"\uFF65", u"+"}},
    {"WhatTheHintsLookFor",
     {u"H", u"C", u"O", u"Co", u"Pr", u"Ac", u"Me", u"Boc", u"Ph", u"D", u"Xx", u"co", u"13", u"0.5", u".", u"(", u")",
      u"{", u"}", u"\u30FB", u"\uFF28", u"\u00B2", u" ", u"OH", u"5H2O"}},
    {"NumbersAndLimits", {u"H", u"O", u"9999999999", u"1e5", u"0", u".", u"((((", u"))", u"\U0001F600"}},
};
INSTANTIATE_TEST_SUITE_P(Lines, QuietAndDetailed, ::testing::ValuesIn(kGeneratedLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
