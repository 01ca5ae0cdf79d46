#pragma once

#include <vector>

#include "cost/CostModel.h"
#include "labelling/CutDuals.h"
#include "labelling/Label.h"

namespace fleet {

// Appends `customer` (a copy of the instance record) to the label with an
// as-late-as-possible schedule, re-timing the last free stretch when needed,
// and prices the path. False when capacity, arc or time windows forbid it.
bool extendLabel(Label& label, Customer customer, const std::vector<double>& pi, double fleetDual,
                 const CostModel& model, const BitMatrix& lowerSpeedArcs, const BitMatrix& graph,
                 bool farkas, double capacity, const CutDuals* cutDuals = nullptr);

bool retimeSegment(double startTime, double endTime, int fromIndex, int toIndex,
                   std::vector<Customer>& path, double lowerSpeed, double upperSpeed, Label& label,
                   double epsilon);

void enforceLowerSpeed(std::vector<Customer>& path, double lowerSpeed, double epsilon,
                       Label& label);

// Sets dualCost and fuelReducedCost (at sea also routeCost and reducedCost);
// returns fuelReducedCost. `cutDuals`, when given, adds the term of every arc
// of the path, the one from the depot included, and the subset rows' charges.
double evaluatePathCost(Label& label, const std::vector<double>& pi, double fleetDual,
                        const CostModel& model, bool farkas, const CutDuals* cutDuals = nullptr);

}  // namespace fleet
