#pragma once

#include "cost/CostModel.h"
#include "labelling/Label.h"

namespace fleet {

// Both labels end at the same customer.
bool dominates(const Label& a, const Label& b, const CostModel& model,
               const WordRows& feasibleArcWords, const WordRows& pricingArcWords, bool farkas,
               bool isRoot, bool heuristic);

}  // namespace fleet
