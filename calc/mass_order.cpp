#include "calc/mass_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pelorin {

namespace {

// Below this many peaks a comparison sort is quicker than four passes over
// 8192 buckets.
constexpr std::size_t kRadixFrom = 2048;
constexpr int kDigitBits = 13, kDigits = 4;  // 52 bits of key, a double's mantissa

struct Keyed {
  uint64_t key;
  IsotopePeak peak;
};

}  // namespace

// A fine pattern of a protein has 10^5 peaks and more: sorted by comparison
// they take 80 % of its time, by radix a fifth of that (fine_bench). The
// key is the mass's place in the pattern's span, in 52 bits, sorted four
// digits of 13 bits, least significant first.
void SortByMass(std::vector<IsotopePeak>& peaks) {
  if (peaks.size() < kRadixFrom) {
    std::sort(peaks.begin(), peaks.end(), [](const IsotopePeak& a, const IsotopePeak& b) { return a.mass < b.mass; });
    return;
  }
  const auto [lightest, heaviest] =
      std::minmax_element(peaks.begin(), peaks.end(), [](const IsotopePeak& a, const IsotopePeak& b) { return a.mass < b.mass; });
  const double lo = lightest->mass, span = heaviest->mass - lo;
  if (!(span > 0)) return;
  const double scale = std::ldexp(1.0, kDigits * kDigitBits) * (1 - 1e-15) / span;
  std::vector<Keyed> from(peaks.size()), to(peaks.size());
  std::array<std::array<std::size_t, 1 << kDigitBits>, kDigits> counts{};
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const uint64_t key = static_cast<uint64_t>((peaks[i].mass - lo) * scale);
    from[i] = {key, peaks[i]};
    for (int d = 0; d < kDigits; ++d) ++counts[d][(key >> (d * kDigitBits)) & ((1 << kDigitBits) - 1)];
  }
  for (int d = 0; d < kDigits; ++d) {
    auto& count = counts[d];
    if (std::find(count.begin(), count.end(), peaks.size()) != count.end()) continue;  // one bucket: no change
    std::size_t start = 0;
    for (std::size_t& c : count) start += std::exchange(c, start);
    for (const Keyed& k : from) to[count[(k.key >> (d * kDigitBits)) & ((1 << kDigitBits) - 1)]++] = k;
    from.swap(to);
  }
  for (std::size_t i = 0; i < peaks.size(); ++i) peaks[i] = from[i].peak;
}

}  // namespace pelorin
