#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "labelling/CutDuals.h"
#include "labelling/Label.h"

namespace fleet {

// What the first steps of the cost comparison read from a label's curve.
struct CurveKey {
    std::size_t size = 0;
    double firstTime = 0.0;
    double lastTime = 0.0;
    double minTime = 0.0;
    double firstCost = 0.0;
    double fuelReducedCost = 0.0;
    double dualCost = 0.0;
    double prefixDistance = 0.0;
};

// What every cost comparison of the dominance step needs at least: A can
// dominate B only if A's `cost` is not above B's `victimCost`. The cost is the
// dual cost in Farkas pricing and the cost at the label's own schedule
// otherwise; a one-breakpoint curve can be beaten by a dearer label that
// speeds up to reach it, so its victim cost is infinite.
struct CostKeys {
    double cost = 0.0;
    double victimCost = 0.0;
};

CurveKey curveKeyOf(const Label& label);
CostKeys costKeysOf(const CurveKey& key, bool farkas);

// Load, customer set and curve key of every label in one pool, side by side in
// the pool's order: the dominance scan reads these for every pooled label,
// most pairs are decided on them, and reading them here does not touch the
// labels themselves.
struct PoolKeys {
    std::vector<int32_t> loads;
    std::vector<uint64_t> words;  // wordsPerLabel words per label
    std::vector<CurveKey> curves;
    std::vector<uint64_t> ones;  // with subset rows: CutDuals::oneOfRows of each label
    // The cost a dominator must not exceed and the one a dominated label must
    // reach: see CostKeys.
    std::vector<double> costs;
    std::vector<double> victimCosts;
};

// What the dominance step and the route list of one labelling search share.
// The search owns it from set-up to its end; the route list is the caller's.
struct SearchState {
    CostModel model;
    const WordRows* feasibleArcWords = nullptr;  // the pricer's unreduced arc set
    WordRows pricingArcWords;                    // the search's own graph
    // Bounded search: the customers each customer leads to in any number of
    // steps of the search's graph. A customer that one label has visited and
    // the other has not is still open to the other when it can be reached at
    // all, not only directly; null for the search as first built.
    const WordRows* openRows = nullptr;
    bool farkas = false;
    bool isRoot = false;
    bool heuristic = false;
    AliveFlags aliveFlags;  // by labelId; element 0 is never used
    RouteList* routeList = nullptr;
    int maxRoutesPerCall = 1;
    bool hasForcedArcs = false;
    std::vector<bool> forcedStartFlags;  // customers that start a forcing arc at this node
    int wordsPerLabel = 0;
    std::vector<PoolKeys> poolKeys;  // per customer; a pool without keys is read directly

    // Road dominance that the load added later cannot reverse (bounded search).
    bool exactRoadLoad = false;
    int32_t capacity = 0;
    double loadCostPerUnitDistance = 0.0;  // fuel price x load coefficient
    // The subset rows of the master's cuts, when it has any: a label that may
    // still pay a row the other has paid or cannot pay dominates it only by
    // that row's charge more.
    const CutDuals* subsetRows = nullptr;
};

}  // namespace fleet
