#include "cost/VehicleFuel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fleet {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kWattsPerKilowatt = 1000.0;

double significant(double value, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    return std::strtod(text, nullptr);
}

double decimals(double value, int places) {
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

// Speeds below this are never worth driving: per metre the fuel grows again.
// A truck's is where engine / v + aero x v^2 is least.
double roadLeastFuelSpeed(const RoadFuel& fuel) {
    return std::cbrt(fuel.engine / (2.0 * fuel.aero));
}

CostModel roadModelOf(const TruckProfile& truck) {
    CostModel m;
    m.fleet = Fleet::Road;
    m.epsilon = road::kEpsilon;
    m.roadFuel = roadFuelOf(truck);
    m.driverCostPerSecond = truck.wagePerHour / kSecondsPerHour;
    m.upperSpeed = truck.upperSpeed;
    const double leastFuel = decimals(roadLeastFuelSpeed(m.roadFuel), 8);
    m.lowerSpeed =
        std::min(std::max(truck.lowerSpeed.value_or(leastFuel), leastFuel), m.upperSpeed);
    const RoadFuel& f = m.roadFuel;
    const double costOptimal =
        std::cbrt((f.price * f.engine + m.driverCostPerSecond) / (2.0 * f.price * f.aero));
    m.costOptimalSpeed = std::clamp(decimals(costOptimal, 4), m.lowerSpeed, m.upperSpeed);
    return m;
}

CostModel seaModelOf(const ShipProfile& ship, double seaSpeedLimit) {
    CostModel m;
    m.fleet = Fleet::Sea;
    m.epsilon = sea::kEpsilon;
    m.shipFuel = {ship.fuelQuadratic, ship.fuelLinear, ship.fuelConstant};
    m.upperSpeed = ship.upperSpeed.value_or(seaSpeedLimit);
    // The polynomial is least at linear / (2 quadratic); the default profile's
    // own value sits a rounding step below what this division gives.
    const double leastFuel = ship.fuelLinear / (2.0 * ship.fuelQuadratic);
    const double lower = ship.lowerSpeed < leastFuel * (1.0 - 1e-12) ? leastFuel : ship.lowerSpeed;
    m.lowerSpeed = std::min(lower, m.upperSpeed);
    return m;
}

}  // namespace

VehicleProfile defaultVehicleProfile(VehicleKind kind) {
    VehicleProfile profile;
    profile.kind = kind;
    return profile;
}

RoadFuel roadFuelOf(const TruckProfile& t) {
    // Fuel rate (g/s) = fuel-to-air ratio x (engine power + wheel power /
    // (drivetrain x engine efficiency)) / heating value; per metre and in
    // litres, divided by v and by the fuel density.
    const double perKilojoule = t.fuelToAirRatio / (t.heatingValue * t.fuelDensity);
    const double perWheelWatt =
        perKilojoule / (kWattsPerKilowatt * t.drivetrainEfficiency * t.engineEfficiency);
    const double angle = t.roadAngle * kPi / 180.0;
    const double resistance =
        t.gravity * std::sin(angle) + t.gravity * t.rollingResistance * std::cos(angle);
    const double drag = 0.5 * t.dragCoefficient * t.frontalArea * t.airDensity;
    RoadFuel fuel;
    fuel.price = t.fuelPrice;
    fuel.engine =
        significant(perKilojoule * t.engineFriction * t.engineSpeed * t.engineDisplacement, 9);
    fuel.curb = significant(perWheelWatt * resistance * t.curbWeight, 9);
    fuel.load = significant(perWheelWatt * resistance, 9);
    fuel.aero = significant(perWheelWatt * drag, 9);
    return fuel;
}

CostModel costModelOf(const VehicleProfile& profile, double seaSpeedLimit) {
    return profile.kind == VehicleKind::Truck ? roadModelOf(profile.truck)
                                              : seaModelOf(profile.ship, seaSpeedLimit);
}

CostModel costModelForInstance(Fleet fleet, const InstanceData& data) {
    const VehicleKind kind = fleet == Fleet::Road ? VehicleKind::Truck : VehicleKind::Ship;
    const VehicleProfile profile =
        data.vehicle && data.vehicle->kind == kind ? *data.vehicle : defaultVehicleProfile(kind);
    CostModel model = costModelOf(profile, static_cast<double>(data.upperSpeed));
    if (data.depotDueBinds && data.depotDueTime)
        model.closingTime = *data.depotDueTime;
    return model;
}

}  // namespace fleet
