#pragma once

#include <cstdint>
#include <vector>

#include "instance/Customer.h"
#include "labelling/CostCurve.h"
#include "network/ArcSets.h"

namespace fleet {

// One stop of a label's path: the customer (its record is the search input's)
// and the schedule there, the speed of the arc into it and the start of
// service. Plain data, so that copying a path copies bytes.
struct Stop {
    int32_t customer = 0;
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

// Length of the arc that enters position k of a path: from the depot for k = 0.
inline int32_t arcLength(const std::vector<Stop>& path, const std::vector<Customer>& customers,
                         int k) {
    const int32_t to = path[k].customer;
    return k == 0 ? customers[to].distanceFromDepot : customers[path[k - 1].customer].distances[to];
}

}  // namespace fleet
