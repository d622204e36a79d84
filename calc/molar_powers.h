#pragma once

#include "calc/amounts.h"

#include <map>
#include <optional>
#include <vector>

namespace pelorin {

// A figure at the bench as given quantities times powers of molar masses:
// n = m/M holds its M to the power -1, the mass for that amount of another
// substance B, m·M_B/M, holds M_B to the power 1 besides. Molar masses of
// different substances are taken as independent, so the figure's relative
// uncertainty is each power times its molar mass's relative uncertainty,
// added in quadrature. Keys are the caller's indices of its molar masses.
struct MolarPowered {
  MolarPowered(double value = 0, std::map<size_t, int> powers = {})  // NOLINT: a plain figure is one
      : value(value), powers(std::move(powers)) {}

  double value = 0;
  std::map<size_t, int> powers;

  // Times a plain factor and, where `index` is given, its molar mass to `power`.
  MolarPowered Times(double factor, std::optional<size_t> index = std::nullopt, int power = 0) const {
    MolarPowered out{value * factor, powers};
    if (index) {
      if ((out.powers[*index] += power) == 0) out.powers.erase(*index);
    }
    return out;
  }
  MolarPowered Over(const MolarPowered& other) const {
    MolarPowered out{value / other.value, powers};
    for (const auto& [index, power] : other.powers)
      if ((out.powers[index] -= power) == 0) out.powers.erase(index);
    return out;
  }

  // The standard uncertainty; none where a molar mass it holds has none.
  std::optional<double> Uncertainty(const std::vector<MolarMass>& masses) const;
};

}  // namespace pelorin
