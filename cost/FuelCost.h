#pragma once

#include <cstdint>

#include "cost/CostModel.h"

namespace fleet {

// Road costs are kept on a grid of epsilon so that sums of them compare exactly:
// y cut toward zero to a whole multiple of epsilon.
double truncateToGrid(double y, double epsilon);

// Road: fuel cost of an arc, truncated to a multiple of epsilon.
double arcFuelCost(int32_t distance, double speed, int32_t load, double epsilon);
// Road: the speed-dependent part of arcFuelCost, truncated the same way.
double speedFuelCost(int32_t distance, double speed, double epsilon);
// Sea: fuel of a leg, no rounding.
double shipFuelCost(int32_t distance, double speed);
// The fuel of a stretch whose speed the cost curve changes: speedFuelCost on
// the road, shipFuelCost at sea.
double stretchFuelCost(const CostModel& model, int32_t distance, double speed);

}  // namespace fleet
