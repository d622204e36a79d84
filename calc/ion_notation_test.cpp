// The adduct notation [nM ± formula ± …]z±: what each good form reads, and
// the reason each bad one is refused.
#include "calc/ion_notation.h"

#include "platform/core/error.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pelorin {
namespace {

// "C2 H4 N": each part's symbol and count, in the adduct's order.
std::string PartsText(const Adduct& adduct) {
  QStringList parts;
  for (const Adduct::Part& part : adduct.parts)
    parts << (part.count == 1 ? part.symbol : part.symbol + QString::number(part.count));
  return parts.join(u' ').toStdString();
}

struct ReadCase {
  const char* name;
  const char16_t* text;
  int molecules;
  const char* parts;
  int charge;
};

using Reads = ::testing::TestWithParam<ReadCase>;

TEST_P(Reads, MoleculesPartsAndCharge) {
  const ReadCase& c = GetParam();
  const Adduct adduct = ParseAdduct(c.text);
  EXPECT_EQ(adduct.molecules, c.molecules);
  EXPECT_EQ(PartsText(adduct), c.parts);
  EXPECT_EQ(adduct.charge, c.charge);
  EXPECT_EQ(adduct.name, QString::fromUtf16(c.text).trimmed());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Reads,
    ::testing::Values(ReadCase{"RadicalCation", u"[M]+", 1, "", 1},
                      ReadCase{"Protonated", u"[M+H]+", 1, "H", 1},
                      ReadCase{"ThreeProtons", u"[M+3H]3+", 1, "H3", 3},
                      ReadCase{"Dimer", u"[2M+Na]+", 2, "Na", 1},
                      ReadCase{"LessWater", u"[M-H2O+H]+", 1, "H-1 O-1", 1},
                      ReadCase{"Formate", u"[M+HCOO]-", 1, "H C O2", -1},
                      ReadCase{"TwiceDeprotonated", u"[M-2H]2-", 1, "H-2", -2},
                      ReadCase{"Acetonitrile", u"[M+CH3CN+H]+", 1, "C2 H4 N", 1},
                      ReadCase{"SodiumLessTwoProtons", u"[M+Na-2H]-", 1, "Na H-2", -1},
                      ReadCase{"Ammonium", u"[M+NH4]+", 1, "N H4", 1},
                      ReadCase{"Deuteron", u"[M+D]+", 1, "D", 1},
                      // what joins and what leaves cancel
                      ReadCase{"NothingNet", u"[M+H-H]+", 1, "", 1},
                      ReadCase{"Superscripts", u"[M-2H]²⁻", 1, "H-2", -2},
                      ReadCase{"SuperscriptSign", u"[M+H]⁺", 1, "H", 1},
                      ReadCase{"MinusSign", u"[M−H]−", 1, "H-1", -1},
                      ReadCase{"Blanks", u"  [M+K]+ ", 1, "K", 1},
                      ReadCase{"Largest", u"[100M+100H]100+", 100, "H100", 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char16_t* text;
  const char* reason;
};

using Refusals = ::testing::TestWithParam<RefusalCase>;

TEST_P(Refusals, NameWhatIsWrong) {
  const RefusalCase& c = GetParam();
  try {
    ParseAdduct(c.text);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::NoIon);
    EXPECT_EQ(e.message().toStdString(),
              QStringLiteral("The adduct '%1' %2; an adduct is written [nM ± formula ± …]z±, "
                             "as [M+H]+, [2M+Na]+ or [M-H2O+H]+")
                  .arg(QString::fromUtf16(c.text).trimmed(), QString::fromUtf8(c.reason))
                  .toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Refusals,
    ::testing::Values(
        RefusalCase{"Empty", u"", "does not begin with '['"},
        RefusalCase{"NoBrackets", u"M+H", "does not begin with '['"},
        RefusalCase{"SmallM", u"[m+h]+", "has 'm' at position 2, where M should stand"},
        RefusalCase{"NoughtMolecules", u"[0M+H]+", "has 0 molecules of M"},
        RefusalCase{"TooManyMolecules", u"[101M+H]+", "has 101 molecules of M; at most 100"},
        RefusalCase{"UnknownElement", u"[M+Xx]+", "has 'Xx', which is no element symbol of the isotope table"},
        RefusalCase{"CapitalsOnly", u"[M+NA]+", "has 'A', which is no element symbol of the isotope table"},
        RefusalCase{"EmptyTerm", u"[M+]+", "has ']' at position 4, where an element symbol should stand"},
        RefusalCase{"CountAlone", u"[M+2]2+", "has ']' at position 5, where an element symbol should stand"},
        RefusalCase{"CountPastTheBound", u"[M+101H]+", "has a count of 101 at position 4; a count is 1 to 100"},
        RefusalCase{"NoughtCount", u"[M+0H]+", "has a count of 0 at position 4; a count is 1 to 100"},
        RefusalCase{"SubscriptPastTheBound", u"[M+H250]+", "has a subscript of 250 in 'H250'; a subscript is 1 to 100"},
        RefusalCase{"TooManyTerms", u"[M+H+H+H+H+H+H+H+H+H]+", "has more than 8 terms"},
        RefusalCase{"Unclosed", u"[M+H", "ends where '+', '-' or ']' should follow"},
        RefusalCase{"NoCharge", u"[M+H]", "has no charge: a sign follows ']', as in [M+H]+ or [M-2H]2-"},
        RefusalCase{"NoughtCharge", u"[M]0+", "has a charge of 0: an ion is charged"},
        RefusalCase{"ChargePastTheBound", u"[M]101+", "has a charge of 101; at most 100"},
        RefusalCase{"SignBeforeMagnitude", u"[M+2H]+2", "has '2' after its charge"},
        RefusalCase{"StrayCharacter", u"[M+H]x", "has 'x' at position 6, where its charge should stand"},
        RefusalCase{"Parenthesis", u"[M+(CH3)2CO]+", "has '(' at position 4, where an element symbol should stand"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KnownAdducts, OfferTheCommonIonsFirst) {
  QStringList names;
  for (const Adduct& adduct : KnownAdducts()) names << adduct.name;
  for (const char16_t* name : {u"[M]+", u"[M+H]+", u"[M+Na]+", u"[M+K]+", u"[M+NH4]+", u"[M+2H]2+", u"[M]-",
                               u"[M-H]-", u"[M+Cl]-", u"[M]2-"})
    EXPECT_TRUE(names.contains(QString::fromUtf16(name))) << names.join(u' ').toStdString();
  EXPECT_EQ(names.value(1), QStringLiteral("[M+H]+"));
}

}  // namespace
}  // namespace pelorin
