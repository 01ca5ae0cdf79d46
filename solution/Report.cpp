/*
 * Turns the outcome of a run into a report that a planner can read. buildReport copies the request
 * and the run's figures, then hands the columns of the solution to routeReport, which has
 * scheduleBehindCost replay the schedule and fills stops, legs and totals from it. Windows,
 * demands and service times come from the instance; arrival times, speeds and loads on board come
 * from the replay. A route whose replay fails or is priced differently gives a line on standard
 * error but stays in the report.
 */
#include "solution/Report.h"

#include <cmath>
#include <iostream>

#include "cost/FuelCost.h"
#include "labelling/RouteSchedule.h"
#include "network/DepotClosing.h"

namespace fleet {
namespace {

// SCIP reports what it does not know as its infinity (1e20).
std::optional<double> finite(double value) {
    // The limit lies a factor of ten below that infinity, so 1e20 and -1e20 both become nullopt;
    // isfinite catches NaN and the real infinities.
    if (!std::isfinite(value) || std::fabs(value) >= 1e19)
        return std::nullopt;
    return value;
}

// Without a default label a compiler can warn here when CostSource gains a value. Unpriced shares
// the return after the switch, which also ends the function for a value outside the enumeration.
const char* sourceName(CostSource source) {
    switch (source) {
        case CostSource::PathSchedule:
            return "path schedule";
        case CostSource::SpeedUpStep:
            return "sped-up stretch";
        case CostSource::ClosingTime:
            return "closing time";
        case CostSource::NotExtendable:
            return "not extendable";
        case CostSource::Unpriced:
            break;
    }
    return "unpriced";
}

// `searched` are the customers as the search read them (windows cut to the
// depot's closing time), so that the replay prices as the search did; the
// report gives the instance's own windows.
RouteReport routeReport(const SolutionColumn& column, const InstanceData& data,
                        const std::vector<Customer>& searched, const CostModel& model,
                        const BitMatrix& lowerSpeedArcs) {
    RouteReport route;
    route.column = column.name;
    route.cost = column.cost;
    const RouteSchedule schedule =
        scheduleBehindCost(searched, column.customerIds, model, lowerSpeedArcs);
    route.costSource = sourceName(schedule.source);
    // False when the replay gave no stop for some customer. Times, speeds and fuel then stay at
    // zero, and schedule.stops and schedule.legs must not be indexed.
    const bool scheduled = schedule.stops.size() == column.customerIds.size();

    const std::size_t k = column.customerIds.size();
    int previousNode = 0;
    // Makes one pass more than there are customers: pass i adds the leg into stop i, and the last
    // pass adds only the leg back to the depot. Customer ids {4, 1} are nodes 5 and 2, so the legs
    // are 0-5, 5-2 and 2-0.
    for (std::size_t i = 0; i <= k; ++i) {
        const int node = i < k ? column.customerIds[i] + 1 : 0;
        if (i < k) {
            const Customer& c = data.customers[column.customerIds[i]];
            StopReport stop;
            stop.node = node;
            stop.ready = c.readyTime;
            stop.due = c.dueTime;
            stop.demand = c.demand;
            stop.serviceTime = c.serviceTime;
            if (static_cast<std::size_t>(c.id) < data.identities.size())
                stop.identity = data.identities[c.id];
            if (scheduled) {
                const ScheduledStop& s = schedule.stops[i];
                stop.arrival = s.arrival;
                stop.start = s.start;
                stop.departure = s.departure;
                stop.waiting = s.waiting;
            }
            route.load += c.demand;
            route.customers.push_back(stop);
        }
        LegReport leg;
        leg.from = previousNode;
        leg.to = node;
        if (scheduled) {
            const ScheduledLeg& s = schedule.legs[i];
            leg.distance = s.distance;
            leg.speed = s.speed;
            leg.travelTime = s.travelTime;
            leg.load = s.load;
            // The order matters: litres are derived from the fuel cost and CO2 from the litres.
            leg.fuelCost = legFuelCost(model, s.distance, s.speed, s.load);
            if (model.fuelInLitres()) {
                leg.fuelLitres = fuelLitres(model, leg.fuelCost);
                leg.co2Kg = co2Kilograms(leg.fuelLitres);
            }
        }
        route.distance += leg.distance;
        route.fuelCost += leg.fuelCost;
        route.legs.push_back(leg);
        previousNode = node;
    }
    route.departure = 0.0;
    route.returnTime = scheduled ? schedule.returnTime : 0.0;
    // duration() reads departure and returnTime, so both must be set before this line.
    route.driverCost = model.driverCostPerSecond * route.duration();

    // The tolerance is relative with a floor: a cost of 5000 may differ by 5e-6, a cost below 1 by
    // 1e-9. The message prints 17 digits, enough to tell any two doubles apart.
    if (!scheduled) {
        std::cerr << "Route " << column.name << ": no schedule; the extension refuses it"
                  << std::endl;
    } else if (std::fabs(schedule.routeCost - column.cost) >
               1e-9 * std::fmax(1.0, std::fabs(column.cost))) {
        std::cerr.precision(17);
        std::cerr << "Route " << column.name << ": its schedule is priced at " << schedule.routeCost
                  << ", its column at " << column.cost << std::endl;
    }
    return route;
}

}  // namespace

std::string statusOf(const RunResult& result) {
    // The order ranks the outcomes: infeasible wins over the time limit, and both win over the
    // text. "optimal" is concluded from an empty text, so any other stop has to set one.
    if (result.infeasible)
        return "infeasible";
    if (result.timeLimitReached)
        return "time out";
    if (result.statusText.empty())
        return "optimal";
    return result.statusText;
}

SolutionReport buildReport(const RunRequest& request, const RunResult& result,
                           const InstanceData& data, const CostModel& model,
                           const BitMatrix& lowerSpeedArcs) {
    SolutionReport report;
    // Assigns only the RunRequest part of the report; the members that SolutionReport adds keep
    // their defaults.
    static_cast<RunRequest&>(report) = request;
    report.status = statusOf(result);
    report.fuelPricePerLitre = model.fuelInLitres() ? model.roadFuel.price : 0.0;
    report.depotReady = data.depotReadyTime;
    report.depotDue = data.depotDueTime;
    // Without a solution the objective and the gap stay empty, while the dual bound is still given
    // if it is finite.
    if (result.hasSolution)
        report.objective = result.objective;
    report.dualBound = finite(result.dualBound);
    if (result.hasSolution)
        report.gapPercent = finite(result.scipGapPercent);
    report.elapsedMs = result.elapsedTime;
    report.nodes = result.nodes;
    report.columns = result.columns;
    report.pricedColumns = result.pricedColumns;
    const std::vector<Customer> searched = withinClosingTime(data.customers, model);
    for (const SolutionColumn& column : result.solution)
        report.routes.push_back(routeReport(column, data, searched, model, lowerSpeedArcs));
    return report;
}

}  // namespace fleet
