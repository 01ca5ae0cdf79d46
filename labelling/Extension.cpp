#include "labelling/Extension.h"

#include <algorithm>
#include <utility>

#include "cost/FuelCost.h"

namespace fleet {
namespace {

// A time within epsilon of a window bound is that bound; the due time wins.
double snapTime(double t, const Customer& c, double epsilon) {
    if (-epsilon < t - c.dueTime && t - c.dueTime < epsilon)
        return c.dueTime;
    if (-epsilon < t - c.readyTime && t - c.readyTime < epsilon)
        return c.readyTime;
    return t;
}

double snapSpeed(double v, double lowerSpeed, double upperSpeed, double epsilon) {
    if (-epsilon < v - upperSpeed && v - upperSpeed < epsilon)
        return upperSpeed;
    if (-epsilon < v - lowerSpeed && v - lowerSpeed < epsilon)
        return lowerSpeed;
    return v;
}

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
                             std::vector<Customer>& path, double lowerSpeed, Label& label,
                             double epsilon) {
    double t = startTime;
    for (int k = fromIndex + 1; k <= toIndex; ++k) {
        Customer& c = path[k];
        if (k >= 1)
            t = t + static_cast<double>(path[k - 1].serviceTime);
        t = snapTime(t, c, epsilon);
        if (c.readyTime > t) {
            t = c.readyTime;
            if (k > label.anchorIndex)
                label.anchorIndex = k;
        }
        c.speed = lowerSpeed;
        c.serviceStart = t;
        if ((t - c.dueTime) - epsilon > 0.0)
            return false;
    }
    return !((t - endTime) - epsilon > 0.0);
}

}  // namespace

bool retimeSegment(double startTime, double endTime, int fromIndex, int toIndex,
                   std::vector<Customer>& path, double lowerSpeed, double upperSpeed, Label& label,
                   double epsilon) {
    if (fromIndex + 1 > toIndex)
        return true;

    double length = 0.0;
    double service = 0.0;
    for (int k = fromIndex + 1; k <= toIndex; ++k) {
        length += static_cast<double>(arcLength(path, k));
        if (k >= 1)
            service += static_cast<double>(path[k - 1].serviceTime);
    }
    if (length == 0.0) {
        return retimeZeroLengthStretch(startTime, endTime, fromIndex, toIndex, path, lowerSpeed,
                                       label, epsilon);
    }

    const double v = length / (endTime - startTime - service);
    if (v < 0.0 || v > upperSpeed)
        return false;

    double t = startTime;
    double worst = 0.0;
    int worstPosition = 0;
    for (int k = fromIndex + 1; k <= toIndex; ++k) {
        Customer& c = path[k];
        c.speed = v;
        t = t + static_cast<double>(arcLength(path, k)) / v;
        if (k >= 1)
            t = t + static_cast<double>(path[k - 1].serviceTime);
        t = snapTime(t, c, epsilon);
        c.serviceStart = t;
        const double violation = windowViolation(t, c);
        if (violation > worst) {
            worst = violation;
            worstPosition = k;
        }
    }
    if (!(worst - epsilon > 0.0))
        return true;

    const int g = worstPosition;
    Customer& q = path[g];
    bool left;
    double pivot;
    if (q.serviceStart > q.dueTime) {
        q.serviceStart = q.dueTime;
        pivot = q.dueTime;
        left = retimeSegment(startTime, pivot, fromIndex, g, path, lowerSpeed, upperSpeed, label,
                             epsilon);
    } else if (q.readyTime > q.serviceStart) {
        q.serviceStart = q.readyTime;
        if (g > label.anchorIndex)
            label.anchorIndex = g;
        pivot = q.readyTime;
        left = retimeSegment(startTime, pivot, fromIndex, g, path, lowerSpeed, upperSpeed, label,
                             epsilon);
    } else {
        return false;
    }
    const bool right =
        retimeSegment(pivot, endTime, g, toIndex, path, lowerSpeed, upperSpeed, label, epsilon);
    return left && right;
}

void enforceLowerSpeed(std::vector<Customer>& path, double lowerSpeed, double epsilon,
                       Label& label) {
    const int size = static_cast<int>(path.size());
    for (int k = 0; k < size; ++k) {
        Customer& c = path[k];
        if (!(lowerSpeed > c.speed))
            continue;
        c.speed = lowerSpeed;
        double t = static_cast<double>(arcLength(path, k)) / lowerSpeed;
        if (k >= 1) {
            t = t + (path[k - 1].serviceStart + static_cast<double>(path[k - 1].serviceTime));
        }
        t = std::max(t, c.readyTime);
        c.serviceStart = snapTime(t, c, epsilon);
    }
    label.anchorIndex = -1;
    for (int k = size - 1; k >= 0; --k) {
        const Customer& c = path[k];
        if (c.readyTime - epsilon < c.serviceStart && c.serviceStart < c.readyTime + epsilon) {
            label.anchorIndex = k;
            break;
        }
    }
}

