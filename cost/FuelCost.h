#pragma once

#include <cstdint>

#include "cost/CostModel.h"

namespace fleet {

// Road fuel: fuel per metre is engine / v + curb + load x L + aero x v^2, bought
// at the fuel price.
namespace roadFuel {
inline constexpr double kFuelPrice = 1.4;
inline constexpr double kEngine = 0.00101763908;
inline constexpr double kCurb = 5.33605218e-5;
inline constexpr double kLoad = 8.40323178e-9;
inline constexpr double kAero = 1.41223439e-7;
inline constexpr double kPricedEngine = 0.001424694712;
inline constexpr double kPricedAero = 1.9771281459999998e-07;
inline constexpr double kTwicePricedAero = 3.9542562919999995e-07;
static_assert(kFuelPrice * kEngine == kPricedEngine);
static_assert(kFuelPrice * kAero == kPricedAero);
static_assert(2.0 * kPricedAero == kTwicePricedAero);
}  // namespace roadFuel

// Sea fuel per unit of distance: quadratic x v^2 - linear x v + constant.
namespace shipFuel {
inline constexpr double kQuadratic = 0.0036;
inline constexpr double kLinear = 0.1015;
inline constexpr double kConstant = 0.8848;
inline constexpr double kTwiceQuadratic = 0.0072;
}  // namespace shipFuel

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
