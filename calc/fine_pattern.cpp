#include "calc/fine_pattern.h"

#include "calc/mass_order.h"
#include "platform/core/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelorin {

namespace {

// Counts are dealt out as whole numbers: up to 2^53 a double holds them
// exactly, and lgamma's argument with them.
constexpr double kMostAtoms = 9007199254740992.0;
// A share this close to the cut-off (relative, in logarithms) counts as on
// it: the same share worked out by two roads differs in its last bits.
constexpr double kOnTheCutoff = 1e-12;
constexpr double kNoCutoff = -std::numeric_limits<double>::infinity();

QString Figure(double x) { return QString::number(x, 'g', 15); }

// log k for the counts of a walk's steps, two to each neighbour looked at:
// a table for the counts of all but the largest molecules, where the
// logarithms took a tenth of insulin's time (perf over fine_bench).
class Logs {
 public:
  static double Of(long long k) { return k < kTabled ? Table()[std::size_t(k)] : std::log(double(k)); }

 private:
  static constexpr long long kTabled = 8192;
  static const std::vector<double>& Table() {
    static const std::vector<double> table = [] {
      std::vector<double> t(kTabled);
      t[0] = -std::numeric_limits<double>::infinity();
      for (long long k = 1; k < kTabled; ++k) t[std::size_t(k)] = std::log(double(k));
      return t;
    }();
    return table;
  }
};

[[noreturn]] void Refuse(const QString& message) { throw Error(ErrorCode::NoPattern, message); }

struct Atoms {
  const ElementIsotopes* element;
  long long count;
};

// Whole, non-negative counts, one per element.
std::vector<Atoms> WholeAtoms(const IsotopeFormula& formula) {
  std::vector<Atoms> atoms;
  for (const IsotopeAmount& part : formula) {
    const QStringView symbol = part.element->symbol;
    if (part.amount < 0)
      Refuse(QStringLiteral("The ion holds %1 %2: no pattern").arg(Figure(part.amount), symbol));
    if (part.amount != std::floor(part.amount))
      Refuse(QStringLiteral("A decimal amount (%1 %2) has no fine structure: isotopologues come in whole atoms")
                 .arg(Figure(part.amount), symbol));
    const auto same =
        std::find_if(atoms.begin(), atoms.end(), [&](const Atoms& a) { return a.element == part.element; });
    const double total = part.amount + (same == atoms.end() ? 0 : double(same->count));
    if (total > kMostAtoms)
      Refuse(QStringLiteral("%1 %2 are too many atoms for a fine pattern (at most 2^53)").arg(Figure(total), symbol));
    if (part.amount == 0) continue;
    if (same == atoms.end()) atoms.push_back({part.element, static_cast<long long>(part.amount)});
    else same->count = static_cast<long long>(total);
  }
  return atoms;
}

// One element's share of an isotopologue: its share relative to the
// element's most abundant sub-isotopologue, as a logarithm and as a number,
// and its mass.
struct Sub {
  double logShare;
  double share;
  double mass;
};

// The sub-isotopologues of one element at or above a cut-off, by falling
// share, and the logarithm of the most abundant one's own share.
struct Element {
  std::vector<Sub> subs;
  double logMostShare = 0;
};

// The sub-isotopologues of `n` atoms of `element` whose share is at least
// e^logCutoff of the most abundant one's.
class SubWalk {
 public:
  SubWalk(const ElementIsotopes& element, long long n) : n_(n), symbol_(element.symbol) {
    for (std::size_t i = 0; i < element.isotopes.size(); ++i) {
      if (!(element.abundances[i] > 0)) continue;  // never dealt an atom
      mass_.push_back(element.isotopes[i].mass);
      abundance_.push_back(element.abundances[i]);
      logAbundance_.push_back(std::log(element.abundances[i]));
    }
    k_ = mass_.size();
  }