double evaluatePathCost(Label& label, const std::vector<double>& pi, double fleetDual,
                        const CostModel& model, bool farkas, const CutDuals* cutDuals) {
    const std::vector<Customer>& path = label.path;
    const int size = static_cast<int>(path.size());
    double fuel = 0.0;
    double duals = 0.0;
    int32_t carried = 0;  // load on the arc entering position k
    const bool arcTerms = cutDuals != nullptr && !cutDuals->values.empty();
    for (int k = size - 1; k >= 0; --k) {
        const Customer& c = path[k];
        carried += c.demand;
        const double v = std::max(model.lowerSpeed, c.speed);
        const int32_t length = arcLength(path, k);
        if (model.fleet == Fleet::Road) {
            fuel = arcFuelCost(length, v, carried, model.epsilon) + fuel;
        } else {
            fuel += shipFuelCost(length, v);
        }
        duals = duals + pi[c.id];
        if (arcTerms)
            duals += cutDuals->at(k == 0 ? -1 : path[k - 1].id, c.id);
    }
    if (cutDuals != nullptr)
        duals += cutDuals->subsetRowCharge(path);
    label.dualCost = duals - fleetDual;
    const int32_t home = size > 0 ? path[size - 1].distanceToDepot : 0;
    if (model.fleet == Fleet::Road) {
        const double back = arcFuelCost(home, model.costOptimalSpeed, 0, model.epsilon);
        label.fuelReducedCost = (back + fuel) + label.dualCost;
    } else {
        label.routeCost = fuel + shipFuelCost(home, model.lowerSpeed);
        label.fuelReducedCost = label.dualCost + label.routeCost;
        label.reducedCost = farkas ? label.dualCost : label.fuelReducedCost;
    }
    return label.fuelReducedCost;
}

bool extendLabel(Label& label, Customer customer, const std::vector<double>& pi, double fleetDual,
                 const CostModel& model, const BitMatrix& lowerSpeedArcs, const BitMatrix& graph,
                 bool farkas, double capacity, const CutDuals* cutDuals) {
    const double eps = model.epsilon;
    const double lower = model.lowerSpeed;
    const double upper = model.upperSpeed;
    Customer& c = customer;

    const int32_t newLoad = label.load + c.demand;
    if (static_cast<double>(newLoad) - eps > capacity)
        return false;
    label.load = newLoad;

    std::vector<Customer>& path = label.path;
    if (path.empty()) {
        if (lowerSpeedArcs[c.id][c.id]) {
            c.serviceStart = c.readyTime;
            c.speed = lower;
            label.anchorIndex = 0;
        } else {
            const double distance = static_cast<double>(c.distanceFromDepot);
            double t = distance / lower;
            t = std::min(t, c.dueTime);
            t = std::max(t, c.readyTime);
            t = snapTime(t, c, eps);
            c.serviceStart = t;
            c.speed = snapSpeed(std::max(distance / t, lower), lower, upper, eps);
            // Not even the top speed reaches it by its due time: no route starts here.
            if (c.speed > upper)
                return false;
            if (t == c.readyTime)
                label.anchorIndex = 0;
        }
        path.push_back(std::move(c));
    } else {
        const Customer& p = path.back();
        if (!graph[p.id][c.id])
            return false;
        if (lowerSpeedArcs[p.id][c.id]) {
            c.serviceStart = c.readyTime;
            c.speed = lower;
            path.push_back(std::move(c));
            label.anchorIndex = static_cast<int32_t>(path.size()) - 1;
        } else {
            const double departure = p.serviceStart + static_cast<double>(p.serviceTime);
            const double distance = static_cast<double>(p.distances[c.id]);
            const bool direct =
                c.dueTime > departure && p.speed >= distance / (c.dueTime - departure) + eps;
            if (direct) {
                const double required = distance / (c.dueTime - departure);
                const double v = std::max(required, lower);
                double t = std::max(departure + distance / v, c.readyTime);
                t = snapTime(t, c, eps);
                c.serviceStart = t;
                c.speed = snapSpeed(v, lower, upper, eps);
                const bool waits = t == c.readyTime;
                path.push_back(std::move(c));
                if (waits)
                    label.anchorIndex = static_cast<int32_t>(path.size()) - 1;
            } else {
                const double start =
                    label.anchorIndex == -1 ? 0.0 : path[label.anchorIndex].serviceStart;
                const double due = c.dueTime;
                path.push_back(std::move(c));
                const int last = static_cast<int>(path.size()) - 1;
                if (!retimeSegment(start, due, label.anchorIndex, last, path, lower, upper, label,
                                   eps)) {
                    return false;
                }
                enforceLowerSpeed(path, lower, eps, label);
            }
        }
    }
    evaluatePathCost(label, pi, fleetDual, model, farkas, cutDuals);
    return true;
}

}  // namespace fleet
