// The finder's chemical rules against formulas worked by hand: rings and
// double bonds, the element ratios' extended ranges and the multiple
// element counts of the Seven Golden Rules.
#include "calc/formula_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelorin {
namespace {

struct RuleCase {
  const char* name;
  std::vector<int> counts;  // C H N O P S
  int twiceRdbe;
  bool plausible;
};

using Rules = ::testing::TestWithParam<RuleCase>;

TEST_P(Rules, JudgeAsWorkedByHand) {
  const RuleCase& c = GetParam();
  std::vector<const ElementIsotopes*> elements;
  for (const char16_t* symbol : {u"C", u"H", u"N", u"O", u"P", u"S"}) elements.push_back(IsotopesOf(symbol));
  const FormulaRules rules(elements);
  EXPECT_EQ(rules.TwiceRdbe(c.counts), c.twiceRdbe);
  EXPECT_EQ(rules.Plausible(c.counts), c.plausible);
}

// 2 × RDBE = 2 + 2C - H + N + P.
INSTANTIATE_TEST_SUITE_P(
    Formulas, Rules,
    ::testing::Values(RuleCase{"Caffeine", {8, 10, 4, 2, 0, 0}, 12, true},
                      RuleCase{"GlucosePhosphateHasOCOfOneAndAHalf", {6, 13, 0, 9, 1, 0}, 2, true},
                      RuleCase{"AtpHasNOPAllAboveThreeWithinCaps", {10, 16, 5, 13, 3, 0}, 14, true},
                      RuleCase{"HalfARingIsNoMolecule", {5, 14, 1, 1, 0, 0}, -1, false},
                      RuleCase{"FewerThanNoRings", {2, 8, 0, 0, 0, 0}, -2, false},
                      RuleCase{"HydrogenPastSixToACarbon", {1, 7, 3, 0, 2, 0}, 2, false},
                      RuleCase{"OxygenPastThreeToACarbon", {1, 2, 0, 4, 0, 0}, 2, false},
                      RuleCase{"NoCarbonWhereCarbonMayBe", {0, 3, 0, 4, 1, 0}, 0, false},
                      RuleCase{"NOPSAllAboveOneCapSulfurBelowThree", {20, 38, 2, 6, 2, 3}, 8, false},
                      RuleCase{"OPSAllAboveOneCapOxygenBelowFourteen", {30, 60, 0, 14, 2, 2}, 4, false},
                      RuleCase{"NOSAllAboveSixCapOxygenBelowFourteen", {40, 60, 8, 14, 0, 7}, 30, false},
                      RuleCase{"NOSAllAboveSixWithinCaps", {40, 60, 8, 13, 0, 7}, 30, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rules, AnIonThatAddsNoAtomsMayBeAnEvenElectronIon) {
  std::vector<const ElementIsotopes*> elements;
  for (const char16_t* symbol : {u"C", u"H", u"N", u"O"}) elements.push_back(IsotopesOf(symbol));
  const std::vector<int> choline = {5, 14, 1, 1};  // 2 × RDBE = -1: with the charge's half, 0
  EXPECT_FALSE(FormulaRules(elements).Plausible(choline));
  EXPECT_TRUE(FormulaRules(elements, true).Plausible(choline));
  EXPECT_FALSE(FormulaRules(elements, true).Plausible(std::vector<int>{5, 16, 1, 1}));  // -3: below 0
}

TEST(Rules, ValencesFollowTheMainGroups) {
  struct Valence {
    int atomicNumber, valence;
  };
  for (const Valence v : {Valence{1, 1}, {6, 4}, {7, 3}, {8, 2}, {9, 1}, {14, 4}, {15, 3}, {16, 2}, {17, 1},
                          {35, 1}, {11, 1}, {20, 2}, {5, 3}, {18, 0}, {26, 2}})
    EXPECT_EQ(RdbeValence(v.atomicNumber), v.valence) << v.atomicNumber;
}

}  // namespace
}  // namespace pelorin