  template <typename Raise>
  Element Walk(double logCutoff, const Raise& raise) {
    Element out;
    std::vector<long long> c = MostAbundant();
    out.logMostShare = LogShare(c.data());
    out.subs.push_back({0, 1, Mass(c.data())});
    if (k_ == 1) return out;
    if (k_ == 2) return Line(std::move(out), c[1], logCutoff, raise);
    counts_ = c;
    slots_.assign(64, kEmpty);
    Insert(0);
    // Breadth first from the most abundant: each kept one's neighbours, one
    // atom moved from isotope i to isotope j, are looked at; the share
    // changes by c_i / (c_j + 1) × p_j / p_i.
    for (std::size_t next = 0; next < out.subs.size(); ++next) {
      std::copy_n(counts_.begin() + long(next * k_), k_, c.begin());
      const double from = out.subs[next].logShare;
      for (std::size_t i = 0; i < k_; ++i) {
        if (c[i] == 0) continue;
        for (std::size_t j = 0; j < k_; ++j) {
          if (j == i) continue;
          const double logShare = from + Logs::Of(c[i]) - Logs::Of(c[j] + 1) + logAbundance_[j] -
                                  logAbundance_[i];
          if (logShare < logCutoff) continue;
          --c[i], ++c[j];
          if (!Holds(c.data())) {
            Bound(out.subs.size() + 1, raise);
            counts_.insert(counts_.end(), c.begin(), c.end());
            out.subs.push_back({logShare, std::exp(logShare), Mass(c.data())});
            Insert(out.subs.size() - 1);
          }
          ++c[i], --c[j];
        }
      }
    }
    std::sort(out.subs.begin(), out.subs.end(), [](const Sub& a, const Sub& b) { return a.logShare > b.logShare; });
    return out;
  }

 private:
  static constexpr std::size_t kEmpty = std::numeric_limits<std::size_t>::max();

  // Two isotopes: the sub-isotopologues are a line, by the count h of the
  // second, and those above a level a stretch of it about the mode. Each
  // side falls in share away from the mode, so the two sides merged are in
  // falling order; a step from h to h + 1 changes the share by
  // (n - h) / (h + 1) × p_2 / p_1.
  template <typename Raise>
  Element Line(Element out, long long mode, double logCutoff, const Raise& raise) {
    const double ratio = logAbundance_[1] - logAbundance_[0];
    std::vector<Sub> up, down;
    for (long long h = mode, last = n_; h < last;) {
      const double l = (up.empty() ? 0 : up.back().logShare) + Logs::Of(n_ - h) - Logs::Of(h + 1) + ratio;
      if (l < logCutoff) break;
      ++h;
      up.push_back({l, std::exp(l), double(n_ - h) * mass_[0] + double(h) * mass_[1]});
      Bound(up.size() + 1, raise);
    }
    for (long long h = mode; h > 0;) {
      const double l = (down.empty() ? 0 : down.back().logShare) + Logs::Of(h) - Logs::Of(n_ - h + 1) - ratio;
      if (l < logCutoff) break;
      --h;
      down.push_back({l, std::exp(l), double(n_ - h) * mass_[0] + double(h) * mass_[1]});
      Bound(up.size() + down.size() + 1, raise);
    }
    out.subs.resize(1 + up.size() + down.size());
    std::merge(up.begin(), up.end(), down.begin(), down.end(), out.subs.begin() + 1,
               [](const Sub& a, const Sub& b) { return a.logShare > b.logShare; });
    return out;
  }

  template <typename Raise>
  void Bound(std::size_t subs, const Raise& raise) const {
    if (subs > kMostSubisotopologues)
      Refuse(QStringLiteral("%1 atoms of %2 make more than %3 sub-isotopologues %4")
                 .arg(Figure(double(n_)), symbol_.toString(), Figure(double(kMostSubisotopologues)), raise()));
  }

  // The mode: from n × p_i, rounded down, atoms move one at a time while a
  // move raises the share. Log-concavity makes the first peak the mode, and
  // the start lies within k moves of it.
  std::vector<long long> MostAbundant() const {
    std::vector<long long> c(k_);
    long long dealt = 0;
    for (std::size_t i = 0; i < k_; ++i)
      dealt += c[i] = std::min(n_, static_cast<long long>(double(n_) * abundance_[i]));
    const std::size_t richest =
        std::size_t(std::max_element(abundance_.begin(), abundance_.end()) - abundance_.begin());
    c[richest] += n_ - dealt;
    for (int step = 0; step < 64 * int(k_); ++step) {
      bool moved = false;
      for (std::size_t i = 0; i < k_; ++i)
        for (std::size_t j = 0; j < k_; ++j)
          if (i != j && c[i] > 0 &&
              Logs::Of(c[i]) - Logs::Of(c[j] + 1) + logAbundance_[j] - logAbundance_[i] > 1e-12) {
            --c[i], ++c[j];
            moved = true;
          }
      if (!moved) break;
    }
    return c;
  }

