#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace pelorin {

// How many atoms of one element a searched formula may hold.
struct ElementRange {
  QString symbol;  // as written
  int minimum = 0;
  int maximum = 0;
};

// The largest count a range may name: beyond it no search ends in time.
inline constexpr int kMostAtomsInRange = 100000;

// Ranges written "C0-80 H0-160 N0-15": a symbol, then either "min-max" or
// one count ("Cl2" for exactly two), the ranges apart by white space. BadQuery
// naming the piece for anything else: no count, min above max, a symbol
// given twice, a count past kMostAtomsInRange, no range at all.
std::vector<ElementRange> ParseElementRanges(QStringView text);

// The ranges a mass spectrometrist searches first for a small organic
// molecule: C0-80 H0-160 N0-15 O0-25 P0-4 S0-4.
QString DefaultElementRanges();

}  // namespace pelorin
