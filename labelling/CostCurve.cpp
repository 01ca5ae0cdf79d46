#include "labelling/CostCurve.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "cost/Crossing.h"
#include "cost/FuelCost.h"
#include "cost/Polynomial.h"
#include "labelling/Label.h"

namespace fleet {

void speedUpSegment(Label& label, const std::vector<Customer>& customers, double& currentSpeed,
                    double newSpeed, int start, int& anchor, std::vector<double>& savedSpeeds,
                    double startTime, int32_t stretchDistance, const CostModel& model, bool farkas,
                    CostCurveTrace* trace) {
    const std::vector<Stop>& path = label.path;
    const int n = static_cast<int>(path.size());
    auto at = [&](int k) -> const Customer& { return customers[path[k].customer]; };
    const Customer& last = at(n - 1);
    const double eps = model.epsilon;
    double x = newSpeed;

    double dist = 0.0;   // from the start of the stretch
    double total = 0.0;  // service times inside the stretch
    double dep;
    double t;
    int first;
    if (start == 0) {
        const double d0 = path[0].arcIn;
        dist = d0;
        dep = startTime;
        if (at(0).readyTime > d0 / x + startTime) {
            anchor = 0;
            x = d0 / (at(0).readyTime - startTime);
        }
        savedSpeeds[0] = x;
        t = d0 / x + startTime;
        total = at(0).serviceTime;
        first = 1;
    } else {
        dep = startTime + at(start - 1).serviceTime;
        t = startTime;
        first = start;
    }

    for (int k = first; k < n; ++k) {
        const double d = path[k].arcIn;
        dist += d;
        const double arrival = t + at(k - 1).serviceTime + d / x;
        if (at(k).readyTime > arrival) {
            // Arriving before the window opens: drive the stretch up to k
            // slower so that service starts there on time, and wait nowhere.
            anchor = k;
            x = dist / (at(k).readyTime - dep - total);
        }
        savedSpeeds[k] = x;
        t = dep + total + dist / x;
        if (-eps < t - last.readyTime && t - last.readyTime < eps)
            t = last.readyTime;
        total += at(k).serviceTime;
    }

    const double previousCost = label.curve.back().cost;
    bool pricedRoute = false;
    double routeSpeed = 0.0;
    if (model.paysDriver() && label.routeCost == 0.0) {
        const double vref = model.costOptimalSpeed;
        if ((currentSpeed < vref && vref <= x) || last.readyTime > t - eps) {
            const double v = vref > x ? x : vref;
            const double wage = truncateToGrid(
                model.driverCostPerSecond * (dep + total + dist / v + last.distanceToDepot / vref),
                eps);
            label.routeCost = previousCost + stretchFuelCost(model, stretchDistance, v) -
                              stretchFuelCost(model, stretchDistance, currentSpeed) -
                              label.dualCost + wage;
            label.reducedCost = farkas ? label.dualCost : label.routeCost + label.dualCost;
            pricedRoute = true;
            routeSpeed = v;
        }
    }
    if (trace != nullptr) {
        trace->steps.push_back(
            {start, startTime, currentSpeed, x, stretchDistance, pricedRoute, routeSpeed});
    }

    const double cost = previousCost + stretchFuelCost(model, stretchDistance, x) -
                        stretchFuelCost(model, stretchDistance, currentSpeed);
    label.curve.push_back({x, t, stretchDistance, cost});
    currentSpeed = x;
}

void buildCostCurve(Label& label, const std::vector<Customer>& customers, const CostModel& model,
                    bool farkas, CostCurveTrace* trace) {
    const std::vector<Stop>& path = label.path;
    if (path.empty())
        return;
    const int n = static_cast<int>(path.size());
    const Stop& lastStop = path[n - 1];
    const Customer& last = customers[lastStop.customer];
    const double eps = model.epsilon;
    const double vmax = model.upperSpeed;
    const bool road = model.paysDriver();
    CostCurve& curve = label.curve;

    if (road && (lastStop.speed >= model.costOptimalSpeed ||
                 last.readyTime > lastStop.serviceStart - eps)) {
        // The last arc is already at the reference speed or the vehicle waits
        // at the last customer: the schedule's own cost is the route's.
        label.routeCost =
            (label.fuelReducedCost - label.dualCost) +
            model.driverCostPerSecond * (lastStop.serviceStart + last.serviceTime +
                                         last.distanceToDepot / model.costOptimalSpeed);
        label.reducedCost = farkas ? label.dualCost : label.dualCost + label.routeCost;
        if (trace != nullptr)
            trace->routeCostFromSchedule = true;
    }

    // Reused between calls: the builder runs after every extension.
    thread_local std::vector<double> saved;
    saved.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        saved[k] = path[k].speed;
    int anchor = label.anchorIndex;
    double speed = lastStop.speed;

    // One allocation for the usual curve; longer ones grow.
    constexpr std::size_t kUsualBreakpoints = 8;
    curve.clear();
    curve.reserve(kUsualBreakpoints);
    curve.push_back({speed, lastStop.serviceStart, 0, label.fuelReducedCost});

    while (curve.back().time - eps > last.readyTime && vmax > curve.back().speed) {
        // Merge: bring the arc before the stretch at the end up to the
        // stretch's speed, then look again from the end.
        int32_t distance = 0;
        for (int k = n - 1; k >= anchor + 1;) {
            if (saved[k] - eps > speed || speed > saved[k] + eps) {
                speedUpSegment(label, customers, speed, saved[k], k + 1, anchor, saved,
                               customers[path[k].customer].dueTime, distance, model, farkas, trace);
                distance = 0;
                k = n - 1;
                continue;
            }
            distance += path[k].arcIn;
            --k;
        }

        // Enlargement: the whole free stretch after the anchor at top speed.
        if (vmax > speed && curve.back().time > last.readyTime) {
            if (distance == 0) {
                distance = lastStop.arcIn;
                if (road)
                    std::fputs("Speed enlargement case workload zero is used\n", stdout);
            }
            if (anchor == -1) {
                speedUpSegment(label, customers, speed, vmax, 0, anchor, saved, 0.0, distance,
                               model, farkas, trace);
            } else {
                speedUpSegment(label, customers, speed, vmax, anchor + 1, anchor, saved,
                               customers[path[anchor].customer].readyTime, distance, model, farkas,
                               trace);
            }
        }
    }

    if (model.depotCloses()) {
        const ClosingPoint closing = meetClosingTime(label, customers, model, farkas);
        if (trace != nullptr)
            trace->closing = closing;
    }

    if (farkas) {
        // Farkas pricing compares labels by dual cost and earliest time only.
        const Breakpoint earliest = curve.back();
        curve.assign(1, {earliest.speed, earliest.time, 0, label.dualCost});
    }

    const std::size_t m = curve.size();
    for (std::size_t k = 0; k + 1 < m; ++k) {
        if (curve[k + 1].time > curve[k].time + eps || curve[k].speed - eps > curve[k + 1].speed) {
            std::fputs("error in cost function", stdout);
        }
    }
}

namespace {

// A point of a curve: the service start at the last customer, the speed of
// the stretch there, the fuel plus dual cost, and the speed-up steps it takes.
struct CurvePoint {
    double time = 0.0;
    double speed = 0.0;
    double cost = 0.0;
    int steps = 0;
};

// The point of a curve from which the stretch of its piece and the way back
// (`home` long), driven at one speed, reach the depot at the closing time;
// `latest` is the closing time less the last customer's service. That is on
// the first piece whose speeds hold that common speed. Where none does, an
// end of the curve: its own schedule when the way back needs no more than the
// stretch's speed there, its earliest point when even its fastest piece is
// too slow.
CurvePoint backJustInTime(const CostCurve& curve, double latest, int32_t home,
                          const CostModel& model) {
    const int m = static_cast<int>(curve.size());
    const double d = home;
    const double roomAtSchedule = latest - curve[0].time;
    const bool scheduleEarlyEnough =
        roomAtSchedule > 0.0 && (d == 0.0 || d / roomAtSchedule <= curve[0].speed);
    if (scheduleEarlyEnough)
        return {curve[0].time, curve[0].speed, curve[0].cost, 0};
    for (int k = 1; k < m; ++k) {
        const int32_t stretch = curve[k].distance;
        const double base = curve[k - 1].time - stretch / curve[k - 1].speed;
        const double room = latest - base;
        if (stretch + d == 0.0 || room <= 0.0)
            continue;
        const double v = (stretch + d) / room;
        if (v > curve[k].speed)
            continue;
        const double speed = std::max(v, curve[k - 1].speed);
        const double cost = curve[k - 1].cost + stretchFuelCost(model, stretch, speed) -
                            stretchFuelCost(model, stretch, curve[k - 1].speed);
        return {base + stretch / speed, speed, cost, k};
    }
    return {curve[m - 1].time, curve[m - 1].speed, curve[m - 1].cost, m - 1};
}

}  // namespace

ClosingPoint meetClosingTime(Label& label, const std::vector<Customer>& customers,
                             const CostModel& model, bool farkas) {
    ClosingPoint closing;
    const CostCurve& curve = label.curve;
    if (curve.empty())
        return closing;
    const Customer& last = customers[label.path.back().customer];
    const int32_t home = last.distanceToDepot;
    const double d = home;
    const double eps = model.epsilon;
    // The latest start of service at the last customer that leaves no time
    // for the way back.
    const double latest = model.closingTime - last.serviceTime;
    if (curve.back().time + d / model.upperSpeed - latest > eps) {
        label.routeCost = 0.0;
        label.reducedCost = 0.0;
        closing.effect = ClosingEffect::Late;
        return closing;
    }
    // Back in time from the label's own schedule, the latest point of its
    // curve, at the home speed: the cost stands.
    const double vHome = homeSpeed(model);
    if (curve[0].time + d / vHome - latest <= eps)
        return closing;
    const CurvePoint at = backJustInTime(curve, latest, home, model);
    // The road prices a route where the stretch reaches the home speed, no
    // later than a point where the stretch is no faster than the way back
    // that is just in time from it: back in time from there at the home
    // speed, it is back in time as priced.
    if (model.paysDriver() && at.time + d / vHome - latest <= eps)
        return closing;

    const double room = std::max(latest - at.time, d / model.upperSpeed);
    const double speedHome = d > 0.0 ? std::max(vHome, d / room) : vHome;
    double cost = at.cost - label.dualCost;
    if (home > 0)
        cost += legFuelCost(model, home, speedHome, 0) - homeFuelCost(model, home);
    if (model.paysDriver()) {
        const double back = at.time + last.serviceTime + (home > 0 ? d / speedHome : 0.0);
        cost += truncateToGrid(model.driverCostPerSecond * back, eps);
    }
    label.routeCost = cost;
    label.reducedCost = farkas ? label.dualCost : cost + label.dualCost;
    closing = {ClosingEffect::Binding, at.steps, at.speed, speedHome};
    return closing;
}

double pieceSpeed(const CostCurve& curve, int k, double t) {
    const double d = curve[k].distance;
    return d / (t - curve[k - 1].time + d / curve[k - 1].speed);
}

double pieceCostUpper(const CostCurve& curve, int k, double t, const CostModel& model) {
    const int32_t d = curve[k].distance;
    const double fuel = curve[k - 1].cost + stretchFuelCost(model, d, pieceSpeed(curve, k, t)) -
                        stretchFuelCost(model, d, curve[k - 1].speed);
    if (!model.paysDriver())
        return fuel;
    return fuel - (curve[k - 1].time - t) * model.driverCostPerSecond;
}

double pieceCostLower(const CostCurve& curve, int k, double t, const CostModel& model) {
    if (!model.paysDriver())
        return pieceCostUpper(curve, k, t, model);
    const int32_t d = curve[k].distance;
    return curve[k].cost + stretchFuelCost(model, d, pieceSpeed(curve, k, t)) -
           stretchFuelCost(model, d, curve[k].speed) +
           (t - curve[k].time) * model.driverCostPerSecond;
}

bool segmentEndsTest(const CostCurve& a, int i, const CostCurve& b, int j, double lo, double hi,
                     const CostModel& model, double raiseA) {
    if ((pieceCostLower(a, i, lo, model) + raiseA) - pieceCostLower(b, j, lo, model) >= 0.0)
        return true;
    return (pieceCostUpper(a, i, hi, model) + raiseA) - pieceCostUpper(b, j, hi, model) >= 0.0;
}

bool segmentCheaperThroughout(const CostCurve& a, int i, const CostCurve& b, int j, double lo,
                              double hi, const CostModel& model, double raiseA) {
    const PieceEnd endA{a[i].distance, a[i - 1].speed, a[i - 1].time, a[i - 1].cost};
    const PieceEnd endB{b[j].distance, b[j - 1].speed, b[j - 1].time, b[j - 1].cost};
    return cheaperThroughout(model, endA, endB, raiseA, lo, hi);
}

void crossingCoefficients(const CostCurve& a, int i, const CostCurve& b, int j,
                          const CostModel& model, double c[5], double raiseA) {
    const PieceEnd endA{a[i].distance, a[i - 1].speed, a[i - 1].time, a[i - 1].cost};
    const PieceEnd endB{b[j].distance, b[j - 1].speed, b[j - 1].time, b[j - 1].cost};
    crossingPolynomial(model, endA, endB, raiseA, c);
}

int segmentCrossings(const CostCurve& a, int i, const CostCurve& b, int j, double re[4],
                     double im[4], const CostModel& model, double raiseA) {
    double c[5];
    crossingCoefficients(a, i, b, j, model, c, raiseA);
    return solvePolynomial(c, re, im);
}

}  // namespace fleet
