/*
 * Grows routes one customer at a time and keeps service times and driving speeds feasible as they
 * grow. Starting or extending a label prepares its visited set and clears its costs. It then
 * places the customer under the load, graph and time-window checks, and finally sums fuel and
 * duals over the whole path. Placing reuses the existing times where it can; otherwise it retimes
 * the part after the anchor, the last position known to start at its ready time. Building the cost
 * curve is a separate step, taken on a label that was placed successfully.
 */
#include "labelling/Extension.h"

#include <algorithm>
#include <utility>

#include "cost/FuelCost.h"

namespace fleet {
namespace {

// A time within epsilon of a window bound is that bound; the due time wins.
double snapTime(double t, const Customer& c, double epsilon) {
    // The test is strict on both sides: with epsilon 0.01 and a due time of 100, 100.004 becomes
    // 100 and 100.01 stays. Later equality tests against the ready time rely on this.
    if (-epsilon < t - c.dueTime && t - c.dueTime < epsilon)
        return c.dueTime;
    if (-epsilon < t - c.readyTime && t - c.readyTime < epsilon)
        return c.readyTime;
    return t;
}

// The upper bound is tried first. A speed that rounding has pushed just above it comes back as the
// bound itself, so the caller's test against the top speed still accepts it.
double snapSpeed(double v, double lowerSpeed, double upperSpeed, double epsilon) {
    if (-epsilon < v - upperSpeed && v - upperSpeed < epsilon)
        return upperSpeed;
    if (-epsilon < v - lowerSpeed && v - lowerSpeed < epsilon)
        return lowerSpeed;
    return v;
}

// Early and late starts both give a positive amount, so a caller has to compare the time with the
// window again to learn which side was broken.
double windowViolation(double t, const Customer& c) {
    if (t < c.readyTime)
        return c.readyTime - t;
    if (t > c.dueTime)
        return t - c.dueTime;
    return 0.0;
}

// A stretch of no length has no speed to choose: every speed reaches each
// position as soon as the service before it ends. The vehicle drives it at the
// lower speed, waits where a window has not opened yet (that customer becomes
// the anchor, as a pinned ready time does), and the stretch is feasible when
// no window closes before the arrival and the last position is served by the
// end time.
bool retimeZeroLengthStretch(double startTime, double endTime, int fromIndex, int toIndex,
                             std::vector<Stop>& path, const std::vector<Customer>& customers,
                             double lowerSpeed, Label& label, double epsilon) {
    double t = startTime;
    for (int k = fromIndex + 1; k <= toIndex; ++k) {
        Stop& stop = path[k];
        const Customer& c = customers[stop.customer];
        // Position 0 is entered from the depot, where no service precedes the drive. This happens
        // when the stretch starts at index -1.
        if (k >= 1)
            t = t + static_cast<double>(customers[path[k - 1].customer].serviceTime);
        t = snapTime(t, c, epsilon);
        if (c.readyTime > t) {
            t = c.readyTime;
            if (k > label.anchorIndex)
                label.anchorIndex = k;
        }
        stop.speed = lowerSpeed;
        stop.serviceStart = t;
        if ((t - c.dueTime) - epsilon > 0.0)
            return false;
    }
    return !((t - endTime) - epsilon > 0.0);
}

}  // namespace

// Gives positions after fromIndex up to toIndex one common speed that reaches toIndex exactly at
// endTime. If a window is broken, the worst position is pinned to the bound it broke and the
// stretch is split there, each part getting its own speed. startTime is the service start at
// fromIndex, or the departure from the depot when that is -1. The stops are overwritten as it
// goes, so after a false result their times mean nothing.
bool retimeSegment(double startTime, double endTime, int fromIndex, int toIndex,
                   std::vector<Stop>& path, const std::vector<Customer>& customers,
                   double lowerSpeed, double upperSpeed, Label& label, double epsilon) {
    if (fromIndex + 1 > toIndex)
        return true;

    double length = 0.0;
    double service = 0.0;
    for (int k = fromIndex + 1; k <= toIndex; ++k) {
        length += static_cast<double>(path[k].arcIn);
        if (k >= 1)
            service += static_cast<double>(customers[path[k - 1].customer].serviceTime);
    }
    if (length == 0.0) {
        return retimeZeroLengthStretch(startTime, endTime, fromIndex, toIndex, path, customers,
                                       lowerSpeed, label, epsilon);
    }

    // Only the time left after the services is available for driving: length 60 between 0 and 100
    // with 10 of service gives 60 / 90, about 0.67. If the services use up all the time the
    // quotient is infinite, and if they exceed it the quotient is negative; both are refused
    // below. A speed under the lower bound is let through here and raised later by
    // enforceLowerSpeed.
    const double v = length / (endTime - startTime - service);
    if (v < 0.0 || v > upperSpeed)
        return false;

    double t = startTime;
    double worst = 0.0;
    int worstPosition = 0;
    for (int k = fromIndex + 1; k <= toIndex; ++k) {
        Stop& stop = path[k];
        const Customer& c = customers[stop.customer];
        stop.speed = v;
        t = t + static_cast<double>(path[k].arcIn) / v;
        if (k >= 1)
            t = t + static_cast<double>(customers[path[k - 1].customer].serviceTime);
        t = snapTime(t, c, epsilon);
        stop.serviceStart = t;
        const double violation = windowViolation(t, c);
        // The strict comparison keeps the earliest of equally bad positions.
        if (violation > worst) {
            worst = violation;
            worstPosition = k;
        }
    }
    if (!(worst - epsilon > 0.0))
        return true;

    const int g = worstPosition;
    Stop& q = path[g];
    const Customer& qc = customers[q.customer];
    bool left;
    double pivot;
    if (q.serviceStart > qc.dueTime) {
        q.serviceStart = qc.dueTime;
        pivot = qc.dueTime;
        left = retimeSegment(startTime, pivot, fromIndex, g, path, customers, lowerSpeed,
                             upperSpeed, label, epsilon);
    } else if (qc.readyTime > q.serviceStart) {
        q.serviceStart = qc.readyTime;
        // The anchor only moves forward here, and it is set before the left part is retimed, so a
        // ready time pinned earlier in that part cannot pull it back.
        if (g > label.anchorIndex)
            label.anchorIndex = g;
        pivot = qc.readyTime;
        left = retimeSegment(startTime, pivot, fromIndex, g, path, customers, lowerSpeed,
                             upperSpeed, label, epsilon);
    } else {
        return false;
    }
    // When the pinned position is the last one, this part is empty and succeeds at once. Otherwise
    // its first leg begins with the service at the pinned customer.
    const bool right = retimeSegment(pivot, endTime, g, toIndex, path, customers, lowerSpeed,
                                     upperSpeed, label, epsilon);
    return left && right;
}

// Raises speeds below the minimum and turns the time gained into earlier service or waiting. An
// arc of 10 driven at 0.5 takes 20; at a lower speed of 1 it takes 10, and service starts then or
// at the ready time, whichever is later. The walk must go forward, since a raised stop's start is
// worked out from the possibly changed start before it. Stops already fast enough keep their speed
// and start.
void enforceLowerSpeed(std::vector<Stop>& path, const std::vector<Customer>& customers,
                       double lowerSpeed, double epsilon, Label& label) {
    const int size = static_cast<int>(path.size());
    for (int k = 0; k < size; ++k) {
        Stop& stop = path[k];
        if (!(lowerSpeed > stop.speed))
            continue;
        const Customer& c = customers[stop.customer];
        stop.speed = lowerSpeed;
        double t = static_cast<double>(path[k].arcIn) / lowerSpeed;
        if (k >= 1) {
            const Stop& before = path[k - 1];
            t = t +
                (before.serviceStart + static_cast<double>(customers[before.customer].serviceTime));
        }
        t = std::max(t, c.readyTime);
        stop.serviceStart = snapTime(t, c, epsilon);
    }
    // Starts may have moved onto a ready time, or off one, so the old anchor is discarded and the
    // last position starting at its ready time is searched from the end. With none, -1 makes the
    // next retiming begin at the depot.
    label.anchorIndex = -1;
    for (int k = size - 1; k >= 0; --k) {
        const Stop& stop = path[k];
        const double ready = customers[stop.customer].readyTime;
        if (ready - epsilon < stop.serviceStart && stop.serviceStart < ready + epsilon) {
            label.anchorIndex = k;
            break;
        }
    }
}

// Recomputes fuel and duals from the whole path rather than from the parent's totals, because
// placing a customer can change earlier speeds and adds its load to the earlier arcs. Duals are
// added to the cost, so a negative entry in pi lowers it. The fuel-based reduced cost is returned
// even in Farkas mode.
double evaluatePathCost(Label& label, const std::vector<Customer>& customers,
                        const PricingDuals& duals, const CostModel& model) {
    const std::vector<Stop>& path = label.path;
    const std::vector<double>& pi = duals.pi;
    const CutDuals& cuts = duals.cuts;
    const int size = static_cast<int>(path.size());
    double fuel = 0.0;
    double dualSum = 0.0;
    int32_t carried = 0;  // load on the arc entering position k
    const bool arcTerms = !cuts.values.empty();
    for (int k = size - 1; k >= 0; --k) {
        const Stop& stop = path[k];
        // Walking backwards makes this the demand still to be delivered. With demands 3 and then
        // 5, the arc into the second customer carries 5 and the arc into the first carries 8.
        carried += customers[stop.customer].demand;
        const double v = std::max(model.lowerSpeed, stop.speed);
        fuel += legFuelCost(model, path[k].arcIn, v, carried);
        dualSum = dualSum + pi[stop.customer];
        // The depot is passed as -1 when it is the tail of the arc.
        if (arcTerms)
            dualSum += cuts.at(k == 0 ? -1 : path[k - 1].customer, stop.customer);
    }
    dualSum += cuts.subsetRowCharge(path);
    label.dualCost = dualSum - duals.fleetDual;
    const int32_t home = size > 0 ? customers[path[size - 1].customer].distanceToDepot : 0;
    // With a paid driver, routeCost and reducedCost are left as they were, which is zero after
    // root or extend.
    if (model.paysDriver()) {
        // The route cost needs the wage, which the cost curve prices.
        label.fuelReducedCost = (homeFuelCost(model, home) + fuel) + label.dualCost;
    } else {
        label.routeCost = fuel + homeFuelCost(model, home);
        label.fuelReducedCost = label.dualCost + label.routeCost;
        // In Farkas mode the true cost drops out and only the duals count.
        label.reducedCost = duals.farkas ? label.dualCost : label.fuelReducedCost;
    }
    return label.fuelReducedCost;
}

PathPrefix rootPrefix(const CostModel& model, const Customer& first) {
    const double d = first.distanceFromDepot;
    PathPrefix prefix;
    prefix.distance = d;
    prefix.loadFuel = sureLoadFuel(model, d, first.demand);
    prefix.service = 0.0;
    // Neither the window nor the top speed allows an earlier start, so this is a lower bound that
    // does not depend on the speeds chosen later.
    prefix.earliestStart = std::max(first.readyTime, d / model.upperSpeed);
    return prefix;
}

// Updates the running totals from the parent's without walking the path. The service total leaves
// out the new customer's own service. For the earliest start, a parent at 20 with service 5 and an
// arc of 30 at top speed 2 gives 40, or 50 if the window opens then.
PathPrefix extendPrefix(const CostModel& model, const PathPrefix& parent, const Customer& from,
                        const Customer& next) {
    const double d = from.distances[next.id];
    PathPrefix prefix;
    prefix.distance = parent.distance + d;
    // The new demand rides on every arc driven so far.
    prefix.loadFuel = parent.loadFuel + sureLoadFuel(model, d, next.demand) +
                      loadFuelPerUnit(model) * parent.distance * next.demand;
    prefix.service = parent.service + static_cast<double>(from.serviceTime);
    prefix.earliestStart =
        std::max(next.readyTime, parent.earliestStart + static_cast<double>(from.serviceTime) +
                                     d / model.upperSpeed);
    return prefix;
}

// The customers, both matrices and the memory are held by address and must outlive this object.
// Without a memory, visited sets never lose a customer.
LabelMaker::LabelMaker(const std::vector<Customer>& customers, const CostModel& model,
                       const BitMatrix& lowerSpeedArcs, const BitMatrix& graph, double capacity,
                       const WordRows* ngMemory)
    : customers_(&customers),
      model_(model),
      lowerSpeedArcs_(&lowerSpeedArcs),
      graph_(&graph),
      capacity_(capacity),
      ngMemory_(ngMemory) {}

// Resets the label first, so a used one can be passed in. The load starts at zero because place
// adds the demand, and the empty path is what tells place that the arc comes from the depot.
bool LabelMaker::root(int customer, const PricingDuals& duals, Label& label) const {
    const std::vector<Customer>& customers = *customers_;
    const Customer& c = customers[customer];
    label.load = 0;
    label.anchorIndex = -1;
    label.path.clear();
    label.visited.assign(
        static_cast<std::size_t>(wordsForCustomers(static_cast<int>(customers.size()))), 0);
    setBit(label.visited.data(), customer);
    label.fuelReducedCost = 0.0;
    label.dualCost = 0.0;
    label.routeCost = 0.0;
    label.reducedCost = 0.0;
    label.routeBound = 0.0;
    label.curve.clear();
    if (!place(label, c))
        return false;
    label.prefix = rootPrefix(model_, c);
    evaluatePathCost(label, customers, duals, model_);
    return true;
}

// The child may be the parent itself, which is then extended in place. On false the child is left
// partly changed, so an in-place parent is lost too. The visited set is not consulted here: load,
// graph and times are what can refuse the customer.
bool LabelMaker::extend(const Label& parent, int customer, const PricingDuals& duals,
                        Label& child) const {
    const std::vector<Customer>& customers = *customers_;
    const Customer& next = customers[customer];
    const Customer& from = customers[parent.path.back().customer];
    // Computed before the child is touched, since writing the child may overwrite the parent.
    const PathPrefix prefix = extendPrefix(model_, parent.prefix, from, next);
    if (&child != &parent) {
        child.load = parent.load;
        child.anchorIndex = parent.anchorIndex;
        child.path = parent.path;
        child.visited = parent.visited;
    }
    // Keeps only the visits that the new customer remembers, then adds the customer itself. With
    // visits 1, 4 and 7 and a memory of 4 and 9, moving to 9 leaves 4 and 9.
    if (ngMemory_ != nullptr) {
        const WordRow& remembered = (*ngMemory_)[customer];
        for (std::size_t w = 0; w < child.visited.size(); ++w)
            child.visited[w] &= remembered[w];
    }
    setBit(child.visited.data(), customer);
    child.fuelReducedCost = 0.0;
    child.dualCost = 0.0;
    child.routeCost = 0.0;
    child.reducedCost = 0.0;
    child.routeBound = 0.0;
    child.curve.clear();
    child.prefix = prefix;
    if (!place(child, next))
        return false;
    evaluatePathCost(child, customers, duals, model_);
    return true;
}

// Tries the cheap cases first and retimes only when they do not apply. The load is updated before
// the graph and time checks, so a refused label already carries the new demand.
bool LabelMaker::place(Label& label, const Customer& c) const {
    const std::vector<Customer>& customers = *customers_;
    const BitMatrix& waits = *lowerSpeedArcs_;
    const double eps = model_.epsilon;
    const double lower = model_.lowerSpeed;
    const double upper = model_.upperSpeed;

    const int32_t newLoad = label.load + c.demand;
    if (static_cast<double>(newLoad) - eps > capacity_)
        return false;
    label.load = newLoad;

    std::vector<Stop>& path = label.path;
    Stop stop = stopAt(customers, path.empty() ? -1 : path.back().customer, c.id);
    if (path.empty()) {
        // The diagonal entry stands for the arc from the depot. When it is set, the vehicle drives
        // at the lower speed and starts service at the ready time.
        if (waits[c.id][c.id]) {
            stop.serviceStart = c.readyTime;
            stop.speed = lower;
            label.anchorIndex = 0;
        } else {
            const double distance = static_cast<double>(stop.arcIn);
            // Takes the slowest arrival, capped by the due time and then raised to the ready time.
            // With distance 100, lower speed 1 and due time 80, service starts at 80 and the speed
            // is 1.25.
            double t = distance / lower;
            t = std::min(t, c.dueTime);
            t = std::max(t, c.readyTime);
            t = snapTime(t, c, eps);
            stop.serviceStart = t;
            stop.speed = snapSpeed(std::max(distance / t, lower), lower, upper, eps);
            // Not even the top speed reaches it by its due time: no route starts here.
            if (stop.speed > upper)
                return false;
            if (t == c.readyTime)
                label.anchorIndex = 0;
        }
        path.push_back(stop);
        return true;
    }
    const Stop p = path.back();
    const Customer& pc = customers[p.customer];
    if (!(*graph_)[p.customer][c.id])
        return false;
    if (waits[p.customer][c.id]) {
        stop.serviceStart = c.readyTime;
        stop.speed = lower;
        path.push_back(stop);
        label.anchorIndex = static_cast<int32_t>(path.size()) - 1;
        return true;
    }
    const double departure = p.serviceStart + static_cast<double>(pc.serviceTime);
    const double distance = static_cast<double>(stop.arcIn);
    // The earlier stops can stay as they are when the new arc needs less speed than the last one
    // used. Leaving at 50 for a due time of 90 over distance 40 needs speed 1: a previous speed of
    // 1.5 qualifies, while 0.9 sends the path to retiming. The first test also keeps the divisor
    // positive.
    const bool direct =
        c.dueTime > departure && p.speed >= distance / (c.dueTime - departure) + eps;
    if (direct) {
        const double required = distance / (c.dueTime - departure);
        const double v = std::max(required, lower);
        double t = std::max(departure + distance / v, c.readyTime);
        t = snapTime(t, c, eps);
        stop.serviceStart = t;
        stop.speed = snapSpeed(v, lower, upper, eps);
        const bool waitsThere = t == c.readyTime;
        path.push_back(stop);
        if (waitsThere)
            label.anchorIndex = static_cast<int32_t>(path.size()) - 1;
        return true;
    }
    // Positions up to the anchor keep their times, and retiming starts from its service start, or
    // from time 0 at the depot. The anchor index is passed by value, so the stretch stays fixed
    // while the label's own anchor moves during the call.
    const double start = label.anchorIndex == -1 ? 0.0 : path[label.anchorIndex].serviceStart;
    path.push_back(stop);
    const int last = static_cast<int>(path.size()) - 1;
    if (!retimeSegment(start, c.dueTime, label.anchorIndex, last, path, customers, lower, upper,
                       label, eps)) {
        return false;
    }
    // Retiming aims at the due time and may have chosen speeds below the minimum, so this has to
    // follow it.
    enforceLowerSpeed(path, customers, lower, eps, label);
    return true;
}

// Call this after root or extend has succeeded, as both clear the curve.
void LabelMaker::price(Label& label, bool farkas, CostCurveTrace* trace) const {
    buildCostCurve(label, *customers_, model_, farkas, trace);
}

// Customers come in visiting order without the depot, and one visited twice on an ng-route appears
// twice.
std::vector<int> customerIdsOf(const Label& label) {
    std::vector<int> ids;
    ids.reserve(label.path.size());
    for (const Stop& stop : label.path)
        ids.push_back(stop.customer);
    return ids;
}

}  // namespace fleet
