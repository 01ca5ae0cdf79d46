#pragma once

#include <cstdint>

#include "instance/InstanceData.h"

namespace fleet {

// The two programs differ in how a leg is priced: trucks burn fuel by distance,
// speed and load and pay a driver by the second; ships burn fuel by distance
// and speed alone.
enum class Fleet { Road, Sea };

// Everything the cost and speed model needs to know about the program it runs in.
struct CostModel {
    Fleet fleet = Fleet::Road;
    double lowerSpeed = 0.0;
    double costOptimalSpeed = 0.0;  // road only; 0 at sea
    double upperSpeed = 0.0;
    double driverCostPerSecond = 0.0;  // road only; 0 at sea
    double epsilon = 0.0;
};

namespace road {
inline constexpr double kUpperSpeed = 25.0;
inline constexpr double kLowerSpeed = 15.33035927;
inline constexpr double kCostOptimalSpeed = 20.9711;
inline constexpr double kDriverCostPerSecond = 0.0022222222222222222;
inline constexpr double kEpsilon = 1e-5;
}  // namespace road

namespace sea {
inline constexpr double kLowerSpeed = 14.097222222222221;
inline constexpr double kEpsilon = 1e-6;
}  // namespace sea

inline CostModel roadCostModel() {
    return {Fleet::Road,       road::kLowerSpeed,          road::kCostOptimalSpeed,
            road::kUpperSpeed, road::kDriverCostPerSecond, road::kEpsilon};
}

inline CostModel seaCostModel(double upperSpeed) {
    return {Fleet::Sea, sea::kLowerSpeed, 0.0, upperSpeed, 0.0, sea::kEpsilon};
}

// The model of a fleet for an instance: the road's constants, or the sea's with
// the instance's speed limit.
inline CostModel costModelFor(Fleet fleet, const InstanceData& data) {
    return fleet == Fleet::Road ? roadCostModel()
                                : seaCostModel(static_cast<double>(data.upperSpeed));
}

}  // namespace fleet
