#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "cost/FuelCost.h"
#include "instance/InstanceData.h"
#include "labelling/Label.h"
#include "run/FleetSize.h"
#include "run/RunResult.h"

namespace fleet {

// A run's answer as a planner reads it: every route with its timetable, its
// legs and the parts of its cost. Nodes are numbered as in the instance file:
// the depot 0, customers 1..n. Units are the instance's (metres, seconds and
// metres per second on the road).

struct StopReport {
    int node = 0;
    double arrival = 0.0;
    double start = 0.0;  // of service
    double departure = 0.0;
    double waiting = 0.0;
    double ready = 0.0;
    double due = 0.0;
    int32_t demand = 0;
    int32_t serviceTime = 0;
    // The customer's id and name as the instance file gives them, if it does.
    std::optional<CustomerIdentity> identity;
};

struct LegReport {
    int from = 0;
    int to = 0;
    int32_t distance = 0;
    double speed = 0.0;
    double travelTime = 0.0;
    int32_t load = 0;  // road: on board while driving it
    double fuelCost = 0.0;
    double fuelLitres = 0.0;  // road only
    double co2Kg = 0.0;       // road only
};

struct RouteReport {
    std::string column;
    double cost = 0.0;        // the column's objective coefficient
    double fuelCost = 0.0;    // sum of the legs' fuel cost
    double driverCost = 0.0;  // road: the wage for the duration
    int64_t distance = 0;
    double departure = 0.0;  // from the depot
    double returnTime = 0.0;
    int32_t load = 0;
    std::string costSource;             // which schedule the cost code priced
    std::vector<StopReport> customers;  // the depot is not among them
    std::vector<LegReport> legs;        // customers + 1, the last one back to the depot

    double duration() const { return returnTime - departure; }
};

// What a run was asked to do.
struct RunRequest {
    std::string program;
    Fleet fleet = Fleet::Road;
    std::string instance;
    int customers = 0;
    int vehicles = 0;
    double timeLimitSeconds = 0.0;
    FleetRule fleetRule = FleetRule::Exact;  // at most `vehicles` routes, or exactly
};

// The run, what it found and the schedule of every route.
struct SolutionReport : RunRequest {
    // The depot's window as the instance gives it; the routes' return times
    // are reported against its due time.
    double depotReady = 0.0;
    std::optional<double> depotDue;
    std::string status;  // "optimal", "time out", "infeasible" or the stop reason
    std::optional<double> objective;
    std::optional<double> dualBound;
    std::optional<double> gapPercent;
    double elapsedMs = 0.0;
    int64_t nodes = 0;
    int64_t columns = 0;             // of the master: the starting ones and the priced
    int64_t pricedColumns = 0;       // of them, those the pricer made
    double fuelPricePerLitre = 0.0;  // road: what a litre of the fuel formula costs
    std::vector<RouteReport> routes;
};

// Status word of a run: "optimal" for a proven result, else the results
// line's info text.
std::string statusOf(const RunResult& result);

// The report of a run: each column of the best solution with the schedule its
// cost was computed from. Writes a line to standard error for every route
// whose replayed cost differs from its column's cost.
SolutionReport buildReport(const RunRequest& request, const RunResult& result,
                           const InstanceData& data, const CostModel& model,
                           const BitMatrix& lowerSpeedArcs);

}  // namespace fleet
