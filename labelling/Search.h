#pragma once

#include <cstdint>
#include <vector>

#include "branching/ArcBranchingRecords.h"
#include "labelling/Label.h"
#include "pricing/PricerState.h"

namespace fleet {

// Exact arc reduction: arcs that the duals and the node's branching decisions allow.
BitMatrix buildPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                            double fleetDual, int n,
                            const std::vector<ArcBranchingConstraint>& arcConstraints,
                            double epsilon, Fleet fleet);

// Heuristic arc reduction: the exact reduction (threshold -epsilon in both
// programs), then each customer keeps about `reductionShare` of its best arcs.
BitMatrix buildHeuristicPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                                     double fleetDual, int n,
                                     const std::vector<ArcBranchingConstraint>& arcConstraints,
                                     double epsilon, double reductionShare,
                                     const std::vector<Customer>& customers);

// The labelling search. Appends at most maxRoutesPerCall routes of reduced cost
// below -epsilon to routeList, best first. Returns false when the time limit
// stopped it before the queue was empty.
bool generateRoutes(const PricerState& pricer, const std::vector<double>& pi, double fleetDual,
                    LabelPools& labelsAtCustomer, BitMatrix& graph,
                    const NodeBranchingRecord& nodeRecord, bool farkas, RouteList& routeList,
                    bool isRoot, bool heuristic);

// What one search did, for benchmarks and diagnostics.
struct SearchStatistics {
    int64_t labelsCreated = 0;   // label numbers handed out, failed extensions included
    int64_t labelsQueued = 0;    // labels that survived extension and dominance
    int64_t labelsExpanded = 0;  // queued labels still alive when their turn came
};

// The same search, also reporting what it did.
bool generateRoutes(const PricerState& pricer, const std::vector<double>& pi, double fleetDual,
                    LabelPools& labelsAtCustomer, BitMatrix& graph,
                    const NodeBranchingRecord& nodeRecord, bool farkas, RouteList& routeList,
                    bool isRoot, bool heuristic, SearchStatistics& statistics);

// Milliseconds on the clock that startClock and the search's time check share.
long clockMilliseconds();

}  // namespace fleet
