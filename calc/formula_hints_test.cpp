// The hints on texts that other tools' notations mean otherwise, against
// the shipped table, in both of their languages; and silence for ordinary
// formulas.
#include "calc/formula_hints.h"

#include "calc/chemist_reading.h"
#include "calc/formula_details.h"
#include "elements/element_table.h"
#include "platform/core/xorshift.h"
#include "elements/testing/shipped_table_test.h"

#include <QStringList>

#include <gtest/gtest.h>


namespace pelorin {
namespace {

// Checks typed formulas end to end: each row's text is weighed, the runs its parse skipped go to
// the hint finder, and the resulting sentences are compared in both languages. Three further tests
// feed lists, generated texts and very long texts through the same calls. They share one database
// view, opened once per suite, while each test builds its own element table on it. Weighing takes
// the text by reference and may rewrite its brackets, so hints are sought in the text as weighing
// left it, and a second weighing starts from a saved copy.
struct HintCase {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold only
  // ASCII letters, digits or underscores.
  const char* name;
  const char16_t* typed;
  const char16_t* japanese;  // every hint's sentence, in order
  const char* english;       // every hint's reason, "; " between them
};

class FormulaHintCases : public fixtures::ShippedTableTest<::testing::TestWithParam<HintCase>> {};

TEST_P(FormulaHintCases, SayWhatWasReadAndWhatToType) {
  const ElementTable& table = Table();
  QString text = QString::fromUtf16(GetParam().typed);
  const QString typed = text;
  const FormulaDetails details = FormulaWeightDetails(text, table);
  const std::vector<FormulaHint> hints = FormulaHints(text, details.skipped, table);
  QString japanese;
  QStringList english;
  for (const FormulaHint& hint : hints) {
    japanese += HintSentence(hint, HintLanguage::Japanese, GeneralNumberForm(QLocale::c()));
    english << HintSentence(hint, HintLanguage::English, GeneralNumberForm(QLocale::c()));
  }
  EXPECT_EQ(japanese.toStdString(), QString::fromUtf16(GetParam().japanese).toStdString());
  EXPECT_EQ(english.join(QLatin1String("; ")).toStdString(), GetParam().english);
  // Every suggestion was weighed: read by the rules it is whole and draws
  // no hint, and weighs what the hint says.
  for (const FormulaHint& hint : hints) {
    if (hint.suggestion.isEmpty()) continue;
    QString suggested = hint.suggestion;
    const FormulaDetails read = FormulaWeightDetails(suggested, table);
    EXPECT_TRUE(std::none_of(read.skipped.begin(), read.skipped.end(), IsTellingRun)) << hint.suggestion.toStdString();
    EXPECT_TRUE(FormulaHints(suggested, read.skipped, table).empty()) << hint.suggestion.toStdString();
    EXPECT_EQ(read.weight, *hint.suggestedWeight) << hint.suggestion.toStdString();
  }
  // A hint changes nothing of what was weighed.
  QString again = typed;
  EXPECT_EQ(FormulaWeightDetails(again, table).weight, details.weight);
  // A parse that found the formula quiet found one without hints.
  QString noted = typed;
  if (FormulaWeightNotingSkips(noted, table).quiet) {
    EXPECT_TRUE(hints.empty());
  }
}

// The parse finds ordinary formulas quiet, so that the batch weigher need
// not ask the hints; and what it finds quiet, the hints find nothing in,
// nor the chemist's reading in the text as written, over generated texts
// of the characters and runs they look for.
TEST_F(FormulaHintCases, AQuietParseHasNoHints) {
  const ElementTable& table = Table();
  for (const char16_t* quiet : {u"H2O", u"2H2O", u"CuSO4\uFF655H2O", u"(Co(NH3)6)Cl3", u"CH3COOH", u"Ca3(PO4)2",
                                u"C6H12O6+3O2", u"Na", u"K3[Fe(CN)6]", u"NaCl", u"Co(NH3)6Cl3", u"3H2O", u""}) {
    QString text = QString::fromUtf16(quiet);
    EXPECT_TRUE(FormulaWeightNotingSkips(text, table).quiet) << text.toStdString();
  }
  for (const char16_t* loud : {u"13CO2", u"14CO2", u"PrOH", u"PrCl3", u"AcOH", u"Fe0.95O", u"CuSO4.5H2O", u"D2O",
                               u"Fe3+", u"NH4+", u"[2H]2O", u"Fe(III)", u"co2", u"Ac2O",
                               u"H 2O", u"H2O)", u"\uFF28\uFF12\uFF2F", u"CuSO4\u30FB5H2O"}) {
    QString text = QString::fromUtf16(loud);
    EXPECT_FALSE(FormulaWeightNotingSkips(text, table).quiet) << text.toStdString();
  }
  static const char16_t* const kPieces[] = {
      u"H", u"C", u"O", u"N", u"Cl", u"Co", u"Pr", u"Ac", u"Ts", u"Me", u"Boc", u"Bo", u"Piv", u"Pi", u"Ph",
      u"D", u"Xx", u"co", u"2", u"13", u"127", u"1234", u"0.5", u".", u"(", u")", u"[", u"}", u"+",
      u"\uFF65", u"\u30FB", u"\uFF28", u"\u00B2", u" ", u"OH", u"5H2O", u"]", u"-", u"^", u"T", u"\u207A"};
  pelorin::Xorshift64 next(7);
  int quiet = 0;
  for (int n = 0; n < 20000; ++n) {
    QString text;
    for (int pieces = 1 + int(next() % 7); pieces > 0; --pieces) text += QString::fromUtf16(kPieces[next() % std::size(kPieces)]);
    const QString typed = text;
    try {
      const NotedWeight noted = FormulaWeightNotingSkips(text, table);
      if (!noted.quiet) continue;
      ++quiet;
      QString again = typed;
      const FormulaDetails details = FormulaWeightDetails(again, table);
      EXPECT_TRUE(details.skipped.empty()) << typed.toStdString();
      EXPECT_TRUE(FormulaHints(again, details.skipped, table).empty()) << typed.toStdString();
      EXPECT_FALSE(ChemistReadingHint(typed, table)) << typed.toStdString();
    } catch (const std::exception&) {
    }
  }
  EXPECT_GT(quiet, 1000);
}

// What lies behind a surplus ")" is read by nobody, however long: the hints
// on it end after a few, and a letter run longer than any symbol raises
// nothing.
TEST_F(FormulaHintCases, ALongTailBehindASurplusCloserIsNoError) {
  const ElementTable& table = Table();
  for (const QString& tail : {QString(32000, u'X'), u'Q' + QString(32000, u'q'), QStringLiteral("Me").repeated(16000)}) {
    QString text = QStringLiteral("H2O)") + tail;
    const FormulaDetails details = FormulaWeightDetails(text, table);
    EXPECT_NEAR(details.weight, 18.015, 1e-9);
    const std::vector<FormulaHint> hints = FormulaHints(text, details.skipped, table);
    EXPECT_FALSE(hints.empty()) << tail.left(4).toStdString();
    EXPECT_LE(hints.size(), 10u) << tail.left(4).toStdString();
  }
}

const HintCase kHintCases[] = {
    // Read as other tools mean them, silently by the rules.
    {"HydrateWithAPoint", u"CuSO4.5H2O",
     u"「4.5」の「.」は小数点と読みました（水和物なら「CuSO4･5H2O」、249.677）。",
     "'.' in 4.5 read as a decimal point; a hydrate is CuSO4･5H2O (249.677)"},
    {"HydrateOfTenWithAPoint", u"Na2CO3.10H2O",
     u"「3.10」の「.」は小数点と読みました（水和物なら「Na2CO3･10H2O」、286.13753856）。",
     "'.' in 3.10 read as a decimal point; a hydrate is Na2CO3･10H2O (286.13753856)"},
    {"IsotopeLabel", u"13CO2",
     u"「13C」の13は係数と読みました（式量に同位体は書けません。精密な値は「[13C]」と書けば標識と読みます）。",
     "13 in 13C read as a coefficient, not a mass number; the weight counts no isotope, and the exact figures read a label written [13C]"},
    {"IsotopeLabelInABracket", u"[13C]O2",
     u"",
     ""},
    {"IsotopeLabelOfNitrogen", u"15NH3",
     u"「15N」の15は係数と読みました（式量に同位体は書けません。精密な値は「[15N]」と書けば標識と読みます）。",
     "15 in 15N read as a coefficient, not a mass number; the weight counts no isotope, and the exact figures read a label written [15N]"},
    {"Deuterium", u"D2O",
     u"重水素「D」は元素表にありません（精密な値は水素2と読みます）。",
     "D (deuterium) is not in the element table; the exact figures read it as hydrogen-2"},
    {"Tritium", u"T2O",
     u"三重水素「T」は元素表にありません（精密な値は水素3と読みます）。",
     "T (tritium) is not in the element table; the exact figures read it as hydrogen-3"},
    {"GroupReadAsAnotherElement", u"Ph3P",
     u"「Ph」は「H」と読みました（フェニル基なら「(C6H5)3P」、262.291761998）。",
     "Ph was read as H; as phenyl it is (C6H5)3P (262.291761998)"},
    {"GroupSkipped", u"MeOH", u"「Me」は読み飛ばしました（メチル基なら「(CH3)OH」、32.042）。",
     "Me was skipped; as methyl it is (CH3)OH (32.042)"},
    {"GroupThatIsAnElement", u"AcOH",
     u"「Ac」は元素記号と読みました（アセチル基なら「(C2H3O)OH」、60.052）。",
     "Ac was read as an element; as acetyl it is (C2H3O)OH (60.052)"},
    // Nothing skipped and nothing but ASCII: hints that the parse, telling
    // an ordinary formula quiet, must leave to the whole look.
    {"GroupThatIsAnElementBeforeOH", u"PrOH",
     u"「Pr」は元素記号と読みました（プロピル基なら「(C3H7)OH」、60.096）。",
     "Pr was read as an element; as propyl it is (C3H7)OH (60.096)"},
    {"IsotopeLabelBehindASeparator", u"H2O+13CO2",
     u"「13C」の13は係数と読みました（式量に同位体は書けません。精密な値は「[13C]」と書けば標識と読みます）。",
     "13 in 13C read as a coefficient, not a mass number; the weight counts no isotope, and the exact figures read a label written [13C]"},
    {"IsotopeLabelOfThreeDigits", u"127I",
     u"「127I」の127は係数と読みました（式量に同位体は書けません。精密な値は「[127I]」と書けば標識と読みます）。",
     "127 in 127I read as a coefficient, not a mass number; the weight counts no isotope, and the exact figures read a label written [127I]"},
    {"GroupsTogether", u"EtOAc",
     u"「Et」は読み飛ばしました（エチル基なら「(C2H5)O(C2H3O)」、88.106）。「Ac」は元素記号と読みました（アセチル基なら「(C2H5)O(C2H3O)」、88.106）。",
     "Et was skipped; as ethyl it is (C2H5)O(C2H3O) (88.106); Ac was read as an element; as acetyl it is (C2H5)O(C2H3O) (88.106)"},
    {"GroupWithNothingToSuggest", u"Me", u"「Me」は読み飛ばしました（メチル基なら「(CH3)」、15.035）。",
     "Me was skipped; as methyl it is (CH3) (15.035)"},
    {"DotWithNothingToSuggest", u"\u30FB",
     u"「・」は全角の中黒で区切りではありません（区切りは半角中黒「･」か「+」）。",
     "・ is U+30FB, no separator; the separators are U+FF65 and +"},
    {"PointWithNothingToSuggest", u"Xx4.5Qq",
     u"元素表に「Xx」という元素はありません。「4.5」の「.」は小数点と読みました（水和物の区切りは「･」か「+」）。"
     u"元素表に「Qq」という元素はありません。",
     "the element table has no element Xx; '.' in 4.5 read as a decimal point; hydrates are separated by U+FF65 "
     "or +; the element table has no element Qq"},
    {"UnknownSymbol", u"Xx2", u"元素表に「Xx」という元素はありません。", "the element table has no element Xx"},
    {"FullWidth", u"\uFF28\uFF12\uFF2F", u"「Ｈ２Ｏ」は全角文字です（半角なら「H2O」、18.015）。",
     "Ｈ２Ｏ is full-width; in ASCII it is H2O (18.015)"},
    {"Superscript", u"Ca(OH)\u00B2", u"「²」は上付き文字です（半角なら「Ca(OH)2」、74.092）。",
     "² is superscript; in ASCII it is Ca(OH)2 (74.092)"},
    {"KatakanaMiddleDot", u"CuSO4\u30FB5H2O",
     u"「・」は全角の中黒で区切りではありません（半角中黒「･」なら「CuSO4･5H2O」、249.677）。",
     "・ is U+30FB, no separator; with the halfwidth middle dot U+FF65 it is CuSO4･5H2O (249.677)"},

    {"RomanNumeral", u"Fe(III)",
     u"「(III)」は酸化数ではなく3 Iと読みました（酸化数は重さを変えません：「Fe」、55.845）。",
     "(III) read as 3 I, not as an oxidation state, which changes no weight: Fe (55.845)"},
    {"AceticAnhydride", u"Ac2O",
     u"「Ac」は元素記号と読みました（アセチル基なら「(C2H3O)2O」、102.089）。",
     "Ac was read as an element; as acetyl it is (C2H3O)2O (102.089)"},
    {"Acetate", u"NaOAc",
     u"「Ac」は元素記号と読みました（アセチル基なら「NaO(C2H3O)」、82.03376928）。",
     "Ac was read as an element; as acetyl it is NaO(C2H3O) (82.03376928)"},
    {"AcetateInBrackets", u"Pd(OAc)2",
     u"「Ac」は元素記号と読みました（アセチル基なら「Pd(O(C2H3O))2」、224.508）。",
     "Ac was read as an element; as acetyl it is Pd(O(C2H3O))2 (224.508)"},
    {"LowerCaseCarbonDioxide", u"co2",
     u"「co2」はCoと読みました（大文字なら「CO2」、44.009）。",
     "co2 read as Co; in capitals it is CO2 (44.009)"},
    {"LowerCasePermanganate", u"kmno4",
     u"「kmno4」はNoと読みました（大文字なら「KMnO4」、158.032343）。",
     "kmno4 read as No; in capitals it is KMnO4 (158.032343)"},
    {"RadioactiveLabel", u"235UF6",
     u"「235U」の235は係数と読みました（式量に同位体は書けません。精密な値は「[235U]」と書けば標識と読みます）。",
     "235 in 235U read as a coefficient, not a mass number; the weight counts no isotope, and the exact figures read a label written [235U]"},
    {"LabelOfPotassium40", u"40KCl",
     u"「40K」の40は係数と読みました（式量に同位体は書けません。精密な値は「[40K]」と書けば標識と読みます）。",
     "40 in 40K read as a coefficient, not a mass number; the weight counts no isotope, and the exact figures read a label written [40K]"},
    {"CoefficientOfWater", u"3H2O",
     u"",
     ""},
    {"DashBetweenTerms", u"C6H12O6\u2013H2O",
     u"「–」は区切りではなく、後ろも足しました（差し引く式は書けません）。",
     "– is no separator: what follows it is added, and a loss cannot be written"},
    {"SuperscriptMassNumber", u"\u00B9\u00B3CO2",
     u"",
     ""},
    {"SuperscriptMassNumberOfHydrogen", u"\u00B2H2O",
     u"",
     ""},
    {"SubscriptsAndACharge", u"SO\u2084\u00B2\u207B",
     u"「₄」は下付き文字です（半角なら「SO4」、96.056）。",
     "₄ is subscript; in ASCII it is SO4 (96.056)"},
    {"DotAndBlank", u"CuSO4\u2219 5H2O",
     u"「∙」は中黒に似た記号で区切りではありません（半角中黒「･」なら「CuSO4･5H2O」、249.677）。",
     "∙ is U+2219, no separator; with the halfwidth middle dot U+FF65 it is CuSO4･5H2O (249.677)"},
    {"IsoPrefix", u"iPrOH",
     u"「iPr」は「Pr」と読みました（プロピル基なら「(C3H7)OH」、60.096）。",
     "iPr was read as Pr; as propyl it is (C3H7)OH (60.096)"},
    {"NormalPrefix", u"nBu4NBr",
     u"「nBu」は「U」と読みました（ブチル基なら「(C4H9)4NBr」、322.375）。",
     "nBu was read as U; as butyl it is (C4H9)4NBr (322.375)"},
    {"TertiaryPrefixWithHyphen", u"t-BuOH",
     u"「t-Bu」は「U」と読みました（ブチル基なら「(C4H9)OH」、74.123）。",
     "t-Bu was read as U; as butyl it is (C4H9)OH (74.123)"},
    {"IndefiniteHydrate", u"Fe2O3\u00B7nH2O",
     u"「·」は中黒に似た記号で区切りではありません（区切りは半角中黒「･」か「+」）。「n」は数ではなくNと読みました（数は数字で書きます）。",
     "· is U+00B7, no separator; the separators are U+FF65 and +; n is no number and was read as N; write the count in digits"},
    {"Ferricyanide", u"K3[Fe(CN)6]",
     u"",
     ""},
    {"Salt", u"NaCl",
     u"",
     ""},
    {"Hexaammine", u"Co(NH3)6Cl3",
     u"",
     ""},
    // Ordinary formulas, and fractions and coefficients as meant.
    {"Water", u"H2O", u"", ""},
    {"CoefficientOfHydrogen", u"2H2O", u"", ""},
    {"CoefficientOfTheHydrate", u"CuSO4\uFF655H2O", u"", ""},
    {"CoefficientAsATerm", u"5H2O", u"", ""},
    {"CoefficientOfSalt", u"3NaCl", u"", ""},
    {"CoefficientOfCarbonBeyondItsMassNumbers", u"12H2O", u"", ""},
    {"Complex", u"[Co(NH3)6]Cl3", u"", ""},
    {"AceticAcid", u"CH3COOH", u"", ""},
    {"FractionAtTheEnd", u"H1.5", u"", ""},
    {"FractionOfWustite", u"Fe0.95O", u"", ""},
    {"FractionsOfACuprate", u"La1.85Sr0.15CuO4", u"", ""},
    {"PraseodymiumChloride", u"PrCl3", u"", ""},
    {"PraseodymiumHydroxide", u"Pr(OH)3", u"", ""},
    {"Empty", u"", u"", ""},
};
// Names the tests by their row instead of by index, so that a failure shows which formula it was.
INSTANTIATE_TEST_SUITE_P(Typed, FormulaHintCases, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
