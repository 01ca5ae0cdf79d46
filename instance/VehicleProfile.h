#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fleet {

// The vehicle a fleet drives: roadfleet's trucks or seafleet's ships.
enum class VehicleKind { Truck, Ship };

// A truck as the road fuel model sees it. Defaults: the truck behind the
// benchmark instances (a 6350 kg curb weight carrying 3650 kg). Units are
// those the fuel formula is written in.
struct TruckProfile {
    double curbWeight = 6350.0;         // kg
    double engineFriction = 0.2;        // kJ per revolution per litre of displacement
    double engineSpeed = 33.0;          // revolutions per second
    double engineDisplacement = 5.0;    // litres
    double dragCoefficient = 0.7;       //
    double frontalArea = 3.912;         // m^2
    double airDensity = 1.2041;         // kg/m^3
    double rollingResistance = 0.01;    //
    double roadAngle = 0.0;             // degrees
    double drivetrainEfficiency = 0.9;  // share of the engine's power that reaches the wheels
    double engineEfficiency = 0.4;      // of a diesel engine
    double heatingValue = 44.0;         // kJ per gram of fuel
    double fuelDensity = 737.0;         // grams per litre: turns grams of fuel into litres
    double fuelToAirRatio = 1.0;        // mass of fuel per mass of air
    double gravity = 9.81;              // m/s^2
    double fuelPrice = 1.4;             // per litre
    double wagePerHour = 8.0;           // the driver's
    // m/s. None: the speed of least fuel per metre, which is where driving
    // slower stops saving fuel (15.33035927 for the default truck).
    std::optional<double> lowerSpeed;
    double upperSpeed = 25.0;  // m/s
};

// The lowest speed of the benchmark ships, where their fuel per unit of
// distance is least: the speed limit of a maritime file must reach it.
namespace maritime {
inline constexpr double kShipsLowestSpeed = 14.097222222222221;
}  // namespace maritime

// A ship: fuel per unit of distance at speed v is
// quadratic x v^2 - linear x v + constant, in the instance's own units.
struct ShipProfile {
    double fuelQuadratic = 0.0036;
    double fuelLinear = 0.1015;
    double fuelConstant = 0.8848;
    // The speed of least fuel per unit of distance, linear / (2 quadratic),
    // for the default polynomial; a ship with another one gives its own.
    double lowerSpeed = maritime::kShipsLowestSpeed;
    // The speed limit; a maritime file gives its own, so a profile may leave it out.
    std::optional<double> upperSpeed;
};

struct VehicleProfile {
    VehicleKind kind = VehicleKind::Truck;
    // Always present in an instance; a profile given on its own may leave the
    // instance's capacity in place.
    std::optional<int32_t> capacity;
    TruckProfile truck;  // used when kind is Truck
    ShipProfile ship;    // used when kind is Ship
};

// How a profile value must lie.
enum class ValueRule {
    Positive,     // > 0
    NotNegative,  // >= 0
    Efficiency,   // in (0, 1]
    Gradient,     // degrees in [0, 10]: a route ends where it starts, so it does not descend on
                  // average
    RoadSpeed,    // m/s in (0, 50]: a larger value is most likely km/h
};

// One number of a profile, by the name it has in a JSON file.
template <class Profile>
struct ProfileField {
    const char* name;
    double Profile::* member;
    ValueRule rule;
};

// Every number of a truck profile, in the order files list them.
const std::vector<ProfileField<TruckProfile>>& truckProfileFields();
// The numbers of a ship profile other than its optional speed limit.
const std::vector<ProfileField<ShipProfile>>& shipProfileFields();

// Why `value` breaks `rule` ("must be positive, found -1"), or nothing.
std::optional<std::string> ruleProblem(ValueRule rule, double value);

// A value of a profile that is out of its range: the field's name in a JSON
// file and what is wrong with it.
struct ProfileProblem {
    std::string field;
    std::string what;
};

// The first value of `profile` out of its range, the speed range and the
// capacity included; nothing when every value is sound.
std::optional<ProfileProblem> profileProblem(const VehicleProfile& profile);

// "truck" or "ship".
const char* vehicleKindName(VehicleKind kind);

}  // namespace fleet
