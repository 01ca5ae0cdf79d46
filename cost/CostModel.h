#pragma once

#include <cstdint>
#include <limits>

#include "instance/InstanceData.h"

namespace fleet {

// The two programs differ in how a leg is priced: trucks burn fuel by distance,
// speed and load and pay a driver by the second; ships burn fuel by distance
// and speed alone.
enum class Fleet { Road, Sea };

// The benchmark truck's fuel per metre and the benchmark ship's per unit of
// distance: the defaults of the two formulas below.
namespace roadFuel {
inline constexpr double kFuelPrice = 1.4;
inline constexpr double kEngine = 0.00101763908;
inline constexpr double kCurb = 5.33605218e-5;
inline constexpr double kLoad = 8.40323178e-9;
inline constexpr double kAero = 1.41223439e-7;
}  // namespace roadFuel

namespace shipFuel {
inline constexpr double kQuadratic = 0.0036;
inline constexpr double kLinear = 0.1015;
inline constexpr double kConstant = 0.8848;
}  // namespace shipFuel

// Road fuel per metre: engine / v + curb + load x L + aero x v^2 litres, bought
// at `price` per litre.
struct RoadFuel {
    double price = roadFuel::kFuelPrice;
    double engine = roadFuel::kEngine;
    double curb = roadFuel::kCurb;
    double load = roadFuel::kLoad;
    double aero = roadFuel::kAero;
};

// Sea fuel per unit of distance: quadratic x v^2 - linear x v + constant.
struct ShipFuel {
    double quadratic = shipFuel::kQuadratic;
    double linear = shipFuel::kLinear;
    double constant = shipFuel::kConstant;
};

// Everything the cost and speed model knows about the program it runs in. The
// differences between road and sea are the named questions below; nothing
// outside cost/ asks for the fleet to price anything.
struct CostModel {
    Fleet fleet = Fleet::Road;
    double lowerSpeed = 0.0;
    double costOptimalSpeed = 0.0;  // road only; 0 at sea
    double upperSpeed = 0.0;
    double driverCostPerSecond = 0.0;  // road only; 0 at sea
    double epsilon = 0.0;
    RoadFuel roadFuel;
    ShipFuel shipFuel;
    // The depot's closing time: every route must be back by then. Infinite
    // when the depot never closes, as the benchmark files are read.
    double closingTime = std::numeric_limits<double>::infinity();

    bool depotCloses() const { return closingTime < std::numeric_limits<double>::infinity(); }

    // A route pays its driver from leaving the depot to the return.
    bool paysDriver() const { return fleet == Fleet::Road; }
    // Fuel grows with the load on board, so a later customer makes every
    // metre driven before it dearer.
    bool fuelGrowsWithLoad() const { return fleet == Fleet::Road; }
    // Every fuel and wage term is cut down to a whole multiple of epsilon,
    // so that sums of them compare exactly.
    bool cutsToGrid() const { return fleet == Fleet::Road; }
    // An arc is open when the tail's service (road), or only its window (sea),
    // leaves time to reach the head at the top speed.
    bool arcsWaitForService() const { return fleet == Fleet::Road; }
    // The fuel has a stated unit (litres), so fuel and CO2 can be reported.
    bool fuelInLitres() const { return fleet == Fleet::Road; }
};

namespace road {
inline constexpr double kUpperSpeed = 25.0;
inline constexpr double kLowerSpeed = 15.33035927;
inline constexpr double kCostOptimalSpeed = 20.9711;
inline constexpr double kDriverCostPerSecond = 0.0022222222222222222;
inline constexpr double kEpsilon = 1e-5;
}  // namespace road

namespace sea {
inline constexpr double kLowerSpeed = maritime::kShipsLowestSpeed;
inline constexpr double kEpsilon = 1e-6;
}  // namespace sea

inline CostModel roadCostModel() {
    CostModel m;
    m.fleet = Fleet::Road;
    m.lowerSpeed = road::kLowerSpeed;
    m.costOptimalSpeed = road::kCostOptimalSpeed;
    m.upperSpeed = road::kUpperSpeed;
    m.driverCostPerSecond = road::kDriverCostPerSecond;
    m.epsilon = road::kEpsilon;
    return m;
}

inline CostModel seaCostModel(double upperSpeed) {
    CostModel m;
    m.fleet = Fleet::Sea;
    m.lowerSpeed = sea::kLowerSpeed;
    m.upperSpeed = upperSpeed;
    m.epsilon = sea::kEpsilon;
    return m;
}

// The model of a fleet for an instance: the road's constants, or the sea's with
// the instance's speed limit.
inline CostModel costModelFor(Fleet fleet, const InstanceData& data) {
    return fleet == Fleet::Road ? roadCostModel()
                                : seaCostModel(static_cast<double>(data.upperSpeed));
}

}  // namespace fleet
