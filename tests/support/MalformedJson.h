/*
 * Supplies JSON instances that must be refused, each with the message that names the field. Three
 * valid files are the base: a road one and a maritime one with a distance matrix, and a road one
 * with coordinates. malformedJsonInstances damages copies of them through withText, the helper
 * shared with the plain-text formats, and returns one list for parameterised tests. The edits
 * search for exact pieces of the base texts, so reformatting a base file means adapting the cases.
 */
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/MalformedInstances.h"

namespace fleet::testing {

// The two customers of kRoadTwoCustomers as a JSON instance.
inline const std::string kJsonRoadTwoCustomers = R"({
  "vehicle": {"kind": "truck", "capacity": 3650},
  "depot": {"name": "Depot", "ready": 0, "due": 32400},
  "customers": [
    {"id": 1, "name": "Town_3", "demand": 120, "ready": 10, "due": 18000, "service_time": 240},
    {"id": 2, "name": "Beta", "demand": 300, "ready": 20, "due": 19000, "service_time": 600}
  ],
  "distances": [[0, 100, 200], [110, 0, 300], [210, 310, 0]]
}
)";

// The two customers of kSeaTwoCustomers: a maritime file takes the ways out
// of the depot from the customers' rows, a JSON instance from row 0.
inline const std::string kJsonSeaTwoCustomers = R"({
  "vehicle": {"kind": "ship", "capacity": 40, "speed_max": 20},
  "depot": {"ready": 0, "due": 500},
  "customers": [
    {"id": 1, "demand": 5, "ready": 10, "due": 300, "service_time": 1},
    {"id": 2, "demand": 6, "ready": 20, "due": 150, "service_time": 4}
  ],
  "distances": [[0, 11, 21], [11, 0, 12], [21, 22, 0]]
}
)";

// The road one with coordinates in place of the matrix.
inline const std::string kJsonRoadCoordinates = R"({
  "vehicle": {"kind": "truck", "capacity": 3650},
  "depot": {"name": "Hull", "latitude": 53.7446, "longitude": -0.3352},
  "customers": [
    {"id": "P", "name": "Pocklington", "latitude": 53.9309, "longitude": -0.7787, "demand": 721, "ready": 2171, "due": 22139, "service_time": 1442},
    {"id": "B", "name": "Brough", "latitude": 53.7285, "longitude": -0.5735, "demand": 814, "ready": 644, "due": 21053, "service_time": 1628}
  ],
  "detour_factor": 1.3
}
)";

// A JSON instance that the reader refuses, with the message naming the field.
struct MalformedJson {
    // Unique within this table and free of spaces and punctuation, since GoogleTest builds the
    // test's name from it.
    const char* name;  // also the test name
    // Tells which program gets the file, not which vehicle it describes: KindOfTheOtherProgram
    // gives the ship's file to roadfleet, with true here.
    bool truck;        // roadfleet's; else seafleet's
    std::string text;
    // 2, as many as the base files hold, except in FewerCustomersThanAsked, which asks for 3 from
    // an unedited file.
    int customers;        // as given on the command line
    // Positions count from 0, so customers[0] is the one with id 1. In distances index 0 is the
    // depot, so distances[1][2] leads from the first customer to the second. Errors raised by the
    // JSON parser itself start with "JSON:" in place of a field.
    std::string message;  // "<field>: <fault>", after "Unreadable instance file <path>: "
};

// GoogleTest finds this overload through the type's namespace, so it has to stay beside the
// struct; without it a failing case would be shown as raw bytes.
inline void PrintTo(const MalformedJson& c, std::ostream* os) { *os << c.name; }

