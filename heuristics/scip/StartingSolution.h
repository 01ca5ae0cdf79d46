#pragma once

#include <vector>

#include <scip/scip.h>

#include "labelling/Label.h"
#include "pricing/PricerState.h"

namespace fleet {

// Makes each route a column of the master before the solve (a problem
// variable in the LP from the start, with its coefficients in the rows of its
// customers and in the fleet row, and an entry in the pricer's columns), then
// hands SCIP the solution that takes every one of them. With these columns the
// first LP is feasible and needs no Farkas pricing.
SCIP_RETCODE addStartingSolution(SCIP* scip, PricerState& state, const std::vector<Route>& routes);

}  // namespace fleet
