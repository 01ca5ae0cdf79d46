#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "labelling/CutDuals.h"
#include "labelling/Label.h"
#include "labelling/LabelStore.h"

namespace fleet {

// What every comparison of one search reads.
struct DominanceRules {
    CostModel model;
    // The customers still open to a label at each customer: one that A has
    // visited and B has not matters only where it is open.
    const WordRows* reach = nullptr;
    bool farkas = false;
    // Road dominance that the load added later cannot reverse (bounded search).
    bool exactRoadLoad = false;
    int32_t capacity = 0;
    double loadCostPerUnitDistance = 0.0;
    // The subset rows of the master's cuts, when it has any: a label that may
    // still pay a row the other has paid or cannot pay dominates it only by
    // that row's charge more. `reachIsTransitive`: `reach` holds every
    // customer reachable, not only the next ones, so a row none of whose
    // customers is open charges nothing more.
    const CutDuals* subsetRows = nullptr;
    bool reachIsTransitive = false;
    // ng-routes: the visited sets are the labels' memories, so a route may
    // come back to a customer outside them. The subset rows count the visits
    // on the path, and a row's customer the label has visited may still pay.
    bool ngRoutes = false;
    // Pools of at least this many labels find their candidates through their
    // index instead of a scan (0: never); the decisions are the same.
    std::size_t poolIndexFrom = 0;
};

// Both labels end at the same customer. `raiseA` is added to every cost of A
// before the curves are compared (0: as they are).
bool dominates(const Label& a, const Label& b, const DominanceRules& rules, double raiseA = 0.0);

// What a pool keeps of a label beside its slot, for these rules.
struct PoolKeys {
    CurveKey curve;
    CostKeys costs;
    uint64_t ones = 0;  // the subset rows the label has one customer of
};

// Tests a new label against the pool of its last customer. True when a pooled
// label dominates it (it must be dropped); otherwise the pooled labels it
// dominates leave the pool and their slots are appended to `dropped`. The
// label's pool keys, worked out for the test, are left in `keys` when given,
// so that adding it to the pool need not work them out again.
bool checkDominance(const Label& label, LabelPool& pool, const LabelStore& store,
                    const DominanceRules& rules, std::vector<uint32_t>& dropped,
                    PoolKeys* keys = nullptr);

// A label's pool keys, for these rules.
PoolKeys poolKeysOf(const Label& label, const DominanceRules& rules);

// The pool entry of a label: its keys, for these rules (or as checkDominance left them).
void addToPool(uint32_t slot, const Label& label, const PoolKeys& keys, LabelPool& pool);
void addToPool(uint32_t slot, const Label& label, LabelPool& pool, const DominanceRules& rules);

}  // namespace fleet
