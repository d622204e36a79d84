#pragma once

// Include in one file of a GoogleTest program that links gtest_main: the
// whole run then has a home of its own (see SealedHome).

#include "platform/core/testing/sealed_home.h"

#include <gtest/gtest.h>

#include <memory>

namespace pelorin::fixtures {

class SealedHomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { home_ = std::make_unique<SealedHome>(); }
  void TearDown() override { home_.reset(); }

 private:
  std::unique_ptr<SealedHome> home_;
};

inline ::testing::Environment* const kSealedHome =
    ::testing::AddGlobalTestEnvironment(new SealedHomeEnvironment);

}  // namespace pelorin::fixtures
