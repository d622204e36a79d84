// How the window writes a weight beside its expanded uncertainty: the
// uncertainty to one or two significant digits, the weight to its last place.
#include "ui/uncertainty_note.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct RoundingCase {
  const char* name;
  double weight;
  double standardUncertainty;
  const char16_t* shown;  // k = 2: twice the standard uncertainty
};

using ExpandedUncertaintyCases = ::testing::TestWithParam<RoundingCase>;

TEST_P(ExpandedUncertaintyCases, RoundTheWeightToTheUncertaintysLastDigit) {
  const RoundingCase& c = GetParam();
  EXPECT_EQ(ExpandedUncertaintyText(c.weight, c.standardUncertainty, QLocale::c()).toStdString(),
            QString::fromUtf16(c.shown).toStdString());
}

const RoundingCase kRoundingCases[] = {
    // 0.000529: one digit, and the weight gets a fourth place it does not hold
    {"Water", 18.015, 2.6445e-4, u"18.0150 ± 0.0005 (k = 2)"},
    // 0.0135 begins with 1: two digits
    {"TwoDigitsFromOne", 110.978, 6.7577e-3, u"110.978 ± 0.014 (k = 2)"},
    {"TwoDigitsFromTwo", 100.0869, 1.2e-4, u"100.08690 ± 0.00024 (k = 2)"},
    {"OneDigitFromThree", 58.933194, 1.7321e-6, u"58.933194 ± 0.000003 (k = 2)"},
    // 0.00096 rounds to 0.0010, which begins with 1 and keeps two digits
    {"RoundedUpToOne", 12.3456789, 4.8e-4, u"12.3457 ± 0.0010 (k = 2)"},
    // Lead's interval: 1.039
    {"Units", 207.2, 0.519615, u"207.2 ± 1.0 (k = 2)"},
    // A million hydrogens: 155.9 rounds to 160, the weight to tens
    {"Tens", 1008000, 77.942, u"1008000 ± 160 (k = 2)"},
    {"BeyondFixedForm", 1.008e20, 7.7942e15, u"1.00800E+20 ± 1.6E+16 (k = 2)"},
    // 185.6165 is 185.616499999... as a double: rounded as it is shown
    {"HalfAsShown", 185.6165, 5.3374e-3, u"185.617 ± 0.011 (k = 2)"},
    {"CarriedThroughNines", 99.99996, 1.2e-3, u"100.0000 ± 0.0024 (k = 2)"},
    {"Exact", 0, 0, u"0 ± 0 (k = 2)"},
    {"NotFinite", 1e308, 1e308, u"1E+308 ± inf (k = 2)"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandedUncertaintyCases, ::testing::ValuesIn(kRoundingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandedUncertainty, TakesTheLocalesDecimalSeparator) {
  EXPECT_EQ(ExpandedUncertaintyText(18.015, 2.6445e-4, QLocale(QLocale::German)),
            QStringLiteral("18,0150 ± 0,0005 (k = 2)"));
  // and no thousands separator
  EXPECT_EQ(ExpandedUncertaintyText(1008000, 77.942, QLocale(QLocale::English)),
            QStringLiteral("1008000 ± 160 (k = 2)"));
}

// Why there is none: no standard atomic weight, and a whole weight of such
// an element is a mass number; or a table's weight other than the shipped one.
TEST(UncertaintyNote, SaysWhyThereIsNone) {
  struct Row {
    const char* name;
    WeightUncertainty uncertainty;
    const char16_t* note;
  };
  const Row rows[] = {
      {"a mass number", {std::nullopt, QStringLiteral("Tc"), 97, std::nullopt},
       u"不確かさ: 不明\nTc には標準原子量がありません。原子量 97 は最も長寿命の同位体の質量数で、測った値ではないため不確かさがありません。"},
      {"a user's measured weight", {std::nullopt, QStringLiteral("Tc"), 98.906, std::nullopt},
       u"不確かさ: 不明\nTc には標準原子量がありません。"},
      {"not the shipped weight", {std::nullopt, QStringLiteral("H"), 1.0079, 1.008},
       u"不確かさ: 不明\n元素表の H の原子量 1.0079 は、付属の元素表の 1.008 と異なります。"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(UncertaintyNote(row.uncertainty, QLocale::c()), QString::fromUtf16(row.note)) << row.name;
}

}  // namespace
}  // namespace pelorin
