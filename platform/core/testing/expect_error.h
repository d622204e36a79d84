#pragma once

// EXPECT_ERROR(statement, code, message): the statement raises an Error of
// exactly that code and message, the way fmt's tests assert EXPECT_THROW_MSG.
// A test that only sees that something was thrown would pass on the wrong
// fault.

#include "platform/core/error.h"

#include <gtest/gtest.h>

#define EXPECT_ERROR(statement, expectedCode, expectedMessage)                                          \
  do {                                                                                                   \
    try {                                                                                                \
      statement;                                                                                         \
      ADD_FAILURE() << #statement " raised nothing";                                                     \
    } catch (const ::pelorin::Error& pelorinError) {                                                     \
      EXPECT_EQ(::pelorin::ErrorCodeName(pelorinError.code()), ::pelorin::ErrorCodeName(expectedCode))   \
          << pelorinError.what();                                                                        \
      EXPECT_EQ(pelorinError.message().toStdString(), ::std::string(expectedMessage));                   \
    }                                                                                                    \
  } while (false)
