// The hints on texts that other tools' notations mean otherwise, against
// the shipped table, in both of their languages; and silence for ordinary
// formulas.
#include "calc/formula_hints.h"

#include "calc/formula_details.h"
#include "elements/element_table.h"
#include "platform/core/xorshift.h"
#include "platform/data/data_control.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

// The TEST_F tests below use this fixture without a parameter, so they must not call GetParam().
class FormulaHintCases : public ::testing::TestWithParam<HintCase> {
 protected:
  // GoogleTest counts the parameterized tests and the TEST_F tests as separate suites, so this
  // runs once for each of them and has to build the view afresh each time.
  static void SetUpTestSuite() {
    view_ = std::make_unique<DataControl>();
    view_->DatabaseName = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
    view_->RecordSource = QStringLiteral("ATOMS");
    // Stands before Refresh so that an absent database is reported by name; ASSERT_TRUE returns
    // from this function at once, leaving the view unopened.
    ASSERT_TRUE(QFile::exists(view_->DatabaseName)) << "chemical.mdb was not built";
    view_->Refresh();
  }
  static void TearDownTestSuite() { view_.reset(); }
  static std::unique_ptr<DataControl> view_;
};
std::unique_ptr<DataControl> FormulaHintCases::view_;

TEST_P(FormulaHintCases, SayWhatWasReadAndWhatToType) {
  // The table gets at the view through a callable; the lambda needs no capture because view_ is
  // static.
  const ElementTable table([]() -> DataControl& { return *view_; });
  QString text = QString::fromUtf16(GetParam().typed);
  const QString typed = text;
  const FormulaDetails details = FormulaWeightDetails(text, table);
  // Takes `text`, not `typed`: the skipped runs and the hint positions refer to the formula after
  // its brackets were rewritten.
  const std::vector<FormulaHint> hints = FormulaHints(text, details.skipped, table);
  QString japanese;
  QStringList english;
  for (const FormulaHint& hint : hints) {
    // The C locale fixes the form of the weights, so that 249.677 has a point on any machine. The
    // Japanese sentences are joined without a separator, since each ends in its own "。".
    japanese += HintSentence(hint, HintLanguage::Japanese, GeneralNumberForm(QLocale::c()));
    english << HintSentence(hint, HintLanguage::English, GeneralNumberForm(QLocale::c()));
  }
  EXPECT_EQ(japanese.toStdString(), QString::fromUtf16(GetParam().japanese).toStdString());
  EXPECT_EQ(english.join(QLatin1String("; ")).toStdString(), GetParam().english);
  // A hint changes nothing of what was weighed.
  QString again = typed;
  // Compared exactly, not within a tolerance: the same text on the same table must give the same
  // double.
  EXPECT_EQ(FormulaWeightDetails(again, table).weight, details.weight);
  // A parse that found the formula quiet found one without hints.
  QString noted = typed;
  // The rule holds in one direction only. Fe0.95O, 14CO2 and PrCl3 are not quiet, yet their rows
  // below expect no hint; a quiet formula with a hint would be the error, as a caller trusting the
  // flag would lose it.
  if (FormulaWeightNotingSkips(noted, table).quiet) {
    EXPECT_TRUE(hints.empty());
  }
}

// The parse finds ordinary formulas quiet, so that the batch weigher need
// not ask the hints; and what it finds quiet, the hints find nothing in,
// over generated texts of the characters and runs they look for.
TEST_F(FormulaHintCases, AQuietParseHasNoHints) {
  const ElementTable table([]() -> DataControl& { return *view_; });
  for (const char16_t* quiet : {u"H2O", u"2H2O", u"CuSO4\uFF655H2O", u"(Co(NH3)6)Cl3", u"CH3COOH", u"Ca3(PO4)2",
                                u"C6H12O6+3O2", u"Na", u""}) {
    QString text = QString::fromUtf16(quiet);
    EXPECT_TRUE(FormulaWeightNotingSkips(text, table).quiet) << text.toStdString();
  }
  // Not quiet means only that the hints must be asked. Some of these do yield one, such as 13CO2,
  // and others none, such as 14CO2.
  for (const char16_t* loud : {u"13CO2", u"14CO2", u"PrOH", u"PrCl3", u"AcOH", u"Fe0.95O", u"CuSO4.5H2O", u"D2O",
                               u"H 2O", u"H2O)", u"\uFF28\uFF12\uFF2F", u"CuSO4\u30FB5H2O"}) {
    QString text = QString::fromUtf16(loud);
    EXPECT_FALSE(FormulaWeightNotingSkips(text, table).quiet) << text.toStdString();
  }
  // Pieces are joined without regard to sense, so that runs form across their borders: "2", "."
  // and "5H2O" make 2.5H2O. Near misses stand beside the real groups, such as Bo by Boc and Pi by
  // Piv.
  static const char16_t* const kPieces[] = {
      u"H", u"C", u"O", u"N", u"Cl", u"Co", u"Pr", u"Ac", u"Ts", u"Me", u"Boc", u"Bo", u"Piv", u"Pi", u"Ph",
      u"D", u"Xx", u"co", u"2", u"13", u"127", u"1234", u"0.5", u".", u"(", u")", u"[", u"}", u"+",
      u"\uFF65", u"\u30FB", u"\uFF28", u"\u00B2", u" ", u"OH", u"5H2O"};
  // A constant seed gives the same texts on each run, so a failure can be repeated.
  pelorin::Xorshift64 next(7);
  int quiet = 0;
  for (int n = 0; n < 20000; ++n) {
    QString text;
    for (int pieces = 1 + int(next() % 7); pieces > 0; --pieces) text += QString::fromUtf16(kPieces[next() % std::size(kPieces)]);
    const QString typed = text;
    // Some generated texts may make the weighing throw; such a text is dropped and the loop goes
    // on.
    try {
      const NotedWeight noted = FormulaWeightNotingSkips(text, table);
      if (!noted.quiet) continue;
      ++quiet;
      QString again = typed;
      const FormulaDetails details = FormulaWeightDetails(again, table);
      EXPECT_TRUE(details.skipped.empty()) << typed.toStdString();
      EXPECT_TRUE(FormulaHints(again, details.skipped, table).empty()) << typed.toStdString();
    } catch (const std::exception&) {
    }
  }
  // Guards against an empty success: were the parse to call nothing quiet, the checks in the loop
  // would never run.
  EXPECT_GT(quiet, 1000);
}

