/*
 * Turns a sequence of customers back into the timetable its cost was computed from. The sequence
 * is replayed into a label, and pricing that label fills a trace of the curve builder's steps.
 * Speeds and service starts begin as the extension's and are overwritten stretch by stretch as the
 * trace tells, up to the step that fixed the cost. Only then are legs and stops derived from the
 * two arrays, so a route without a priced schedule returns with both lists empty.
 */
#include "labelling/RouteSchedule.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "cost/FuelCost.h"
#include "labelling/CostCurve.h"
#include "labelling/Extension.h"
#include "labelling/PricingDuals.h"

namespace fleet {
namespace {

// The label that the search would hold at the end of the sequence, priced with
// its trace, or an empty path when an extension refuses a customer.
Label replayLabel(const std::vector<Customer>& customers, const std::vector<int>& ids,
                  const CostModel& model, const BitMatrix& lowerSpeedArcs, CostCurveTrace& trace) {
    const int n = static_cast<int>(customers.size());
    // Every arc is open: the route was accepted on some pricing graph already.
    const BitMatrix allArcs(n, std::vector<bool>(n, true));
    const PricingDuals noDuals = PricingDuals::none(n);
    // The search passes the vehicle's capacity here; the largest double keeps load from refusing a
    // customer.
    const LabelMaker maker(customers, model, lowerSpeedArcs, allArcs,
                           std::numeric_limits<double>::max());
    Label label;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const int id = ids[k];
        // The label holds no path before the root is placed, so repeats are looked for from the
        // second customer on.
        if (id < 0 || id >= n || (k > 0 && label.visits(id)))
            return Label();
        // `extend` gets the same label as parent and child, so the replay relies on it working in
        // place.
        const bool placed =
            k == 0 ? maker.root(id, noDuals, label) : maker.extend(label, id, noDuals, label);
        if (!placed)
            return Label();
    }
    maker.price(label, false, &trace);
    return label;
}

// Drives positions step.start .. end at `speed`, leaving the position before
// the stretch at step.startTime plus its service (the depot at startTime).
void applyStretch(const std::vector<Stop>& path, const std::vector<Customer>& customers,
                  const SpeedUpStep& step, double speed, std::vector<double>& speeds,
                  std::vector<double>& starts) {
    // Every position from the start to the end of the path is overwritten, so steps must be
    // applied in the builder's order: a later one replaces the tail of an earlier one. Service
    // starts on arrival within the stretch. With a start time of 100 at the position before, 10 of
    // service, a distance of 60 and speed 2, the next start is 100 + 10 + 30 = 140.
    const int n = static_cast<int>(path.size());
    double t = step.startTime;
    if (step.start > 0) {
        starts[step.start - 1] = step.startTime;
        t += customers[path[step.start - 1].customer].serviceTime;
    }
    for (int k = step.start; k < n; ++k) {
        speeds[k] = speed;
        t += static_cast<double>(path[k].arcIn) / speed;
        starts[k] = t;
        t += customers[path[k].customer].serviceTime;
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
    CostCurveTrace trace;
    const Label label = replayLabel(customers, customerIds, model, lowerSpeedArcs, trace);
    if (label.path.empty()) {
        schedule.source = CostSource::NotExtendable;
        return schedule;
    }
    schedule.routeCost = label.routeCost;

    const std::vector<Stop>& path = label.path;
    const int n = static_cast<int>(path.size());
    // The extension's schedule as the path cost priced it.
    std::vector<double> speeds(n);
    std::vector<double> starts(n);
    for (int k = 0; k < n; ++k) {
        // A recorded speed below `lowerSpeed` is raised to it while the start stays as recorded;
        // the time gained shows up as waiting below.
        speeds[k] = std::max(model.lowerSpeed, path[k].speed);
        starts[k] = path[k].serviceStart;
    }

    double speedHome = homeSpeed(model);
    // The source stays `Unpriced` and no legs or stops are filled, although `routeCost` is already
    // set.
    if (trace.closing.effect == ClosingEffect::Late) {
        return schedule;
    } else if (trace.closing.effect == ClosingEffect::Binding) {
        const ClosingPoint& at = trace.closing;
        // Steps before the last run at their own speed, the last at the closing point's. With no
        // steps the extension's schedule stands, `step` becomes -1 and only the way home changes.
        for (int i = 0; i < at.steps; ++i) {
            const SpeedUpStep& step = trace.steps[static_cast<std::size_t>(i)];
            applyStretch(path, customers, step, i + 1 == at.steps ? at.stretchSpeed : step.speed,
                         speeds, starts);
        }
        schedule.source = CostSource::ClosingTime;
        schedule.step = at.steps - 1;
        speedHome = at.homeSpeed;
    } else if (!model.paysDriver() || trace.routeCostFromSchedule) {
        schedule.source = CostSource::PathSchedule;
    } else {
        // Steps before the one that set the cost still count, since they moved the starts it
        // builds on. If none set it, the source stays `Unpriced` and the altered arrays are
        // dropped.
        for (std::size_t i = 0; i < trace.steps.size(); ++i) {
            const SpeedUpStep& step = trace.steps[i];
            if (step.setRouteCost) {
                applyStretch(path, customers, step, step.routeSpeed, speeds, starts);
                schedule.source = CostSource::SpeedUpStep;
                schedule.step = static_cast<int>(i);
                break;
            }
            applyStretch(path, customers, step, step.speed, speeds, starts);
        }
    }
    if (schedule.source == CostSource::Unpriced)
        return schedule;

    // The first leg carries the whole route's demand, and each stop takes its own off: demands 3
    // and 5 give legs of 8 and 5, then the empty way home.
    int32_t load = label.load;
    double departure = 0.0;
    for (int k = 0; k < n; ++k) {
        ScheduledLeg leg;
        const Customer& c = customers[path[k].customer];
        leg.distance = path[k].arcIn;
        leg.speed = speeds[k];
        leg.load = load;
        leg.travelTime = static_cast<double>(leg.distance) / leg.speed;
        ScheduledStop stop;
        stop.arrival = departure + leg.travelTime;
        stop.start = starts[k];
        // Arrival follows from the previous departure, the start from the schedule, so a stretch
        // that delays the position before it shows the delay as waiting there.
        stop.waiting = stop.start - stop.arrival;
        stop.departure = stop.start + c.serviceTime;
        schedule.legs.push_back(leg);
        schedule.stops.push_back(stop);
        departure = stop.departure;
        load -= c.demand;
    }
    ScheduledLeg home;
    home.distance = customers[path[n - 1].customer].distanceToDepot;
    home.speed = speedHome;
    home.load = 0;
    home.travelTime = static_cast<double>(home.distance) / home.speed;
    schedule.legs.push_back(home);
    schedule.returnTime = departure + home.travelTime;
    return schedule;
}

}  // namespace fleet
