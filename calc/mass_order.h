#pragma once

#include "calc/isotope_pattern.h"

#include <vector>

namespace pelorin {

// Puts peaks lightest first. Masses closer than 2^-36 of the pattern's span
// (1e-9 u for a protein's 60 u) may keep either order.
void SortByMass(std::vector<IsotopePeak>& peaks);

}  // namespace pelorin
