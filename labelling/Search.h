#pragma once

#include <cstdint>
#include <vector>

#include "labelling/CompletionBound.h"
#include "labelling/Label.h"
#include "network/SearchInput.h"

namespace fleet {

// Exact arc reduction: arcs that the duals and the node's branching decisions allow.
BitMatrix buildPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                            double fleetDual, int n, const ArcDecisions& arcDecisions,
                            double epsilon, Fleet fleet);

// Heuristic arc reduction: the exact reduction (threshold -epsilon in both
// programs), then each customer keeps about `reductionShare` of its best arcs.
BitMatrix buildHeuristicPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                                     double fleetDual, int n, const ArcDecisions& arcDecisions,
                                     double epsilon, double reductionShare,
                                     const std::vector<Customer>& customers);

// What one search did, for benchmarks and diagnostics.
struct SearchStatistics {
    int64_t labelsCreated = 0;         // label numbers handed out, failed extensions included
    int64_t labelsQueued = 0;          // labels that survived extension and dominance
    int64_t labelsExpanded = 0;        // queued labels still alive when their turn came
    int64_t prunedByBound = 0;         // bounded search: labels dropped for their completion bound
    bool stoppedWithFullList = false;  // bounded heuristic search: stopped before its end
};

// The labelling search on `graph` (n x n) with the node's arc decisions.
// Appends at most maxRoutesPerCall routes of reduced cost below -epsilon to
// routeList, best first. Returns false when the deadline stopped it before the
// queue was empty. A bounded search with `heuristic` set stops once it has a
// full list and has made its share of labels (statistics tell); one that runs
// to its end is exact on its graph. The bounded search takes `bounds` prepared (or built) for
// these duals on this graph or one that holds it, and builds them once it has
// made enough labels to pay for them; without them it prepares its own.
// `cutDuals`, when given, prices the arcs as well as the customers (the given
// bounds must have been prepared with them).
bool generateRoutes(const SearchInput& input, const std::vector<double>& pi, double fleetDual,
                    LabelPools& labelsAtCustomer, BitMatrix& graph,
                    const ArcDecisions& arcDecisions, bool farkas, RouteList& routeList,
                    bool isRoot, bool heuristic, SearchStatistics* statistics = nullptr,
                    CompletionBounds* bounds = nullptr, const CutDuals* cutDuals = nullptr);

}  // namespace fleet
