// The host's conversions of a put's argument to the member's declared type,
// without a bus: what each argument type becomes, and what is refused.
#include "platform/automation/host/coercion.h"

#include "platform/automation/wire/values.h"
#include "platform/core/error.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace pelorin::automation {
namespace {

const MemberDescription kText{QStringLiteral("Text1"), MemberAccess::ReadWrite, MemberType::Text, 1};
const MemberDescription kSingle{QStringLiteral("Weight"), MemberAccess::ReadWrite, MemberType::Single, 2};

class CoercionTest : public ::testing::Test {
 protected:
  // The general number form and the reading of text follow the user's
  // locale; these rows are written for the C locale.
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

struct Row {
  const char* name;
  QVariant argument;
  const MemberDescription* member;
  QVariant expected;
};

TEST_F(CoercionTest, ConvertsTheArgumentToTheMembersType) {
  const Row rows[] = {
      {"text from text, untouched", QStringLiteral(" CuSO4 "), &kText, QStringLiteral(" CuSO4 ")},
      {"text from true", true, &kText, QStringLiteral("True")},
      {"text from false", false, &kText, QStringLiteral("False")},
      {"text from a byte", QVariant::fromValue(uchar(200)), &kText, QStringLiteral("200")},
      {"text from a negative int", -42, &kText, QStringLiteral("-42")},
      {"text from a 64-bit int", QVariant::fromValue(qlonglong(-9007199254740993)), &kText,
       QStringLiteral("-9007199254740993")},
      {"text from the largest unsigned", QVariant::fromValue(std::numeric_limits<qulonglong>::max()), &kText,
       QStringLiteral("18446744073709551615")},
      {"text from a double, general form", 0.1, &kText, QStringLiteral("0.1")},
      {"text from a double, 15 digits", 2.0 / 3.0, &kText, QStringLiteral("0.666666666666667")},
      {"text from a large double, exponent form", 6.02214076e23, &kText, QStringLiteral("6.02214076E+23")},
      {"text from a whole double", 18.0, &kText, QStringLiteral("18")},
      {"text from a variant in a variant", QVariant::fromValue(wire::Variant{QVariant::fromValue(wire::Variant{7})}),
       &kText, QStringLiteral("7")},
      {"single from a double", 18.015, &kSingle, QVariant(18.015f)},
      {"single from an int", 3, &kSingle, QVariant(3.0f)},
      {"single from true", true, &kSingle, QVariant(-1.0f)},
      {"single from text with blanks", QStringLiteral(" 2.5 "), &kSingle, QVariant(2.5f)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QVariant got = host::ToMemberType(*row.member, row.argument);
    EXPECT_EQ(got.metaType(), row.expected.metaType());
    EXPECT_EQ(got, row.expected);
  }
}

struct Refusal {
  const char* name;
  QVariant argument;
  const MemberDescription* member;
  ErrorCode code;
  const char* message;
};

TEST_F(CoercionTest, RefusesWhatHasNoValueOfTheMembersType) {
  const Refusal rows[] = {
      {"text from a list", QStringList{QStringLiteral("a")}, &kText, ErrorCode::TypeMismatch,
       "Cannot convert an argument of D-Bus type 'as' to text for member Text1"},
      {"text from an empty value", QVariant(), &kText, ErrorCode::TypeMismatch,
       "Cannot convert an argument of an empty value to text for member Text1"},
      {"text from an unresolved object path", QVariant::fromValue(wire::ObjectPath{QStringLiteral("/exported/1")}),
       &kText, ErrorCode::TypeMismatch, "Cannot convert an argument of D-Bus type 'o' to text for member Text1"},
      {"single from text that is no number", QStringLiteral("H2O"), &kSingle, ErrorCode::TypeMismatch,
       "Cannot convert an argument of D-Bus type 's' to a single for member Weight"},
      {"single beyond its range", 1e39, &kSingle, ErrorCode::Overflow,
       "Overflow: 1E+39 does not fit a single for member Weight"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      host::ToMemberType(*row.member, row.argument);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), row.code);
      EXPECT_EQ(e.message(), QString::fromLatin1(row.message));
    }
  }
}

TEST_F(CoercionTest, SendsASingleAsTheDoubleOfExactlyItsValue) {
  EXPECT_EQ(host::ToWire(kSingle, QVariant(18.015f)), QVariant(double(18.015f)));
  EXPECT_EQ(host::ToWire(kText, QVariant(QStringLiteral("H2O"))), QVariant(QStringLiteral("H2O")));
  try {
    host::ToWire(kSingle, QVariant(QStringLiteral("H2O")));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::TypeMismatch);
    EXPECT_EQ(e.message(), QStringLiteral("Member Weight answered D-Bus type 's', not a single"));
  }
}

}  // namespace
}  // namespace pelorin::automation
