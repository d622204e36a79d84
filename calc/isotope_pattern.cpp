#include "calc/isotope_pattern.h"

#include "platform/core/error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pelorin {

namespace {

// Peaks further below the largest than this are dropped while the pattern
// is built: their share of any peak shown lies far below the 0.01
// percentage points a pattern is given to, and without it a protein's
// pattern would carry thousands of empty peaks through every step.
constexpr double kPrunedBelow = 1e-12;
// The broadest pattern worked out (its standard deviation, u): a pattern of
// that spread takes about 0.1 s, and the proteins of a mass spectrometer
// stay far below it (insulin 1.6 u, a 1 MDa complex about 25 u).
constexpr double kBroadest = 100;
// The heaviest pattern worked out (u): past about 10^15 u a double no
// longer tells masses 1 u apart, and the peaks would run together.
constexpr double kHeaviest = 1e12;

// The isotopologues binned by nominal mass: the share of each bin, and the
// sum of share × mass, from which the bin's mean mass follows, each in an
// array of its own with kPad zeros either side of the bins, so that a step
// works out two vectors of kLanes bins at once, up to either end. No bins
// at all stand for no atoms, the distribution that combines to the other
// one: most steps of a small molecule start from it, and skipping them
// halves its time (pattern_bench).
constexpr std::size_t kLanes = 4, kPad = 2 * kLanes - 1;
// Two bins side by side, as one SSE2 register holds them.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

struct Distribution {
  long long lightest = 0;  // nominal mass of the first bin
  std::size_t first = kPad, size = 0;
  double largest = 0;  // the largest share
  std::vector<double> share, massSum;  // the bins at [first, first + size)

