#pragma once

#include <vector>

namespace pelorin {

// The ticks of a plot's axis at round values, "nice numbers": steps of 1, 2
// or 5 times a power of ten, each tick a whole multiple of the step and
// standing where that value lies, between the axis ends (which need not be
// round themselves).
struct AxisTicks {
  double step = 0;
  // The places after the decimal point that the step's labels need: 0 for
  // a step of 1 or 20, 1 for 0.5, 3 for 0.005.
  int decimals = 0;
  std::vector<double> values;  // ascending
};

// The ticks of the smallest such step that gives at most `most` ticks in
// [low, high]; none when the range is empty or `most` is under 1.
AxisTicks NiceTicks(double low, double high, int most);

}  // namespace pelorin
