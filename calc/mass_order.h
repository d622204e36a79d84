#pragma once

#include "calc/isotope_pattern.h"

#include <vector>

namespace pelorin {

// Puts peaks lightest first. Masses closer than 1e-15 of the pattern's span
// may keep either order.
void SortByMass(std::vector<IsotopePeak>& peaks);

}  // namespace pelorin
