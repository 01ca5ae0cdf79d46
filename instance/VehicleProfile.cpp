/*
 * Checks the numbers of a truck or ship profile and reports the first one that breaks its rule, as
 * a JSON field name with a message. Two tables tie names to struct members and a ValueRule, and
 * profileProblem runs the table of the profile's kind through ruleProblem. Capacity and the
 * optional speeds are handled by hand, because a table entry can point only to a plain double. The
 * two speeds are compared last, once each has passed its own rule.
 */
#include "instance/VehicleProfile.h"

#include <charconv>
#include <cmath>
#include <string>

namespace fleet {
namespace {

std::string shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

const std::vector<ProfileField<TruckProfile>>& truckProfileFields() {
    using P = TruckProfile;
    using R = ValueRule;
    // Built once, on the first call. The order matters: when several values are bad, the earliest
    // entry is the one reported. The optional speed_min has no entry here.
    static const std::vector<ProfileField<P>> fields = {
        {"curb_weight", &P::curbWeight, R::Positive},
        {"engine_friction", &P::engineFriction, R::Positive},
        {"engine_speed", &P::engineSpeed, R::Positive},
        {"engine_displacement", &P::engineDisplacement, R::Positive},
        {"drag_coefficient", &P::dragCoefficient, R::Positive},
        {"frontal_area", &P::frontalArea, R::Positive},
        {"air_density", &P::airDensity, R::Positive},
        {"rolling_resistance", &P::rollingResistance, R::Positive},
        {"road_angle", &P::roadAngle, R::Gradient},
        {"drivetrain_efficiency", &P::drivetrainEfficiency, R::Efficiency},
        {"engine_efficiency", &P::engineEfficiency, R::Efficiency},
        {"heating_value", &P::heatingValue, R::Positive},
        {"fuel_density", &P::fuelDensity, R::Positive},
        {"fuel_to_air_ratio", &P::fuelToAirRatio, R::Positive},
        {"gravity", &P::gravity, R::Positive},
        {"fuel_price", &P::fuelPrice, R::Positive},
        {"wage_per_hour", &P::wagePerHour, R::NotNegative},
        {"speed_max", &P::upperSpeed, R::RoadSpeed},
    };
    return fields;
}

const std::vector<ProfileField<ShipProfile>>& shipProfileFields() {
    using P = ShipProfile;
    using R = ValueRule;
    static const std::vector<ProfileField<P>> fields = {
        {"fuel_quadratic", &P::fuelQuadratic, R::Positive},
        {"fuel_linear", &P::fuelLinear, R::NotNegative},
        {"fuel_constant", &P::fuelConstant, R::NotNegative},
        {"speed_min", &P::lowerSpeed, R::Positive},
    };
    return fields;
}

std::optional<std::string> ruleProblem(ValueRule rule, double value) {
    const std::string found = ", found " + shortest(value);
    // Must come before the switch: comparisons with NaN are false, so NaN would pass each rule
    // below, and infinity would pass Positive.
    if (!std::isfinite(value))
        return "must be a finite number" + found;
    switch (rule) {
        case ValueRule::Positive:
            if (value <= 0.0)
                return "must be positive" + found;
            break;
        case ValueRule::NotNegative:
            if (value < 0.0)
                return "must not be negative" + found;
            break;
        case ValueRule::Efficiency:
            if (value <= 0.0 || value > 1.0)
                return "must lie in (0, 1]" + found;
            break;
        case ValueRule::Gradient:
            if (value < 0.0 || value > 10.0)
                return "must lie in [0, 10] degrees" + found;
            break;
        case ValueRule::RoadSpeed:
            if (value <= 0.0)
                return "must be positive" + found;
            if (value > 50.0)
                return "must be at most 50 m/s (180 km/h; speeds are in metres per second)" + found;
            break;
    }
    return std::nullopt;
}

namespace {

template <class Profile>
std::optional<ProfileProblem> fieldProblem(const std::vector<ProfileField<Profile>>& fields,
                                           const Profile& profile) {
    for (const auto& field : fields) {
        // A curbWeight of -1 ends the loop with "curb_weight" and "must be positive, found -1".
        if (auto what = ruleProblem(field.rule, profile.*field.member))
            return ProfileProblem{field.name, *what};
    }
    return std::nullopt;
}

std::optional<ProfileProblem> speedRangeProblem(double lower, std::optional<double> upper) {
    // Equal speeds are rejected too: 25 and 25 give "25 is not below speed_max 25". A missing
    // upper speed passes.
    if (upper && !(lower < *upper)) {
        return ProfileProblem{"speed_min",
                              shortest(lower) + " is not below speed_max " + shortest(*upper)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ProfileProblem> profileProblem(const VehicleProfile& profile) {
    if (profile.capacity && *profile.capacity <= 0) {
        return ProfileProblem{"capacity",
                              "must be positive, found " + std::to_string(*profile.capacity)};
    }
    if (profile.kind == VehicleKind::Truck) {
        if (auto problem = fieldProblem(truckProfileFields(), profile.truck))
            return problem;
        const auto lower = profile.truck.lowerSpeed;
        // With no lower speed given there is nothing to compare; speed_max has already met
        // RoadSpeed through the table.
        if (!lower)
            return std::nullopt;
        if (auto what = ruleProblem(ValueRule::RoadSpeed, *lower))
            return ProfileProblem{"speed_min", *what};
        return speedRangeProblem(*lower, profile.truck.upperSpeed);
    }
    // Only the part that matches the kind is checked, so odd truck values in a ship profile go
    // unreported.
    if (auto problem = fieldProblem(shipProfileFields(), profile.ship))
        return problem;
    if (const auto upper = profile.ship.upperSpeed) {
        if (auto what = ruleProblem(ValueRule::Positive, *upper))
            return ProfileProblem{"speed_max", *what};
        // The maritime model keeps its speed limit as a whole number, as its files write it.
        if (*upper != std::trunc(*upper) || *upper > 2147483647.0) {
            // Reached by 14.5 or 3000000000, while 15 passes. Positive has already ruled out
            // negative values, so only the upper end of the 32-bit range is tested.
            return ProfileProblem{
                "speed_max", "must be a whole number that fits 32 bits, found " + shortest(*upper)};
        }
    }
    // The default lower speed counts here as well: a limit of 14 fails against 14.097222222222221
    // and is reported under speed_min.
    return speedRangeProblem(profile.ship.lowerSpeed, profile.ship.upperSpeed);
}

const char* vehicleKindName(VehicleKind kind) {
    return kind == VehicleKind::Truck ? "truck" : "ship";
}

}  // namespace fleet
