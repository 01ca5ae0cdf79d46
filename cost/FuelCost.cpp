#include "cost/FuelCost.h"

namespace fleet {

double truncateToGrid(double y, double epsilon) {
    return static_cast<double>(static_cast<int64_t>(y / epsilon)) * epsilon;
}

double arcFuelCost(int32_t distance, double speed, int32_t load, double epsilon) {
    using namespace roadFuel;
    const double perMetre =
        ((kEngine / speed + kCurb) + static_cast<double>(load) * kLoad) + (speed * kAero) * speed;
    return truncateToGrid(perMetre * (static_cast<double>(distance) * kFuelPrice), epsilon);
}

double speedFuelCost(int32_t distance, double speed, double epsilon) {
    using namespace roadFuel;
    // No distance burns no fuel; this also keeps a zero speed on a zero
    // stretch (0 x infinity) away from the integer conversion.
    if (distance == 0)
        return 0.0;
    const double perMetre = kEngine / speed + (speed * kAero) * speed;
    return truncateToGrid(perMetre * (static_cast<double>(distance) * kFuelPrice), epsilon);
}

double shipFuelCost(int32_t distance, double speed) {
    using namespace shipFuel;
    const double perUnit = (speed * kQuadratic * speed - speed * kLinear) + kConstant;
    return perUnit * static_cast<double>(distance);
}

double stretchFuelCost(const CostModel& model, int32_t distance, double speed) {
    return model.fleet == Fleet::Road ? speedFuelCost(distance, speed, model.epsilon)
                                      : shipFuelCost(distance, speed);
}

}  // namespace fleet
