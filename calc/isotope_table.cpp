#include "calc/isotope_table.h"

#include "calc/symbol_key.h"

#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace pelorin {

namespace {

constexpr IsotopeRow kRows[] = {
#include "isotope_rows.inc"
};

using calc_internal::kNoSymbolKey;
using calc_internal::SymbolKey;

struct Table {
  struct Entry {
    ElementIsotopes isotopes;
  };
  std::vector<Entry> entries;
  // Abundances of every element, normalised to add up to 1 (the published
  // compositions add up to 1 only within their rounding). Reserved in full
  // before the first span into it is taken.
  std::vector<double> abundances;
  std::array<IsotopeRow, 2> heavyHydrogen{};
  calc_internal::SymbolIndex<ElementIsotopes> index;  // over entries, once they are all in
  // Every row as a nuclide of its own, in the order of kRows.
  std::vector<ElementIsotopes> nuclides;

  Table() {
    abundances.reserve(std::size(kRows) + 2);
    const std::span<const IsotopeRow> rows(kRows);
    for (std::size_t start = 0; start < rows.size();) {
      std::size_t end = start;
      while (end < rows.size() && rows[end].atomicNumber == rows[start].atomicNumber) ++end;
      Add(rows.subspan(start, end - start));
      start = end;
    }
    // D and T: hydrogen-2 and hydrogen-3 alone. Hydrogen-3 has no natural
    // composition, and is in the table for T.
    for (std::size_t i = 0; i < heavyHydrogen.size(); ++i) {
      const int massNumber = int(i) + 2;
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const IsotopeRow& r) {
        return r.atomicNumber == 1 && r.massNumber == massNumber;
      });
      if (row == rows.end()) continue;
      heavyHydrogen[i] = *row;
      heavyHydrogen[i].symbol = i == 0 ? u"D" : u"T";
      heavyHydrogen[i].composition = -1;
      Add(std::span<const IsotopeRow>(&heavyHydrogen[i], 1));
    }
    for (const Entry& entry : entries) index.Add(entry.isotopes.symbol, &entry.isotopes);
    static constexpr double kWhole[] = {1.0};
    nuclides.reserve(rows.size());
    for (const IsotopeRow& row : rows)
      nuclides.push_back({QStringView(row.symbol), std::span<const IsotopeRow>(&row, 1), kWhole, &row});
  }

  // One element's rows. Where some have a composition, those are its
  // isotopes (they come first); the others are there for a symbol of their
  // own, as hydrogen-3 is for T. Where none has, the one row is pure.
  void Add(std::span<const IsotopeRow> rows) {
    std::size_t natural = 0;
    while (natural < rows.size() && rows[natural].composition >= 0) ++natural;
    const std::span<const IsotopeRow> isotopes = rows.first(natural > 0 ? natural : 1);
    const std::size_t first = abundances.size();
    double total = 0;
    for (const IsotopeRow& row : isotopes) total += std::max(row.composition, 0.0);
    const IsotopeRow* principal = &isotopes[0];
    for (const IsotopeRow& row : isotopes) {
      abundances.push_back(total > 0 ? std::max(row.composition, 0.0) / total : 1.0);
      if (row.composition > principal->composition) principal = &row;
    }
    const QStringView symbol(isotopes[0].symbol);
    entries.push_back({{symbol, isotopes, std::span<const double>(abundances).subspan(first, isotopes.size()),
                        principal}});
  }
};

// Built apart from the lookups, which saved registers for the building at
// every call where it was inline in them.
[[gnu::noinline, gnu::cold]] const Table* BuiltTable() {
  static const Table table;
  return &table;
}

inline const Table& TheTable() {
  static const Table* const table = BuiltTable();
  return *table;
}

}  // namespace

const ElementIsotopes* IsotopesOf(QStringView symbol) {
  const uint32_t key = SymbolKey(symbol);
  return key == kNoSymbolKey ? nullptr : TheTable().index.Find(key);
}

const ElementIsotopes* NuclideOf(QStringView symbol, int massNumber) {
  const uint32_t key = SymbolKey(symbol);
  if (key == kNoSymbolKey) return nullptr;
  for (const ElementIsotopes& nuclide : TheTable().nuclides)
    if (nuclide.principal->massNumber == massNumber && SymbolKey(nuclide.symbol) == key) return &nuclide;
  return nullptr;
}

std::span<const IsotopeRow> IsotopeRows() { return kRows; }

}  // namespace pelorin
