#include "ui/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace pelorin {

AxisTicks NiceTicks(double low, double high, int most) {
  AxisTicks ticks;
  if (!(high > low) || most < 1 || !std::isfinite(low) || !std::isfinite(high)) return ticks;
  // From a step a little under the range's share per tick upward, through
  // 1, 2, 5, 10, 20, ...: the first whose ticks are few enough. A range
  // always holds at most one multiple of a step longer than itself, so the
  // search ends within a few decades.
  // A hair's tolerance, so that an end that is a multiple of the step in
  // decimal (181.08 at 0.005) counts as one despite binary rounding.
  constexpr double kTolerance = 1e-9;
  const int start = int(std::floor(std::log10((high - low) / most))) - 1;
  for (int exponent = start;; ++exponent) {
    for (const int mantissa : {1, 2, 5}) {
      const double step = mantissa * std::pow(10.0, exponent);
      const double first = std::ceil(low / step - kTolerance);
      const double last = std::floor(high / step + kTolerance);
      if (last - first + 1 > most) continue;
      ticks.step = step;
      ticks.decimals = std::max(0, -exponent);
      for (double i = first; i <= last; ++i) ticks.values.push_back(i * step);
      return ticks;
    }
  }
}

}  // namespace pelorin
