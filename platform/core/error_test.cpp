#include "platform/core/error.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(ThrowOverflow, NamesTheQuantity) {
  try {
    ThrowOverflow(QStringLiteral("bracket position"));
    FAIL() << "no overflow";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::Overflow);
    EXPECT_STREQ(error.what(), "Overflow: bracket position exceeds 32767");
  }
}

TEST(ErrorCodeName, NamesAreStable) {
  EXPECT_STREQ(ErrorCodeName(ErrorCode::NoElementTable), "NoElementTable");
  EXPECT_STREQ(ErrorCodeName(ErrorCode::NotOwner), "NotOwner");
}

TEST(ErrorCodeName, EveryNameLeadsBackToItsCode) {
  for (int i = 0; i <= static_cast<int>(ErrorCode::BadEquation); ++i) {  // BadEquation comes last
    const auto code = static_cast<ErrorCode>(i);
    EXPECT_EQ(ErrorCodeByName(QString::fromLatin1(ErrorCodeName(code))), code) << i;
  }
  EXPECT_EQ(ErrorCodeByName(u"NoSuchCode"), std::nullopt);
}

}  // namespace
}  // namespace pelorin
