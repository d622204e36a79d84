#include "platform/core/error.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(CheckedInt16, KeepsValuesInRange) {
  EXPECT_EQ(CheckedInt16(32767, "count"), 32767);
  EXPECT_EQ(CheckedInt16(-32768, "count"), -32768);
}

TEST(CheckedInt16, RaisesOverflowNamingTheQuantity) {
  try {
    CheckedInt16(32768, "bracket position");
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

}  // namespace
}  // namespace pelorin