  // log n! - Σ log c_i! + Σ c_i log p_i
  double LogShare(const long long* c) const {
    double s = std::lgamma(double(n_) + 1);
    for (std::size_t i = 0; i < k_; ++i) s += double(c[i]) * logAbundance_[i] - std::lgamma(double(c[i]) + 1);
    return s;
  }

  double Mass(const long long* c) const {
    double m = 0;
    for (std::size_t i = 0; i < k_; ++i) m += double(c[i]) * mass_[i];
    return m;
  }

  // The kept sub-isotopologues by their counts, open addressing at most
  // half full.
  std::size_t Hash(const long long* c) const {
    std::size_t h = 0x9e3779b97f4a7c15u;
    for (std::size_t i = 0; i + 1 < k_; ++i) h = (h ^ std::size_t(c[i])) * 0xff51afd7ed558ccdu;
    return h ^ (h >> 29);
  }
  bool Holds(const long long* c) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Hash(c) & mask;; s = (s + 1) & mask) {
      if (slots_[s] == kEmpty) return false;
      if (std::equal(c, c + k_, counts_.begin() + long(slots_[s] * k_))) return true;
    }
  }
  void Insert(std::size_t index) {
    if (2 * (index + 1) > slots_.size()) {
      slots_.assign(slots_.size() * 2, kEmpty);
      for (std::size_t i = 0; i < index; ++i) Place(i);
    }
    Place(index);
  }
  void Place(std::size_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = Hash(counts_.data() + index * k_) & mask;
    while (slots_[s] != kEmpty) s = (s + 1) & mask;
    slots_[s] = index;
  }

  long long n_;
  QStringView symbol_;
  std::size_t k_ = 0;
  std::vector<double> mass_, abundance_, logAbundance_;
  std::vector<long long> counts_;  // k_ a kept sub-isotopologue
  std::vector<std::size_t> slots_;
};

// The elements' lists joined: each peak takes one sub-isotopologue of every
// element, and a list is left at its first entry that takes the running
// share below the cut-off (no later entry can do better, and the elements
// still to come give at most their most abundant, a factor of 1).
class Join {
 public:
  Join(std::vector<Element>& elements, double logCutoff, std::vector<IsotopePeak>& peaks)
      : logCutoff_(logCutoff), peaks_(peaks) {
    for (const Element& e : elements)
      if (e.subs.size() == 1) base_ += e.subs[0].mass;
      else lists_.push_back(&e.subs);
    // The longest list innermost: its loop is the tight one.
    std::sort(lists_.begin(), lists_.end(), [](auto* a, auto* b) { return a->size() < b->size(); });
  }

  // False when the peaks would pass kMostFinePeaks.
  bool Run() {
    if (lists_.empty()) return Keep(base_, 100);
    return Walk(0, 0, 100, base_);
  }

 private:
  bool Keep(double mass, double intensity) {
    if (peaks_.size() == kMostFinePeaks) return false;
    peaks_.push_back({mass, intensity});
    return true;
  }

  bool Walk(std::size_t depth, double logShare, double intensity, double mass) {
    const std::vector<Sub>& subs = *lists_[depth];
    if (depth + 1 == lists_.size()) {
      for (const Sub& s : subs) {
        if (logShare + s.logShare < logCutoff_) break;
        if (!Keep(mass + s.mass, intensity * s.share)) return false;
      }
      return true;
    }
    for (const Sub& s : subs) {
      const double l = logShare + s.logShare;
      if (l < logCutoff_) break;
      if (!Walk(depth + 1, l, intensity * s.share, mass + s.mass)) return false;
    }
    return true;
  }

  double logCutoff_;
  std::vector<IsotopePeak>& peaks_;
  double base_ = 0;
  std::vector<const std::vector<Sub>*> lists_;
};

