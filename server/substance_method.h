#pragma once

#include "platform/automation/host/class_description.h"

#include <QVariantList>

#include <vector>

namespace pelorin {

class ChemicalSubstance;

// A method of one of ChemicalSubstance's method interfaces: what the bus is
// told of it, and how it answers from the object's Formula and table.
struct SubstanceMethod {
  automation::MethodDescription description;
  std::vector<QVariantList> (*answer)(ChemicalSubstance& substance, const QVariantList& arguments);
};

// The methods of Pelorin.ChemicalSubstance.Bench: the bench's figures of
// Formula, and balanced equations (server/bench_methods.cpp).
const std::vector<SubstanceMethod>& BenchMethods();

}  // namespace pelorin