inline std::vector<MalformedJson> malformedJsonInstances() {
    const std::string& road = kJsonRoadTwoCustomers;
    const std::string& sea = kJsonSeaTwoCustomers;
    // Latitude, longitude and the range of the detour factor are tried on this file, since
    // coordinates or a detour factor beside a matrix are refused for that alone.
    const std::string& points = kJsonRoadCoordinates;
    // `from` must match the base text exactly, spaces included, and only its first match changes:
    // "ready": 0 reaches the depot, which stands before the customers. Apart from Syntax, the
    // edited text has to stay well-formed JSON, or the parser's message would hide the one about
    // the field; removed fields therefore take a comma along.
    auto edit = [](const std::string& text, const std::string& from, const std::string& to) {
        return withText(text, from, to);
    };
    // The member that the vehicle cases replace to add values of their own. They repeat the
    // capacity unless it is the subject, as otherwise it would be missing too. The closing brace
    // is not part of the piece, so further members can follow.
    const std::string vehicle = R"("capacity": 3650)";
    return {
        {"Syntax", true, edit(road, R"("capacity": 3650})", R"("capacity": })"), 2,
         "JSON: parse error at line 2, column 44: syntax error while parsing value - unexpected "
         "'}'; expected '[', '{', or a literal"},
        {"MissingDemand", true, edit(road, R"("demand": 120, )", ""), 2,
         "customers[0].demand: missing"},
        {"UnknownTopLevelField", true, edit(road, R"("vehicle")", R"("vehicles")"), 2,
         "vehicles: unknown field"},
        {"DemandAString", true, edit(road, R"("demand": 120)", R"("demand": "120")"), 2,
         "customers[0].demand: a number expected, found a string"},
        {"VehicleMissing", true,
         edit(road, R"("vehicle": {"kind": "truck", "capacity": 3650},)", ""), 2,
         "vehicle: missing"},
        {"DepotNotAnObject", true,
         edit(road, R"("depot": {"name": "Depot", "ready": 0, "due": 32400})",
              R"("depot": [0, 32400])"),
         2, "depot: an object expected, found a list"},
        {"IdTrue", true, edit(road, R"("id": 2)", R"("id": true)"), 2,
         "customers[1].id: a number or a string expected, found true or false"},
        {"DemandNegative", true, edit(road, R"("demand": 300)", R"("demand": -300)"), 2,
         "customers[1].demand: must not be negative, found -300"},
        {"ServiceTimeFraction", true,
         edit(road, R"("service_time": 240)", R"("service_time": 2.5)"), 2,
         "customers[0].service_time: a whole number expected, found 2.5"},
        {"ReadyTooLarge", true, edit(road, R"("ready": 10)", R"("ready": 1e300)"), 2,
         "customers[0].ready: 1e+300 does not fit (at most 2147483647)"},
        {"NumberBeyondADouble", true, edit(road, R"("ready": 10)", R"("ready": 1e388)"), 2,
         "JSON: number overflow parsing '1e388'"},
        {"DueBeforeReady", true, edit(road, R"("due": 19000)", R"("due": 15)"), 2,
         "customers[1].due: 15 is before ready 20"},
        {"DuplicateId", true, edit(road, R"("id": 2)", R"("id": 1)"), 2,
         "customers[1].id: \"1\" is also the id of customers[0]"},
        {"FewerCustomersThanAsked", true, road, 3,
         "customers: the file describes 2 customers, 3 asked"},
        {"DepotOpensLater", true, edit(road, R"("ready": 0)", R"("ready": 3600)"), 2,
         "depot.ready: must be 0, found 3600: routes leave the depot at time 0, so times count "
         "from then"},
        {"MatrixRowMissing", true, edit(road, R"(, [210, 310, 0]])", "]"), 2,
         "distances: holds 2 rows, 3 expected (the depot and every customer): not square"},
        {"MatrixRowShort", true, edit(road, R"([110, 0, 300])", R"([110, 0])"), 2,
         "distances[1]: holds 2 values, 3 expected: the matrix is not square"},
        {"MatrixDistanceNegative", true, edit(road, R"([110, 0, 300])", R"([110, 0, -3])"), 2,
         "distances[1][2]: must not be negative, found -3"},
        {"MatrixAndCoordinates", true,
         edit(road, R"("name": "Depot",)", R"("name": "Depot", "latitude": 1, "longitude": 2,)"), 2,
         "distances: give a distance matrix or coordinates (latitude, longitude), not both"},
        {"NeitherMatrixNorCoordinates", true,
         edit(road, R"(,
  "distances": [[0, 100, 200], [110, 0, 300], [210, 310, 0]])",
              ""),
         2,
         "distances: missing: give a distance matrix in metres or the coordinates (latitude, "
         "longitude) of every node"},
        {"CoordinateMissing", true, edit(points, R"("longitude": -0.5735, )", ""), 2,
         "customers[1].longitude: missing"},
        {"LatitudeOutOfRange", true, edit(points, "53.9309", "93.9309"), 2,
         "customers[0].latitude: must lie in [-90, 90] degrees, found 93.9309"},
        {"DetourBelowOne", true, edit(points, "1.3", "0.8"), 2,
         "detour_factor: must lie in [1, 10], found 0.8"},
        {"DetourWithMatrix", true,
         edit(road, R"("distances")", R"("detour_factor": 1.2, "distances")"), 2,
         "detour_factor: applies to coordinates only, not to a matrix"},
        {"CapacityMissing", true, edit(road, vehicle, R"("curb_weight": 8000)"), 2,
         "vehicle.capacity: missing"},
        {"CapacityZero", true, edit(road, vehicle, R"("capacity": 0)"), 2,
         "vehicle.capacity: must be positive, found 0"},
        {"KindMissing", true, edit(road, R"("kind": "truck", )", ""), 2, "vehicle.kind: missing"},
        {"KindOfTheOtherProgram", true, sea, 2,
         "vehicle.kind: roadfleet plans for a truck, found \"ship\""},
        {"ProfileTypo", true, edit(road, vehicle, R"("capacity": 3650, "curb_wieght": 8000)"), 2,
         "vehicle.curb_wieght: unknown field"},
        {"ProfileEfficiencyAboveOne", true,
         edit(road, vehicle, R"("capacity": 3650, "engine_efficiency": 1.5)"), 2,
         "vehicle.engine_efficiency: must lie in (0, 1], found 1.5"},
        {"ProfileAreaNegative", true,
         edit(road, vehicle, R"("capacity": 3650, "frontal_area": -4)"), 2,
         "vehicle.frontal_area: must be positive, found -4"},
        {"ProfileSpeedInKilometresPerHour", true,
         edit(road, vehicle, R"("capacity": 3650, "speed_max": 90)"), 2,
         "vehicle.speed_max: must be at most 50 m/s (180 km/h; speeds are in metres per second), "
         "found 90"},
        {"ProfileSpeedRangeEmpty", true,
         edit(road, vehicle, R"("capacity": 3650, "speed_min": 22, "speed_max": 20)"), 2,
         "vehicle.speed_min: 22 is not below speed_max 20"},
        {"ShipSpeedLimitMissing", false, edit(sea, R"(, "speed_max": 20)", ""), 2,
         "vehicle.speed_max: missing"},
        {"ShipSpeedLimitFraction", false, edit(sea, R"("speed_max": 20)", R"("speed_max": 20.5)"),
         2, "vehicle.speed_max: a whole number expected, found 20.5"},
        {"ShipQuadraticZero", false,
         edit(sea, R"("speed_max": 20)", R"("speed_max": 20, "fuel_quadratic": 0)"), 2,
         "vehicle.fuel_quadratic: must be positive, found 0"},
        {"ShipGivenATruckValue", false,
         edit(sea, R"("speed_max": 20)", R"("speed_max": 20, "curb_weight": 6350)"), 2,
         "vehicle.curb_weight: unknown field"},
    };
}

}  // namespace fleet::testing
