#pragma once

#include <cstdint>

#include "cost/CostModel.h"

namespace fleet {

// Road costs are kept on a grid of epsilon so that sums of them compare exactly:
// y cut toward zero to a whole multiple of epsilon.
inline double truncateToGrid(double y, double epsilon) {
    return static_cast<double>(static_cast<int64_t>(y / epsilon)) * epsilon;
}

// Road: fuel cost of an arc, truncated to a multiple of epsilon.
inline double arcFuelCost(const RoadFuel& f, int32_t distance, double speed, int32_t load,
                          double epsilon) {
    const double perMetre = ((f.engine / speed + f.curb) + static_cast<double>(load) * f.load) +
                            (speed * f.aero) * speed;
    return truncateToGrid(perMetre * (static_cast<double>(distance) * f.price), epsilon);
}

// Road: the speed-dependent part of arcFuelCost, truncated the same way.
inline double speedFuelCost(const RoadFuel& f, int32_t distance, double speed, double epsilon) {
    // No distance burns no fuel; this also keeps a zero speed on a zero
    // stretch (0 x infinity) away from the integer conversion.
    if (distance == 0)
        return 0.0;
    const double perMetre = f.engine / speed + (speed * f.aero) * speed;
    return truncateToGrid(perMetre * (static_cast<double>(distance) * f.price), epsilon);
}

// Sea: fuel of a leg, no rounding.
inline double shipFuelCost(const ShipFuel& f, int32_t distance, double speed) {
    const double perUnit = (speed * f.quadratic * speed - speed * f.linear) + f.constant;
    return perUnit * static_cast<double>(distance);
}

// The same for the benchmark truck and ship.
inline double arcFuelCost(int32_t distance, double speed, int32_t load, double epsilon) {
    return arcFuelCost(RoadFuel{}, distance, speed, load, epsilon);
}
inline double speedFuelCost(int32_t distance, double speed, double epsilon) {
    return speedFuelCost(RoadFuel{}, distance, speed, epsilon);
}
inline double shipFuelCost(int32_t distance, double speed) {
    return shipFuelCost(ShipFuel{}, distance, speed);
}

// --- What the rest of the program prices with ---------------------------------

// The fuel of one leg with `load` on board (ignored at sea). Inline, as the
// two below: the labelling prices every leg of a path with them.
inline double legFuelCost(const CostModel& model, int32_t distance, double speed, int32_t load) {
    return model.fleet == Fleet::Road
               ? arcFuelCost(model.roadFuel, distance, speed, load, model.epsilon)
               : shipFuelCost(model.shipFuel, distance, speed);
}
// The fuel of a stretch whose speed the cost curve changes: the part of the
// leg fuel that depends on the speed on the road, the whole leg fuel at sea.
inline double stretchFuelCost(const CostModel& model, int32_t distance, double speed) {
    return model.fleet == Fleet::Road
               ? speedFuelCost(model.roadFuel, distance, speed, model.epsilon)
               : shipFuelCost(model.shipFuel, distance, speed);
}
// The speed of the way back to the depot as a route's cost prices it: the
// road's cost-optimal speed, the sea's lowest.
double homeSpeed(const CostModel& model);
// The fuel of the way back at that speed, empty.
double homeFuelCost(const CostModel& model, int32_t distance);

// --- Lower bounds, for the completion bounds and their prefixes -----------------

// Road: the fuel of a leg that speed does not change (curb and load terms),
// untruncated; 0 at sea.
double sureLoadFuel(const CostModel& model, double distance, double load);
// Road: what one unit of load costs per unit of distance; 0 at sea.
double loadFuelPerUnit(const CostModel& model);
// Per unit of distance at any speed: road, the least speed-dependent fuel;
// sea, the least fuel.
double leastSpeedFuel(const CostModel& model);
// Road, per metre: the least speed-dependent fuel plus the driver's time for
// driving it, at any speed.
double leastSpeedFuelAndWage(const CostModel& model);
// The way back from `distance` away at the home speed: fuel and (road) the
// driver's time, untruncated.
double leastHomeCost(const CostModel& model, int32_t distance);

// --- Reports -------------------------------------------------------------------

// Road: the litres a fuel cost buys; 0 at sea, whose fuel has no stated unit.
double fuelLitres(const CostModel& model, double fuelCost);
// kg of CO2 per litre of diesel: 74 100 kg CO2/TJ x 43.0 TJ/Gg x 0.84 kg/l.
inline constexpr double kCo2KgPerTerajoule = 74100.0;
inline constexpr double kDieselTerajoulePerGigagram = 43.0;
inline constexpr double kDieselKgPerLitre = 0.84;
inline constexpr double kCo2KgPerLitre =
    kCo2KgPerTerajoule * kDieselTerajoulePerGigagram * kDieselKgPerLitre * 1e-6;
// Kilograms of CO2 from burning `litres` of diesel.
inline double co2Kilograms(double litres) { return litres * kCo2KgPerLitre; }

}  // namespace fleet
