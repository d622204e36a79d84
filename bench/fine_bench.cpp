// The fine pattern beside IsoSpec's threshold generator on the same work in
// one run, over the same isotope table: insulin at 0.01 % of the largest
// peak with each peak's text written, then the cost's growth with the atom
// count for proteins of average composition up to 50 kDa. Min, median and
// max of repeated runs, as a Markdown table.
//   build/bin/fine_bench
// With --profile R,R,..., the profile and centroids of insulin at each R
// instead, a line "R min median max" (us), for bench/compare_profile.sh.
#include "calc/fine_pattern.h"
#include "calc/profile.h"
#include "calc/mass_order.h"
#include "calc/testing/fine_pattern_peer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pelorin;
using Clock = std::chrono::steady_clock;

struct Times {
  double min, median, max;
  std::size_t peaks;
};

// Runs `work` (which returns its peak count) at least 11 times and for at
// least 0.3 s, at most 2001 times.
template <typename Work>
Times Time(Work work) {
  std::vector<double> us;
  std::size_t peaks = 0;
  const Clock::time_point start = Clock::now();
  while (us.size() < 11 || (Clock::now() - start < std::chrono::milliseconds(300) && us.size() < 2001)) {
    const Clock::time_point t = Clock::now();
    peaks = work();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  std::sort(us.begin(), us.end());
  return {us.front(), us[us.size() / 2], us.back(), peaks};
}

// mass:intensity, tab-separated, the mass to 6 places and the intensity to 2,
// as the batch weigher writes them.
void Write(std::string& out, double mass, double intensity) {
  char buffer[64];
  char* p = std::to_chars(buffer, buffer + 32, mass, std::chars_format::fixed, 6).ptr;
  *p++ = ':';
  p = std::to_chars(p, buffer + sizeof buffer - 1, intensity, std::chars_format::fixed, 2).ptr;
  *p++ = '\t';
  out.append(buffer, p);
}

std::string gSink;  // the text written, kept so that no run is optimised away

std::size_t OursWritten(const IsotopeFormula& atoms, double cutoff) {
  gSink.clear();
  const std::vector<IsotopePeak> peaks = FineIsotopePattern(atoms, cutoff);
  for (const IsotopePeak& p : peaks) Write(gSink, p.mass, p.intensity);
  return peaks.size();
}

// IsoSpec's peaks stored as it yields them; lightest first where asked.
std::vector<IsotopePeak> Theirs(const testing::IsoSpecPeer& peer, double cutoff, bool lightestFirst) {
  std::vector<IsotopePeak> peaks;
  double largest = 0;
  peer.Each(cutoff / 100, [&](double mass, double probability) {
    peaks.push_back({mass, probability});
    largest = std::max(largest, probability);
  });
  for (IsotopePeak& p : peaks) p.intensity = 100 * (p.intensity / largest);
  if (lightestFirst)
    std::sort(peaks.begin(), peaks.end(), [](const IsotopePeak& a, const IsotopePeak& b) { return a.mass < b.mass; });
  return peaks;
}

std::size_t TheirsWritten(const testing::IsoSpecPeer& peer, double cutoff, bool lightestFirst) {
  gSink.clear();
  const std::vector<IsotopePeak> peaks = Theirs(peer, cutoff, lightestFirst);
  for (const IsotopePeak& p : peaks) Write(gSink, p.mass, p.intensity);
  return peaks.size();
}

// "min / median / max"
std::string Cell(const Times& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f", t.min, t.median, t.max);
  return text;
}

void Row(const char* what, const Times& t) {
  std::printf("| %s | %zu | %.1f | %.1f | %.1f |\n", what, t.peaks, t.min, t.median, t.max);
}

// A protein of average composition (averagine, 111.1254 Da a residue).
IsotopeFormula Protein(double kDa) {
  const double residues = kDa * 1000 / 111.1254;
  return testing::AtomsOf({{u"C", std::round(4.9384 * residues)},
                           {u"H", std::round(7.7583 * residues)},
                           {u"N", std::round(1.3577 * residues)},
                           {u"O", std::round(1.4773 * residues)},
                           {u"S", std::round(0.0417 * residues)}});
}

}  // namespace

int main(int argc, char** argv) {
  const IsotopeFormula insulin =
      testing::AtomsOf({{u"C", 257}, {u"H", 383}, {u"N", 65}, {u"O", 77}, {u"S", 6}});
  if (argc > 2 && std::strcmp(argv[1], "--profile") == 0) {
    for (char* r = argv[2]; *r;) {
      char* end = nullptr;
      const double power = std::strtod(r, &end);
      const Times t = Time([&] { return ProfileOf(insulin, power, 0.1).points.size(); });
      std::printf("%.0f %.1f %.1f %.1f\n", power, t.min, t.median, t.max);
      r = *end == ',' ? end + 1 : end;
    }
    return 0;
  }
  const testing::IsoSpecPeer insulinPeer(insulin);
  std::printf("Insulin C257H383N65O77S6 at 0.01 %%, each peak's text written (us)\n\n");
  std::printf("| | peaks | min | median | max |\n|---|---|---|---|---|\n");
  Row("ours, lightest first", Time([&] { return OursWritten(insulin, 0.01); }));
  Row("IsoSpec, lightest first (the same text)", Time([&] { return TheirsWritten(insulinPeer, 0.01, true); }));
  Row("IsoSpec, as it yields them", Time([&] { return TheirsWritten(insulinPeer, 0.01, false); }));

  for (const double cutoff : {0.1, 0.01}) {
    std::printf("\nProteins of average composition at %g %%, the peaks stored, min / median / max (us)\n\n", cutoff);
    std::printf("| protein | atoms | peaks | ours, lightest first | IsoSpec, as it yields them "
                "| IsoSpec, lightest first |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const double kDa : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0}) {
      const IsotopeFormula atoms = Protein(kDa);
      double count = 0;
      for (const IsotopeAmount& a : atoms) count += a.amount;
      const testing::IsoSpecPeer peer(atoms);
      const Times ours = Time([&] { return FineIsotopePattern(atoms, cutoff).size(); });
      const Times theirs = Time([&] { return Theirs(peer, cutoff, false).size(); });
      const Times sorted = Time([&] { return Theirs(peer, cutoff, true).size(); });
      std::printf("| %g kDa | %.0f | %zu | %s | %s | %s |\n", kDa, count, ours.peaks, Cell(ours).c_str(),
                  Cell(theirs).c_str(), Cell(sorted).c_str());
    }
  }
}
