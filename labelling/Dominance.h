#pragma once

#include <vector>

#include "cost/CostModel.h"
#include "labelling/Label.h"
#include "labelling/SearchState.h"

namespace fleet {

// Both labels end at the same customer. `raiseA` is added to every cost of A
// before the curves are compared (0: as they are).
bool dominates(const Label& a, const Label& b, const CostModel& model,
               const WordRows& feasibleArcWords, const WordRows& pricingArcWords, bool farkas,
               bool isRoot, bool heuristic, double raiseA = 0.0);

// Tests a new label against the pool of its last customer. True when a pooled
// label dominates it (it must be dropped); otherwise the pooled labels it
// dominates leave the pool, the route list and the alive set.
bool checkDominance(const Label& label, std::vector<Label>& pool, SearchState& state);

// Appends a copy of a label to the pool of its last customer.
void addToPool(const Label& label, std::vector<Label>& pool, SearchState& state);

// Offers a label to the route list, which keeps the best maxRoutesPerCall
// routes of reduced cost below -epsilon in route order.
void collectRoute(const Label& label, SearchState& state);

// Route order: reduced cost ascending; routes of equal reduced cost in any order.
inline bool routeBefore(const Label& a, const Label& b) { return a.reducedCost < b.reducedCost; }

}  // namespace fleet
