#include "cost/FuelCost.h"

#include <cmath>

namespace fleet {

double homeSpeed(const CostModel& model) {
    return model.fleet == Fleet::Road ? model.costOptimalSpeed : model.lowerSpeed;
}

double homeFuelCost(const CostModel& model, int32_t distance) {
    return legFuelCost(model, distance, homeSpeed(model), 0);
}

double sureLoadFuel(const CostModel& model, double distance, double load) {
    if (model.fleet != Fleet::Road)
        return 0.0;
    const RoadFuel& f = model.roadFuel;
    return f.price * distance * (f.curb + f.load * load);
}

double loadFuelPerUnit(const CostModel& model) {
    return model.fleet == Fleet::Road ? model.roadFuel.price * model.roadFuel.load : 0.0;
}

double leastSpeedFuel(const CostModel& model) {
    if (model.fleet == Fleet::Road) {
        // engine / v + aero x v^2 is least at v = (engine / (2 aero))^(1/3),
        // whatever speeds the model allows.
        const RoadFuel& f = model.roadFuel;
        const double v = std::cbrt(f.engine / (2.0 * f.aero));
        return f.price * (f.engine / v + f.aero * v * v);
    }
    // Sea fuel per unit of distance is least at v = linear / (2 quadratic).
    const ShipFuel& f = model.shipFuel;
    const double v = f.linear / (2.0 * f.quadratic);
    return (v * f.quadratic * v - v * f.linear) + f.constant;
}

double leastSpeedFuelAndWage(const CostModel& model) {
    if (!model.paysDriver())
        return leastSpeedFuel(model);
    // price (engine / v + aero v^2) + wage / v is least at
    // v = ((price engine + wage) / (2 price aero))^(1/3).
    const RoadFuel& f = model.roadFuel;
    const double wage = model.driverCostPerSecond;
    const double v = std::cbrt((f.price * f.engine + wage) / (2.0 * f.price * f.aero));
    return f.price * (f.engine / v + f.aero * v * v) + wage / v;
}

double leastHomeCost(const CostModel& model, int32_t distance) {
    if (model.fleet != Fleet::Road)
        return shipFuelCost(model.shipFuel, distance, model.lowerSpeed);
    const RoadFuel& f = model.roadFuel;
    const double d = distance;
    const double v = model.costOptimalSpeed;
    return f.price * d * (f.engine / v + f.curb + f.aero * v * v) +
           model.driverCostPerSecond * d / v;
}

double fuelLitres(const CostModel& model, double fuelCost) {
    return model.fuelInLitres() ? fuelCost / model.roadFuel.price : 0.0;
}

}  // namespace fleet