  const double* Shares() const { return share.data() + first; }
  const double* MassSums() const { return massSum.data() + first; }
  // Room for `bins` bins and their zeros from kPad on, its storage kept.
  void Reserve(std::size_t bins) {
    if (share.size() < bins + 2 * kPad) {
      share.resize(bins + 2 * kPad);
      massSum.resize(bins + 2 * kPad);
    }
    first = kPad;
  }
  // The bins [from, to) of those at kPad kept, the zeros around them set.
  void Keep(std::size_t from, std::size_t to) {
    first = kPad + from;
    size = to - from;
    std::fill_n(share.data() + first - kPad, kPad, 0.0);
    std::fill_n(massSum.data() + first - kPad, kPad, 0.0);
    std::fill_n(share.data() + first + size, kPad, 0.0);
    std::fill_n(massSum.data() + first + size, kPad, 0.0);
  }
};

// The largest share, held in a register: std::max's reference kept it in
// memory through the loop.
double LargestShare(const double* shares, std::size_t size) {
  double largest = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (largest < shares[i]) largest = shares[i];
  return largest;
}

// Four bins side by side, as one AVX register holds them: without AVX, in
// two SSE2 registers.
using Quad = double __attribute__((vector_size(4 * sizeof(double))));
struct TwoPairs {
  Pair low, high;
};
inline TwoPairs operator*(TwoPairs x, double y) { return {x.low * y, x.high * y}; }
inline TwoPairs operator+(TwoPairs x, TwoPairs y) { return {x.low + y.low, x.high + y.high}; }
inline TwoPairs& operator+=(TwoPairs& x, TwoPairs y) { return x = x + y; }
// Each lane the larger: exact in any order.
inline void KeepLarger(Pair& x, Pair y) { x = x < y ? y : x; }
inline void KeepLarger(TwoPairs& x, TwoPairs y) {
  KeepLarger(x.low, y.low);
  KeepLarger(x.high, y.high);
}
inline void KeepLarger(Quad& x, const Quad& y) { x = x < y ? y : x; }

Pair LoadPair(const double* at) {
  Pair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}
// Four bins from memory and back, each register on its own: a copy of the
// struct went through the stack.
inline void Load(TwoPairs& four, const double* at) {
  four.low = LoadPair(at);
  four.high = LoadPair(at + 2);
}
inline void Store(double* at, const TwoPairs& four) {
  std::memcpy(at, &four.low, sizeof four.low);
  std::memcpy(at + 2, &four.high, sizeof four.high);
}
inline void Load(Quad& four, const double* at) { std::memcpy(&four, at, sizeof four); }
inline void Store(double* at, const Quad& four) { std::memcpy(at, &four, sizeof four); }

// The bins of a and b together into cs and cm, which hold `total` bins
// rounded up to whole Fours, and the largest share. Each bin is summed in a
// register over the bins of `a` in their order, as a product added bin by
// bin into memory sums them, with the same roundings, kLanes bins side by
// side.
template <typename Four>
[[gnu::always_inline]] inline double CombineBins(const Distribution& a, const Distribution& b, double* cs,
                                                 double* cm) {
  static_assert(sizeof(Four) == kLanes * sizeof(double));
  const std::size_t n = a.size, m = b.size, total = n + m - 1;
  const double *as = a.Shares(), *am = a.MassSums(), *bs = b.Shares(), *bm = b.MassSums();
  Four largest{};  // the bins past total are 0
  // Bins k to k + `last` take b's bins low to high, a's from k - high on;
  // those of a beyond its ends are its zeros, which add +0 and leave each
  // sum as it was. Two vectors are summed side by side where two are left:
  // each sum waited on its last addition.
  for (std::size_t k = 0; k < total;) {
    const bool two = k + kLanes < total;
    const std::size_t last = two ? kPad : kLanes - 1;
    const std::size_t low = k + 1 > n ? k + 1 - n : 0, high = std::min(m - 1, k + last);
    Four share{}, massSum{}, share2{}, massSum2{};
    if (two)
      for (std::size_t j = high + 1; j-- > low;) {
        const std::ptrdiff_t i = std::ptrdiff_t(k) - std::ptrdiff_t(j);
        Four x, y, x2, y2;
        Load(x, as + i);
        Load(y, am + i);
        Load(x2, as + i + kLanes);
        Load(y2, am + i + kLanes);
        share += x * bs[j];
        massSum += y * bs[j] + x * bm[j];
        share2 += x2 * bs[j];
        massSum2 += y2 * bs[j] + x2 * bm[j];
      }
    else
      for (std::size_t j = high + 1; j-- > low;) {
        const std::ptrdiff_t i = std::ptrdiff_t(k) - std::ptrdiff_t(j);
        Four x, y;
        Load(x, as + i);
        Load(y, am + i);
        share += x * bs[j];
        massSum += y * bs[j] + x * bm[j];
      }
    Store(cs + k, share);
    Store(cm + k, massSum);
    KeepLarger(largest, share);
    if (two) {
      Store(cs + k + kLanes, share2);
      Store(cm + k + kLanes, massSum2);
      KeepLarger(largest, share2);
    }
    k += two ? 2 * kLanes : kLanes;
  }
  double lanes[kLanes];
  Store(lanes, largest);
  return LargestShare(lanes, kLanes);
}

double CombineBinsTwoPairs(const Distribution& a, const Distribution& b, double* cs, double* cm) {
  return CombineBins<TwoPairs>(a, b, cs, cm);
}

#if defined(__x86_64__)
// A pattern takes four fifths of the time with AVX, where the processor has it.
[[gnu::target("avx2")]] double CombineBinsAvx(const Distribution& a, const Distribution& b, double* cs, double* cm) {
  return CombineBins<Quad>(a, b, cs, cm);
}
#endif

// The distribution of two independent parts, each with bins, together
// into `c`, whose storage is kept.
void CombineInto(const Distribution& a, const Distribution& b, Distribution& c) {
  const std::size_t total = a.size + b.size - 1;
  c.Reserve((total + kLanes - 1) / kLanes * kLanes);
  double *cs = c.share.data() + kPad, *cm = c.massSum.data() + kPad;
#if defined(__x86_64__)
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  c.largest = avx ? CombineBinsAvx(a, b, cs, cm) : CombineBinsTwoPairs(a, b, cs, cm);
#else
  c.largest = CombineBinsTwoPairs(a, b, cs, cm);
#endif
  // Peaks further below the largest than kPrunedBelow dropped at either end.
  const double floor = c.largest * kPrunedBelow;
  std::size_t from = 0, to = total;
  while (from + 1 < to && cs[from] < floor) ++from;
  while (to - 1 > from && cs[to - 1] < floor) --to;
  c.lightest = a.lightest + b.lightest + long(from);
  c.Keep(from, to);
}

// The distribution of two independent parts together.
Distribution Combine(const Distribution& a, const Distribution& b) {
  if (a.size == 0) return b;
  if (b.size == 0) return a;
  Distribution c;
  CombineInto(a, b, c);
  return c;
}

Distribution OneAtom(const ElementIsotopes& element) {
  Distribution d;
  d.lightest = element.isotopes.front().massNumber;
  const std::size_t bins = std::size_t(element.isotopes.back().massNumber - d.lightest) + 1;
  d.Reserve(bins);
  d.Keep(0, bins);
  for (std::size_t i = 0; i < element.isotopes.size(); ++i) {
    const IsotopeRow& isotope = element.isotopes[i];
    const std::size_t bin = kPad + std::size_t(isotope.massNumber - d.lightest);
    d.share[bin] += element.abundances[i];
    d.massSum[bin] += element.abundances[i] * isotope.mass;
  }
  d.largest = LargestShare(d.Shares(), d.size);
  return d;
}

// `count` atoms of one element, by squaring: log2(count) combinations.
Distribution SquaredAtoms(const ElementIsotopes& element, long long count) {
  Distribution result;
  Distribution power = OneAtom(element);
  for (;;) {
    if (count & 1) result = Combine(result, power);
    count >>= 1;
    if (!count) return result;
    power = Combine(power, power);
  }
}

double MassNumberVariance(const ElementIsotopes& element) {
  double mean = 0, square = 0;
  for (std::size_t i = 0; i < element.isotopes.size(); ++i) {
    const double a = element.isotopes[i].massNumber;
    mean += element.abundances[i] * a;
    square += element.abundances[i] * a * a;
  }
  return std::max(square - mean * mean, 0.0);
}

// SquaredAtoms, kept for the counts most formulas hold, a table of them
// for each element met on this thread: distinct formulas share their
// elements' counts (O4, H2, C6), and the squarings were most of a pattern's
// cost. At most kKeptCounts distributions of each element are kept.
constexpr std::size_t kKeptCounts = 64;

// What is kept of an element: the variance of its mass numbers, and its
// distributions for counts below kKeptCounts, each once asked for.
struct Kept {
  double massNumberVariance = 0;
  std::vector<std::optional<Distribution>> counts;
};

// What is kept of `element`, found first among a few recent by its
// address: the map's lookup divides, and most patterns look up a few
// elements again and again.
Kept& KeptOf(const ElementIsotopes& element) {
  struct Slot {
    const ElementIsotopes* element = nullptr;
    Kept* kept = nullptr;
  };
  thread_local std::array<Slot, 64> recent;
  thread_local std::unordered_map<const ElementIsotopes*, Kept> kept;
  Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(&element) * 0x9E3779B97F4A7C15u) >> 58];
  if (slot.element != &element) {
    Kept& of = kept[&element];
    if (of.counts.empty()) of = {MassNumberVariance(element), std::vector<std::optional<Distribution>>(kKeptCounts)};
    slot = {&element, &of};
  }
  return *slot.kept;
}

