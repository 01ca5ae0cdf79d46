#pragma once

#include <vector>

#include "labelling/Label.h"
#include "network/SearchInput.h"
#include "run/Clock.h"

namespace fleet {

// The route through `ids` in this order, built as the labelling search builds
// a label: extendLabel customer by customer on the full feasible-arc graph with
// zero duals, then buildCostCurve. False when an extension fails or the cost
// code leaves the route cost unset (0), which no column may carry.
bool priceRouteSequence(const SearchInput& input, const std::vector<int>& ids, Route& route);

// A first solution of the master: exactly `vehicles` non-empty routes that
// together visit every customer once, each priced by priceRouteSequence.
// Regret insertion from several sets of seed customers; until one of them
// succeeds, the customers an insertion leaves over go to the packing search
// of Packing.h. Then relocate and swap moves; the cheapest result found
// before `deadline`. Empty when none was
// found in time or none exists for these rules (too few customers, a customer
// no vehicle can carry, windows that the insertion cannot meet).
std::vector<Route> constructRoutes(const SearchInput& input, int vehicles,
                                   const Deadline& deadline);

// A first solution of a master that allows at most `vehicles` routes: the
// cheapest of the constructions with every fleet size from the demand bound
// up to `vehicles`, largest first, each as long as the deadline allows.
std::vector<Route> constructRoutesAtMost(const SearchInput& input, int vehicles,
                                         const Deadline& deadline);

// Total route cost of a solution.
double solutionCost(const std::vector<Route>& routes);

}  // namespace fleet
