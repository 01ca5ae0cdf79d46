#pragma once

#include <vector>

#include "cost/CostModel.h"
#include "labelling/Label.h"

namespace fleet {

// What the dominance step and the route list of one labelling search share.
// The search owns it from set-up to its end; the route list is the caller's.
struct SearchState {
    CostModel model;
    const WordRows* feasibleArcWords = nullptr;  // the pricer's unreduced arc set
    WordRows pricingArcWords;                    // the search's own graph
    bool farkas = false;
    bool isRoot = false;
    bool heuristic = false;
    AliveFlags aliveFlags;  // by labelId; element 0 is never used
    RouteList* routeList = nullptr;
    int maxRoutesPerCall = 1;
    bool hasForcedArcs = false;
    std::vector<bool> forcedStartFlags;  // customers that start a forcing arc at this node
};

}  // namespace fleet
