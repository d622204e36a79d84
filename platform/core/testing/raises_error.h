#pragma once

// For tests: that a piece of work raises one of our errors, with its code
// and the start of its message, as a gtest assertion that says what it got.

#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pelorin::testing {

template <typename Work>
::testing::AssertionResult RaisesError(Work&& work, ErrorCode code, std::string_view message) {
  try {
    work();
  } catch (const Error& error) {
    const std::string_view what = error.what();
    if (error.code() == code && what.substr(0, message.size()) == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "raised " << ErrorCodeName(error.code()) << " \"" << what
                                         << "\", not " << ErrorCodeName(code) << " \"" << message << "...\"";
  } catch (const std::exception& other) {
    return ::testing::AssertionFailure() << "raised \"" << other.what() << "\", no Error";
  }
  return ::testing::AssertionFailure() << "raised nothing";
}

}  // namespace pelorin::testing