// Every isotopologue at or above e^logCutoff of the most abundant, in no
// order, and the logarithm of the most abundant one's share of all.
struct Found {
  std::vector<IsotopePeak> peaks;
  double logMostShare = 0;
};
// `raise` says what to do about too many peaks, once there are.
template <typename Raise>
Found Above(const std::vector<Atoms>& atoms, double logCutoff, const Raise& raise) {
  std::vector<Element> elements;
  Found found;
  for (const Atoms& a : atoms) {
    elements.push_back(SubWalk(*a.element, a.count).Walk(logCutoff, raise));
    found.logMostShare += elements.back().logMostShare;
  }
  if (!Join(elements, logCutoff, found.peaks).Run())
    Refuse(QStringLiteral("The fine pattern has more than %1 peaks %2").arg(Figure(double(kMostFinePeaks)), raise()));
  return found;
}

double LogCutoff(double percent) { return percent > 0 ? std::log(percent / 100) - kOnTheCutoff : kNoCutoff; }

// Lightest first, at m/z for an ion.
std::vector<IsotopePeak> Presented(std::vector<IsotopePeak> peaks, int charge) {
  SortByMass(peaks);
  if (charge != 0)
    for (IsotopePeak& p : peaks) p.mass = (p.mass - charge * kElectronMass) / std::abs(charge);
  return peaks;
}

std::vector<Atoms> IonAtoms(const IsotopeFormula& formula, int charge) {
  std::vector<Atoms> atoms = WholeAtoms(formula);
  if (atoms.empty() && charge != 0)
    throw Error(ErrorCode::NoIon, QStringLiteral("An ion of no atoms has nothing to carry its charge"));
  return atoms;
}

}  // namespace

void CheckCutoff(double cutoff) {
  if (!(cutoff >= 0 && cutoff <= 100))
    Refuse(QStringLiteral("The cut-off %1 % lies outside 0-100").arg(Figure(cutoff)));
}

std::vector<IsotopePeak> FineIsotopePattern(const IsotopeFormula& formula, double cutoff, int charge) {
  CheckCutoff(cutoff);
  const std::vector<Atoms> atoms = IonAtoms(formula, charge);
  if (atoms.empty()) return {};
  const auto raise = [&] {
    return QStringLiteral("at or above %1 % of the largest: raise the cut-off").arg(Figure(cutoff));
  };
  return Presented(Above(atoms, LogCutoff(cutoff), raise).peaks, charge);
}

std::vector<IsotopePeak> FineIsotopeCoverage(const IsotopeFormula& formula, double coverage, int charge) {
  if (!(coverage > 0 && coverage <= 100))
    Refuse(QStringLiteral("The coverage %1 % lies outside 0-100 (above 0)").arg(Figure(coverage)));
  const std::vector<Atoms> atoms = IonAtoms(formula, charge);
  if (atoms.empty()) return {};
  const auto raise = [&] { return QStringLiteral("to cover %1 %: lower the coverage").arg(Figure(coverage)); };
  // Cut-offs a factor of 10^4 apart, until what lies above one covers
  // enough; the last, no cut-off at all, covers everything, and is the one
  // for 100 %, which a sum of doubles may reach before every peak is in.
  for (double cutoff = coverage < 100 ? 1 : 0;; cutoff *= 1e-4) {
    if (cutoff < 1e-300) cutoff = 0;
    Found found = Above(atoms, LogCutoff(cutoff), raise);
    std::vector<IsotopePeak>& peaks = found.peaks;
    const double toShare = std::exp(found.logMostShare) / 100;
    double total = 0;
    for (const IsotopePeak& p : peaks) total += p.intensity * toShare;
    if (total < coverage / 100 && cutoff > 0) continue;
    std::sort(peaks.begin(), peaks.end(),
              [](const IsotopePeak& a, const IsotopePeak& b) { return a.intensity > b.intensity; });
    std::size_t kept = coverage < 100 ? 0 : peaks.size();
    for (double covered = 0; kept < peaks.size() && covered < coverage / 100; ++kept)
      covered += peaks[kept].intensity * toShare;
    peaks.resize(kept);
    return Presented(std::move(peaks), charge);
  }
}

}  // namespace pelorin
