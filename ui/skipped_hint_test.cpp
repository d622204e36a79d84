// The window's note on skipped characters, from what the calculation
// itself reports skipping in typed formulas.
#include "ui/skipped_hint.h"

#include "calc/formula_details.h"
#include "elements/testing/ordinary_atoms.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct HintCase {
  const char* name;
  const char16_t* typed;
  const char16_t* hint;
};

using SkippedHintCases = ::testing::TestWithParam<HintCase>;

TEST_P(SkippedHintCases, SaysWhatWasSkipped) {
  QString text = QString::fromUtf16(GetParam().typed);
  const FormulaDetails details = FormulaWeightDetails(text, fixtures::OrdinaryTable());
  EXPECT_EQ(SkippedHint(details.skipped).toStdString(), QString::fromUtf16(GetParam().hint).toStdString());
}

const HintCase kHintCases[] = {
    {"NothingSkipped", u"CuSO4\uFF655H2O", u""},
    {"Empty", u"", u""},
    // Blanks between terms change no weight.
    {"BlanksOnly", u"2 H2O + NaCl", u""},
    {"KatakanaMiddleDot", u"CuSO4\u30FBH2O",
     u"「・」は読み飛ばしました。水和物の区切りは「･」か「+」です。"},
    {"KatakanaMiddleDotAndTheDigitBehindIt", u"CuSO4\u30FB5H2O",
     u"「・5」は読み飛ばしました。水和物の区切りは「･」か「+」です。"},
    {"LatinMiddleDot", u"CuSO4\u00B75H2O",
     u"「·5」は読み飛ばしました。水和物の区切りは「･」か「+」です。"},
    {"PastedFromTheWeb", u"CuSO\u2084\u00B75H\u2082O",
     u"「₄·5」「₂」は読み飛ばしました。水和物の区切りは「･」か「+」です。"
     u"「₄·5」は「4･5」、「₂」は「2」と入力してください。"},
    {"FullWidth", u"\uFF28\uFF12\uFF2F", u"「Ｈ２Ｏ」は読み飛ばしました。「Ｈ２Ｏ」は「H2O」と入力してください。"},
    {"Superscript", u"Ca(OH)\u00B2", u"「²」は読み飛ばしました。「²」は「2」と入力してください。"},
    {"DigitBehindABlank", u"H 2O", u"「 2」は読み飛ばしました。"},
    {"SurplusCloser", u"H2O)NaCl", u"「)NaCl」は読み飛ばしました。"},
    {"EachRunOnce", u"'H'O", u"「'」は読み飛ばしました。"},
    {"ManyRuns", u"H!O#N$C%S&", u"「!」「#」「$」「%」などは読み飛ばしました。"},
    {"LongRun", u"H(O+)123456789012345",
     u"「)12345678901…」は読み飛ばしました。"},
};
INSTANTIATE_TEST_SUITE_P(Typed, SkippedHintCases, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