const Distribution& Atoms(const ElementIsotopes& element, long long count, Distribution& scratch) {
  if (count >= static_cast<long long>(kKeptCounts)) return scratch = SquaredAtoms(element, count);
  std::optional<Distribution>& slot = KeptOf(element).counts[std::size_t(count)];
  if (!slot) slot = SquaredAtoms(element, count);
  return *slot;
}

}  // namespace

std::vector<IsotopePeak> IsotopePattern(const IsotopeFormula& formula, double minimumRelativeIntensity,
                                        const Adduct* adduct) {
  // The ion's atoms for an adduct; the formula's own, not copied, without.
  IsotopeFormula ion;
  if (adduct) ion = WithAdduct(formula, *adduct);
  const IsotopeFormula& atoms = adduct ? ion : formula;
  double variance = 0, nominal = 0;
  for (const IsotopeAmount& part : atoms) {
    CheckWholeAtoms(part);
    variance += part.amount * KeptOf(*part.element).massNumberVariance;
    nominal += part.amount * part.element->principal->massNumber;
  }
  if (!(std::abs(nominal) <= kHeaviest))
    throw Error(ErrorCode::NoPattern, QStringLiteral("The formula is too heavy for a pattern (about %1 u; at most %2 u)")
                                          .arg(nominal, 0, 'g', 3)
                                          .arg(kHeaviest, 0, 'g', 3));
  if (const double spread = std::sqrt(variance); !(spread <= kBroadest)) {
    // With as many digits as tell the spread from the limit it passed.
    QString spreadText;
    for (int digits = 4; digits <= 17; ++digits) {
      spreadText = QString::number(spread, 'g', digits);
      if (spreadText.toDouble() > kBroadest) break;
    }
    throw Error(ErrorCode::NoPattern, QStringLiteral("The pattern is too broad to work out (a spread of %1 u; at most %2 u)")
                                          .arg(spreadText)
                                          .arg(kBroadest));
  }

  // Combined as Combine does, from the kept distributions, into two kept on
  // this thread from pattern to pattern, where a new one for each step took
  // 2 % more.
  thread_local Distribution whole, next, scratch;
  const Distribution* sum = nullptr;
  for (const IsotopeAmount& part : atoms) {
    if (!(part.amount > 0)) continue;
    const Distribution& atomsOf = Atoms(*part.element, static_cast<long long>(part.amount), scratch);
    if (atomsOf.size == 0) continue;
    if (!sum) {
      sum = &atomsOf;
      if (sum == &scratch) {  // the next part's atoms may take scratch
        std::swap(whole, scratch);
        sum = &whole;
      }
      continue;
    }
    CombineInto(*sum, atomsOf, next);
    std::swap(whole, next);
    sum = &whole;
  }
  if (!sum) return {};

  // Two bins at a time, the divisions side by side, each peak written and
  // kept or not by its test: an empty bin's 0 / 0 is not kept, and the
  // zeros behind the last bin make its pair whole.
  const double* const shares = sum->Shares();
  const double* const massSums = sum->MassSums();
  const double largest = sum->largest;
  std::vector<IsotopePeak> peaks(sum->size);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sum->size; i += 2) {
    const Pair share = LoadPair(shares + i);
    const Pair intensity = 100.0 * (share / largest);  // the largest exactly 100
    const Pair mass = LoadPair(massSums + i) / share;
    for (std::size_t lane = 0; lane < 2 && i + lane < sum->size; ++lane) {
      peaks[kept] = {mass[lane], intensity[lane]};
      kept += share[lane] != 0 && !(intensity[lane] < minimumRelativeIntensity);
    }
  }
  peaks.resize(kept);
  if (adduct)
    for (IsotopePeak& peak : peaks) peak.mass = MassToCharge(peak.mass, *adduct);
  return peaks;
}

}  // namespace pelorin
