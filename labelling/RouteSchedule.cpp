#include "labelling/RouteSchedule.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "labelling/CostCurve.h"
#include "labelling/Extension.h"

namespace fleet {
namespace {

// The label that the search would hold at the end of the sequence, or an empty
// path when an extension refuses a customer.
Label replayLabel(const std::vector<Customer>& customers, const std::vector<int>& ids,
                  const CostModel& model, const BitMatrix& lowerSpeedArcs) {
    const int n = static_cast<int>(customers.size());
    // Every arc is open: the route was accepted on some pricing graph already.
    const BitMatrix allArcs(n, std::vector<bool>(n, true));
    const std::vector<double> noDuals(n, 0.0);
    const double noCapacityLimit = std::numeric_limits<double>::max();
    Label label(0, ids.front(), std::vector<bool>(n, false));
    for (int id : ids) {
        if (id < 0 || id >= n || label.visited[id])
            return Label();
        label.visited[id] = true;
        label.lastCustomer = id;
        // As the search resets a child before extending it.
        label.fuelReducedCost = 0.0;
        label.dualCost = 0.0;
        label.routeCost = 0.0;
        label.reducedCost = 0.0;
        label.curve.clear();
        if (!extendLabel(label, customers[id], noDuals, 0.0, model, lowerSpeedArcs, allArcs, false,
                         noCapacityLimit)) {
            return Label();
        }
    }
    return label;
}

// Drives positions step.start .. end at `speed`, leaving the position before
// the stretch at step.startTime plus its service (the depot at startTime).
void applyStretch(const std::vector<Customer>& path, const SpeedUpStep& step, double speed,
                  std::vector<double>& speeds, std::vector<double>& starts) {
    const int n = static_cast<int>(path.size());
    double t = step.startTime;
    if (step.start > 0) {
        starts[step.start - 1] = step.startTime;
        t += path[step.start - 1].serviceTime;
    }
    for (int k = step.start; k < n; ++k) {
        speeds[k] = speed;
        t += static_cast<double>(arcLength(path, k)) / speed;
        starts[k] = t;
        t += path[k].serviceTime;
    }
}

}  // namespace

RouteSchedule scheduleBehindCost(const std::vector<Customer>& customers,
                                 const std::vector<int>& customerIds, const CostModel& model,
                                 const BitMatrix& lowerSpeedArcs) {
    RouteSchedule schedule;
    if (customerIds.empty()) {
        schedule.source = CostSource::NotExtendable;
        return schedule;
    }
    Label label = replayLabel(customers, customerIds, model, lowerSpeedArcs);
    if (label.path.empty()) {
        schedule.source = CostSource::NotExtendable;
        return schedule;
    }
    CostCurveTrace trace;
    buildCostCurve(label, model, false, &trace);
    schedule.routeCost = label.routeCost;

    const std::vector<Customer>& path = label.path;
    const int n = static_cast<int>(path.size());
    // The extension's schedule as the path cost priced it.
    std::vector<double> speeds(n);
    std::vector<double> starts(n);
    for (int k = 0; k < n; ++k) {
        speeds[k] = std::max(model.lowerSpeed, path[k].speed);
        starts[k] = path[k].serviceStart;
    }

    if (model.fleet == Fleet::Sea || trace.routeCostFromSchedule) {
        schedule.source = CostSource::PathSchedule;
    } else {
        for (std::size_t i = 0; i < trace.steps.size(); ++i) {
            const SpeedUpStep& step = trace.steps[i];
            if (step.setRouteCost) {
                applyStretch(path, step, step.routeSpeed, speeds, starts);
                schedule.source = CostSource::SpeedUpStep;
                schedule.step = static_cast<int>(i);
                break;
            }
            applyStretch(path, step, step.speed, speeds, starts);
        }
    }
    if (schedule.source == CostSource::Unpriced)
        return schedule;

    int32_t load = label.load;
    double departure = 0.0;
    for (int k = 0; k < n; ++k) {
        ScheduledLeg leg;
        leg.distance = arcLength(path, k);
        leg.speed = speeds[k];
        leg.load = load;
        leg.travelTime = static_cast<double>(leg.distance) / leg.speed;
        ScheduledStop stop;
        stop.arrival = departure + leg.travelTime;
        stop.start = starts[k];
        stop.waiting = stop.start - stop.arrival;
        stop.departure = stop.start + path[k].serviceTime;
        schedule.legs.push_back(leg);
        schedule.stops.push_back(stop);
        departure = stop.departure;
        load -= path[k].demand;
    }
    // The way back: the road's cost-optimal speed, the sea's lower speed.
    ScheduledLeg home;
    home.distance = path[n - 1].distanceToDepot;
    home.speed = model.fleet == Fleet::Road ? model.costOptimalSpeed : model.lowerSpeed;
    home.load = 0;
    home.travelTime = static_cast<double>(home.distance) / home.speed;
    schedule.legs.push_back(home);
    schedule.returnTime = departure + home.travelTime;
    return schedule;
}

}  // namespace fleet
