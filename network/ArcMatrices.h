#pragma once

#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "network/ArcSets.h"

namespace fleet {

// Arcs between customers that can be driven at the upper speed without missing
// the second customer's window, within the model's epsilon; the diagonal is
// always set. Where arcs wait for service (the road) the tail's service time
// counts.
BitMatrix buildFeasibleArcs(const std::vector<Customer>& customers, int n, const CostModel& model);

// Arcs on which waiting is certain even when leaving as late as possible at the
// lower speed; the diagonal (j, j) stands for the arc from the depot to j.
BitMatrix buildLowerSpeedArcs(const std::vector<Customer>& customers, double lowerSpeed, int n,
                              double epsilon);

// The two matrices of a run, built once from the instance: the pricer, the
// construction and the solution report read the same sets. When the depot
// closes they hold the windows cut to it (see DepotClosing.h).
struct ArcMatrices {
    BitMatrix feasibleArcs;
    BitMatrix lowerSpeedArcs;
};

ArcMatrices buildArcMatrices(const std::vector<Customer>& customers, int n, const CostModel& model);

}  // namespace fleet
