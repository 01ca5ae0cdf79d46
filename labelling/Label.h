#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "instance/Customer.h"
#include "labelling/CostCurve.h"
#include "network/ArcSets.h"

namespace fleet {

// A partial route from the depot to `lastCustomer`, with its schedule (the
// `speed` and `serviceStart` of the customer copies in `path`), its load, its
// costs and its cost curve. A route handed to column creation is a label.
struct Label {
    int32_t labelId = 0;
    int32_t lastCustomer = 0;
    std::vector<Customer> path;
    std::vector<bool> visited;
    std::vector<uint64_t> visitedWords;
    double fuelReducedCost = 0.0;
    CostCurve curve;
    int32_t anchorIndex = -1;
    int32_t load = 0;
    double dualCost = 0.0;
    double routeCost = 0.0;
    double reducedCost = 0.0;

    // Kept by the bounded search only: what the path surely costs and when it
    // can reach its last customer at the earliest, whatever later customers
    // do to its schedule; and the least reduced cost of any route through it.
    double prefixDistance = 0.0;  // depot to the last customer along the path
    double prefixLoadFuel = 0.0;  // road: the fuel of the path's arcs that speed does not change
    double prefixService = 0.0;   // service times before the last customer
    double earliestStart = 0.0;   // at the upper speed, waiting for windows to open
    double routeBound = 0.0;

    Label() = default;
    Label(int32_t labelId_, int32_t lastCustomer_, std::vector<bool> visited_)
        : labelId(labelId_), lastCustomer(lastCustomer_), visited(std::move(visited_)) {}
};

using Route = Label;

// Length of the arc that enters position k of a path: from the depot for k = 0.
inline int32_t arcLength(const std::vector<Customer>& path, int k) {
    return k == 0 ? path[0].distanceFromDepot : path[k - 1].distances[path[k].id];
}

using LabelQueue = std::deque<Label>;
using LabelPools = std::vector<std::vector<Label>>;  // labelsAtCustomer, indexed by lastCustomer
using RouteList = std::vector<Label>;
using AliveFlags = std::vector<uint8_t>;
using BitVector = std::vector<bool>;                       // forcedStartFlags
using CustomerIndex = std::vector<const Customer*>;        // customerById, null where no record
using SuccessorLists = std::vector<std::vector<int32_t>>;  // runSuccessors, ascending per row

}  // namespace fleet
