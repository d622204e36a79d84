#include "calc/mass_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pelorin {

namespace {

// Below this many peaks a comparison sort is quicker than three passes over
// 4096 buckets.
constexpr std::size_t kRadixFrom = 4096;
// 36 bits of key order masses to 1e-9 u over a span of 60 u, far below the
// 1e-6 u a peak is given to.
constexpr int kDigitBits = 12, kDigits = 3;

// A key and the peak's index in one word: the key above kIndexBits.
constexpr int kIndexBits = 22;  // 4 million peaks, beyond kMostFinePeaks
static_assert(kDigits * kDigitBits + kIndexBits <= 64);

}  // namespace

// A fine pattern of a protein has 10^5 peaks and more: sorted by comparison
// they take 80 % of its time, by radix a fifth of that (fine_bench). The
// key is the mass's place in the pattern's span, in 36 bits, sorted three
// digits of 12 bits, least significant first.
void SortByMass(std::vector<IsotopePeak>& peaks) {
  if (peaks.size() < kRadixFrom) {
    std::sort(peaks.begin(), peaks.end(), [](const IsotopePeak& a, const IsotopePeak& b) { return a.mass < b.mass; });
    return;
  }
  const auto [lightest, heaviest] = std::minmax_element(
      peaks.begin(), peaks.end(), [](const IsotopePeak& a, const IsotopePeak& b) { return a.mass < b.mass; });
  const double lo = lightest->mass, span = heaviest->mass - lo;
  if (!(span > 0)) return;
  const double scale = std::ldexp(1.0, kDigits * kDigitBits) * (1 - 1e-12) / span;
  std::vector<uint64_t> from(peaks.size()), to(peaks.size());
  std::array<std::array<std::size_t, 1 << kDigitBits>, kDigits> counts{};
  constexpr uint64_t kDigitMask = (1 << kDigitBits) - 1;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const uint64_t key = static_cast<uint64_t>((peaks[i].mass - lo) * scale);
    from[i] = key << kIndexBits | i;
    for (int d = 0; d < kDigits; ++d) ++counts[d][(key >> (d * kDigitBits)) & kDigitMask];
  }
  for (int d = 0; d < kDigits; ++d) {
    auto& count = counts[d];
    if (std::find(count.begin(), count.end(), peaks.size()) != count.end()) continue;  // one bucket: no change
    std::size_t start = 0;
    for (std::size_t& c : count) start += std::exchange(c, start);
    const int shift = kIndexBits + d * kDigitBits;
    for (const uint64_t k : from) to[count[(k >> shift) & kDigitMask]++] = k;
    from.swap(to);
  }
  std::vector<IsotopePeak> sorted(peaks.size());
  for (std::size_t i = 0; i < peaks.size(); ++i) sorted[i] = peaks[from[i] & ((uint64_t(1) << kIndexBits) - 1)];
  peaks.swap(sorted);
}

}  // namespace pelorin
