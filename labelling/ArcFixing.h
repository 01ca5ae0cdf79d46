#pragma once

#include <cstdint>

#include "labelling/Label.h"
#include "labelling/PricingDuals.h"
#include "labelling/Search.h"
#include "network/ArcSets.h"
#include "network/SearchInput.h"

namespace fleet {

// Finishing at a small gap. Take the duals of a master LP whose column
// generation has ended: LP value `lp`, every route's reduced cost at least
// m <= 0, at most v routes in a solution. A solution of k <= v routes costs at
// least lp plus the sum of its routes' reduced costs (the customers' rows are
// equations, the fleet row and the cuts only add what their duals' signs
// allow), so a solution cheaper than an incumbent `ub` has no route of reduced
// cost at or above ub - lp - (v - 1) m. That threshold, plus `tolerance`.
double gapThreshold(double incumbent, double lpValue, double vehicles, double leastReducedCost,
                    double tolerance);

struct GapOutcome {
    bool complete = false;  // the search saw every label below the threshold
    int64_t labels = 0;
    int removedArcs = 0;
    int64_t routes = 0;
};

// Removes from `open` (n x n, bit (j, j) the start from the depot) every arc
// that no elementary route of reduced cost below `threshold` uses; removes
// nothing when the search passes `labelLimit` labels or the deadline.
GapOutcome fixArcs(LabelSearch& search, const SearchInput& input, const PricingDuals& duals,
                   double threshold, int64_t labelLimit, BitMatrix& open);

// The elementary routes on `open` of reduced cost below `threshold` that a
// set-partitioning solution may need, into `routes`, each once: for every
// such route, a route over the same customers that costs no more is among
// them (see SameSetPool). Incomplete (and `routes` partial) past
// `labelLimit` labels, `routeLimit` routes or the deadline.
GapOutcome enumerateRoutes(LabelSearch& search, const SearchInput& input, const PricingDuals& duals,
                           double threshold, int64_t labelLimit, int64_t routeLimit,
                           const BitMatrix& open, RouteList& routes);

}  // namespace fleet
