#pragma once

#include <vector>

#include "labelling/CutDuals.h"

namespace fleet {

// The duals one pricing call prices with: pi of every customer's row (minus
// its dual, with the node's forcing arcs folded in), the fleet row's dual, the
// terms of the master's cuts, and whether they are Farkas values (the master's
// LP is infeasible; only the duals count, no fuel or wage).
struct PricingDuals {
    std::vector<double> pi;
    double fleetDual = 0.0;
    bool farkas = false;
    CutDuals cuts;  // empty without cuts

    // No dual at all: what a route's cost alone is priced with.
    static PricingDuals none(int customers) {
        PricingDuals d;
        d.pi.assign(static_cast<std::size_t>(customers), 0.0);
        d.cuts.n = customers;
        return d;
    }
};

}  // namespace fleet
