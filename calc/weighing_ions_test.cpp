#include "calc/weighing.h"

#include "elements/testing/ordinary_atoms.h"

#include <gtest/gtest.h>

#include <string>

namespace pelorin {
namespace {

// The fine pattern and its centroids read an ion of the notation, a charged
// formula as its own ion and a label at its nuclide, as the unit pattern
// does. First m/z by hand from isotopes.csv, the electrons counted:
// (2 × 18.010564683056 + 22.98976928195 − e), (95.95172965144 + 2e) / 2,
// 13.00335483534 + 4 × 1.007825031898.
struct FineIon {
  const char* name;
  const char16_t* formula;
  const char16_t* ion;
  double firstMz;
};

class FineIons : public ::testing::TestWithParam<FineIon> {};

TEST_P(FineIons, StandAtTheirMassToCharge) {
  const FineIon& c = GetParam();
  WeighingRequest request;
  request.pattern = PatternKind::Fine;
  request.ion = QString::fromUtf16(c.ion);
  for (const double resolvingPower : {0.0, 1000.0}) {
    request.resolvingPower = resolvingPower;
    QString text = QString::fromUtf16(c.formula);
    const Weighing weighing = Weigh(text, fixtures::OrdinaryTable(), request);
    ASSERT_TRUE(weighing.pattern) << weighing.pattern.failure->error.what();
    EXPECT_NEAR(weighing.pattern->front().mass, c.firstMz, 1e-6) << resolvingPower;
    EXPECT_DOUBLE_EQ(weighing.pattern->front().intensity, 100) << resolvingPower;
  }
}

const FineIon kFineIons[] = {
    {"TwoMoleculesAndSodium", u"H2O", u"[2M+Na]+", 59.010350068153},
    {"ChargedFormula", u"SO4^2-", u"", 47.976413405630},
    {"Labelled", u"[13C]H4", u"", 17.034654962932},
};
INSTANTIATE_TEST_SUITE_P(Ions, FineIons, ::testing::ValuesIn(kFineIons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
