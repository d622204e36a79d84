// The window's note beside the composition table, from what the
// calculation itself reports skipping in typed formulas and the hints on it.
#include "ui/formula_note.h"

#include "calc/formula_details.h"
#include "calc/formula_hints.h"
#include "elements/testing/ordinary_atoms.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct NoteCase {
  const char* name;
  const char16_t* typed;
  const char16_t* note;
};

using FormulaNoteCases = ::testing::TestWithParam<NoteCase>;

TEST_P(FormulaNoteCases, SaysWhatWasSkippedAndHints) {
  QString text = QString::fromUtf16(GetParam().typed);
  const ElementTable& table = fixtures::OrdinaryTable();
  const FormulaDetails details = FormulaWeightDetails(text, table);
  EXPECT_EQ(FormulaNote(details.skipped, FormulaHints(text, details.skipped, table)).toStdString(),
            QString::fromUtf16(GetParam().note).toStdString());
}

const NoteCase kNoteCases[] = {
    {"NothingSkipped", u"CuSO4\uFF655H2O", u""},
    {"Empty", u"", u""},
    // Blanks between terms change no weight.
    {"BlanksOnly", u"2 H2O + NaCl", u""},
    {"SkippedThenTheHint", u"CuSO4\u30FB5H2O",
     u"「・5」は読み飛ばしました。「・」は全角の中黒で区切りではありません（半角中黒「･」なら「CuSO4･5H2O」、249.677）。"},
    {"PastedFromTheWeb", u"CuSO\u2084\u00B75H\u2082O",
     u"「₄·5」「₂」は読み飛ばしました。「₄」は下付き文字です（半角なら「CuSO4･5H2O」、249.677）。"
     u"「·」は中黒に似た記号で区切りではありません（半角中黒「･」なら「CuSO4･5H2O」、249.677）。"},
    {"DigitBehindABlank", u"H 2O", u"「 2」は読み飛ばしました。"},
    {"SurplusCloser", u"H2O)NaCl", u"「)NaCl」は読み飛ばしました。"},
    {"EachRunOnce", u"'H'O", u"「'」は読み飛ばしました。"},
    {"ManyRuns", u"H!O#N$C%S&", u"「!」「#」「$」「%」などは読み飛ばしました。"},
    {"LongRun", u"H(O+)123456789012345", u"「)12345678901…」は読み飛ばしました。"},
    {"AtMostThreeHints", u"XxYyZzWw", u"「XxYyZzWw」は読み飛ばしました。元素表に「Xx」という元素はありません。"
                                      u"元素表に「Yy」という元素はありません。元素表に「Zz」という元素はありません。"},
};
INSTANTIATE_TEST_SUITE_P(Typed, FormulaNoteCases, ::testing::ValuesIn(kNoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
