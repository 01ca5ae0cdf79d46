#pragma once

#include <cstdint>
#include <vector>

#include "instance/Customer.h"
#include "labelling/CostCurve.h"
#include "network/ArcSets.h"

namespace fleet {

// One stop of a label's path: the customer (its record is the search input's),
// the length of the arc into it (from the depot at the first stop; every
// schedule step reads it, and it fills what would be padding), and the
// schedule there, the speed of that arc and the start of service. Plain data,
// so that copying a path copies bytes.
struct Stop {
    int32_t customer = 0;
    int32_t arcIn = 0;
    double speed = 0.0;
    double serviceStart = 0.0;
};

// What a path surely costs whatever later customers do to its schedule: its
// length, the fuel of its arcs that speed does not change with the loads they
// surely carry, the services before its last customer and the earliest start
// of service there (at the upper speed, waiting for windows to open). The
// bounded search keeps it for the completion bounds.
struct PathPrefix {
    double distance = 0.0;
    double loadFuel = 0.0;
    double service = 0.0;
    double earliestStart = 0.0;
};

// A partial route from the depot to its last customer, with its schedule, its
// load, its costs and its cost curve. A route handed to column creation is a
// label.
struct Label {
    int32_t labelId = 0;
    int32_t load = 0;
    int32_t anchorIndex = -1;  // the last position whose service starts at its ready time
    std::vector<Stop> path;
    // The customers on the path, one bit each; for an ng-route only those its
    // last customer still remembers (the ones it may not visit again).
    WordRow visited;
    double fuelReducedCost = 0.0;
    double dualCost = 0.0;
    double routeCost = 0.0;
    double reducedCost = 0.0;
    double routeBound = 0.0;  // bounded search: the least reduced cost of a route through it
    PathPrefix prefix;
    CostCurve curve;

    int32_t lastCustomer() const { return path.empty() ? -1 : path.back().customer; }
    bool visits(int customer) const { return hasBit(visited.data(), customer); }
};

using Route = Label;
using RouteList = std::vector<Label>;

// The customer ids of a path, in visiting order.
std::vector<int> customerIdsOf(const Label& label);

// The length of the arc into `customer` after `previous` (-1: the depot), as a
// stop keeps it.
inline int32_t arcInto(const std::vector<Customer>& customers, int32_t previous, int32_t customer) {
    return previous < 0 ? customers[customer].distanceFromDepot
                        : customers[previous].distances[customer];
}

// The stop at `customer` after `previous` (-1: the depot), not yet scheduled.
inline Stop stopAt(const std::vector<Customer>& customers, int32_t previous, int32_t customer) {
    return Stop{customer, arcInto(customers, previous, customer), 0.0, 0.0};
}

}  // namespace fleet
