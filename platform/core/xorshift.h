#pragma once

#include <cstdint>

namespace pelorin {

// Marsaglia's xorshift64: the same sequence of pseudo-random numbers from
// the same starting state on every run, for the generated inputs of tests
// and benchmarks. A call gives the next number.
class Xorshift64 {
 public:
  explicit Xorshift64(std::uint64_t start) : state_(start) {}
  std::uint64_t operator()() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

 private:
  std::uint64_t state_;
};

}  // namespace pelorin