// What lies behind a surplus ")" is read by nobody, however long: the hints
// on it end after a few, and a letter run longer than any symbol raises
// nothing.
TEST_F(FormulaHintCases, ALongTailBehindASurplusCloserIsNoError) {
  const ElementTable table([]() -> DataControl& { return *view_; });
  // One run of 32000 capitals, one capital with 32000 small letters behind it, and 16000 groups
  // that could each ask for a hint.
  for (const QString& tail : {QString(32000, u'X'), u'Q' + QString(32000, u'q'), QStringLiteral("Me").repeated(16000)}) {
    QString text = QStringLiteral("H2O)") + tail;
    const FormulaDetails details = FormulaWeightDetails(text, table);
    // Only H2O before the closer counts: 2 × 1.008 + 15.999 = 18.015.
    EXPECT_NEAR(details.weight, 18.015, 1e-9);
    const std::vector<FormulaHint> hints = FormulaHints(text, details.skipped, table);
    EXPECT_FALSE(hints.empty()) << tail.left(4).toStdString();
    // Looser than the "eight or so" that the header promises, so that the exact cut-off may move a
    // little.
    EXPECT_LE(hints.size(), 10u) << tail.left(4).toStdString();
  }
}

// Weights are those of the shipped table and change with it. Each suggestion replaces one group
// and leaves the others as the rules read them: for EtOAc, (C2H5)OAc still counts Ac as the
// element, 45.061 + 227 = 272.061, while EtO(C2H3O) still skips Et and gives 59.044. Two empty
// sentences mean that no hint may appear.
const HintCase kHintCases[] = {
    // Read as other tools mean them, silently by the rules.
    {"HydrateWithAPoint", u"CuSO4.5H2O",
     u"「4.5」の「.」は小数点と読みました（水和物なら「CuSO4･5H2O」、249.677）。",
     "'.' in 4.5 read as a decimal point; a hydrate is CuSO4･5H2O (249.677)"},
    {"HydrateOfTenWithAPoint", u"Na2CO3.10H2O",
     u"「3.10」の「.」は小数点と読みました（水和物なら「Na2CO3･10H2O」、286.13753856）。",
     "'.' in 3.10 read as a decimal point; a hydrate is Na2CO3･10H2O (286.13753856)"},
    {"IsotopeLabel", u"13CO2", u"「13C」の13は係数と読みました（同位体は書けません）。",
     "13 in 13C read as a coefficient, not a mass number; isotopes cannot be written"},
    {"IsotopeLabelInABracket", u"[13C]O2", u"「13C」の13は係数と読みました（同位体は書けません）。",
     "13 in 13C read as a coefficient, not a mass number; isotopes cannot be written"},
    {"IsotopeLabelOfNitrogen", u"15NH3", u"「15N」の15は係数と読みました（同位体は書けません）。",
     "15 in 15N read as a coefficient, not a mass number; isotopes cannot be written"},
    {"Deuterium", u"D2O", u"重水素「D」は元素表にありません。", "D (deuterium) is not in the element table"},
    {"Tritium", u"T2O", u"三重水素「T」は元素表にありません。", "T (tritium) is not in the element table"},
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
    {"IsotopeLabelBehindASeparator", u"H2O+13CO2", u"「13C」の13は係数と読みました（同位体は書けません）。",
     "13 in 13C read as a coefficient, not a mass number; isotopes cannot be written"},
    {"IsotopeLabelOfThreeDigits", u"127I", u"「127I」の127は係数と読みました（同位体は書けません）。",
     "127 in 127I read as a coefficient, not a mass number; isotopes cannot be written"},
    {"GroupsTogether", u"EtOAc",
     u"「Et」は読み飛ばしました（エチル基なら「(C2H5)OAc」、272.061）。"
     u"「Ac」は元素記号と読みました（アセチル基なら「EtO(C2H3O)」、59.044）。",
     "Et was skipped; as ethyl it is (C2H5)OAc (272.061); "
     "Ac was read as an element; as acetyl it is EtO(C2H3O) (59.044)"},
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

    // Ordinary formulas, and fractions and coefficients as meant.
    {"Water", u"H2O", u"", ""},
    {"CoefficientOfHydrogen", u"2H2O", u"", ""},
    {"CoefficientOfTheHydrate", u"CuSO4\uFF655H2O", u"", ""},
    {"CoefficientAsATerm", u"5H2O", u"", ""},
    {"CoefficientOfSalt", u"3NaCl", u"", ""},
    {"CoefficientOfCarbonBeyondItsIsotopes", u"14CO2", u"", ""},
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
