#include "labelling/CostCurve.h"

#include <cstdio>

#include "cost/FuelCost.h"
#include "cost/Polynomial.h"
#include "labelling/Label.h"

namespace fleet {

void speedUpSegment(Label& label, double& currentSpeed, double newSpeed, int start, int& anchor,
                    std::vector<double>& savedSpeeds, double startTime, int32_t stretchDistance,
                    const CostModel& model, bool farkas, CostCurveTrace* trace) {
    const std::vector<Customer>& path = label.path;
    const int n = static_cast<int>(path.size());
    const Customer& last = path[n - 1];
    const double eps = model.epsilon;
    double x = newSpeed;

    double dist = 0.0;   // from the start of the stretch
    double total = 0.0;  // service times inside the stretch
    double dep;
    double t;
    int first;
    if (start == 0) {
        const double d0 = path[0].distanceFromDepot;
        dist = d0;
        dep = startTime;
        if (path[0].readyTime > d0 / x + startTime) {
            anchor = 0;
            x = d0 / (path[0].readyTime - startTime);
        }
        savedSpeeds[0] = x;
        t = d0 / x + startTime;
        total = path[0].serviceTime;
        first = 1;
    } else {
        dep = startTime + path[start - 1].serviceTime;
        t = startTime;
        first = start;
    }

    for (int k = first; k < n; ++k) {
        const double d = path[k - 1].distances[path[k].id];
        dist += d;
        const double arrival = t + path[k - 1].serviceTime + d / x;
        if (path[k].readyTime > arrival) {
            // Arriving before the window opens: drive the stretch up to k
            // slower so that service starts there on time, and wait nowhere.
            anchor = k;
            x = dist / (path[k].readyTime - dep - total);
        }
        savedSpeeds[k] = x;
        t = dep + total + dist / x;
        if (-eps < t - last.readyTime && t - last.readyTime < eps)
            t = last.readyTime;
        total += path[k].serviceTime;
    }

    const double previousCost = label.curve.back().cost;
    bool pricedRoute = false;
    double routeSpeed = 0.0;
    if (model.fleet == Fleet::Road && label.routeCost == 0.0) {
        const double vref = model.costOptimalSpeed;
        if ((currentSpeed < vref && vref <= x) || last.readyTime > t - eps) {
            const double v = vref > x ? x : vref;
            const double wage = truncateToGrid(
                model.driverCostPerSecond * (dep + total + dist / v + last.distanceToDepot / vref),
                eps);
            label.routeCost = previousCost + speedFuelCost(stretchDistance, v, eps) -
                              speedFuelCost(stretchDistance, currentSpeed, eps) - label.dualCost +
                              wage;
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

void buildCostCurve(Label& label, const CostModel& model, bool farkas, CostCurveTrace* trace) {
    const std::vector<Customer>& path = label.path;
    if (path.empty())
        return;
    const int n = static_cast<int>(path.size());
    const Customer& last = path[n - 1];
    const double eps = model.epsilon;
    const double vmax = model.upperSpeed;
    const bool road = model.fleet == Fleet::Road;
    CostCurve& curve = label.curve;

    if (road &&
        (last.speed >= model.costOptimalSpeed || last.readyTime > last.serviceStart - eps)) {
        // The last arc is already at the reference speed or the vehicle waits
        // at the last customer: the schedule's own cost is the route's.
        label.routeCost =
            (label.fuelReducedCost - label.dualCost) +
            model.driverCostPerSecond * (last.serviceStart + last.serviceTime +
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
    double speed = last.speed;

    // One allocation for the usual curve; longer ones grow.
    constexpr std::size_t kUsualBreakpoints = 8;
    curve.clear();
    curve.reserve(kUsualBreakpoints);
    curve.push_back({speed, last.serviceStart, 0, label.fuelReducedCost});

    while (curve.back().time - eps > last.readyTime && vmax > curve.back().speed) {
        // Merge: bring the arc before the stretch at the end up to the
        // stretch's speed, then look again from the end.
        int32_t distance = 0;
        for (int k = n - 1; k >= anchor + 1;) {
            if (saved[k] - eps > speed || speed > saved[k] + eps) {
                speedUpSegment(label, speed, saved[k], k + 1, anchor, saved, path[k].dueTime,
                               distance, model, farkas, trace);
                distance = 0;
                k = n - 1;
                continue;
            }
            distance += arcLength(path, k);
            --k;
        }

        // Enlargement: the whole free stretch after the anchor at top speed.
        if (vmax > speed && curve.back().time > last.readyTime) {
            if (distance == 0) {
                distance = n >= 2 ? path[n - 2].distances[last.id] : path[0].distanceFromDepot;
                if (road)
                    std::fputs("Speed enlargement case workload zero is used\n", stdout);
            }
            if (anchor == -1) {
                speedUpSegment(label, speed, vmax, 0, anchor, saved, 0.0, distance, model, farkas,
                               trace);
            } else {
                speedUpSegment(label, speed, vmax, anchor + 1, anchor, saved,
                               path[anchor].readyTime, distance, model, farkas, trace);
            }
        }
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

double pieceSpeed(const CostCurve& curve, int k, double t) {
    const double d = curve[k].distance;
    return d / (t - curve[k - 1].time + d / curve[k - 1].speed);
}

double pieceCostUpper(const CostCurve& curve, int k, double t, const CostModel& model) {
    const int32_t d = curve[k].distance;
    const double fuel = curve[k - 1].cost + stretchFuelCost(model, d, pieceSpeed(curve, k, t)) -
                        stretchFuelCost(model, d, curve[k - 1].speed);
    if (model.fleet == Fleet::Sea)
        return fuel;
    return fuel - (curve[k - 1].time - t) * model.driverCostPerSecond;
}

double pieceCostLower(const CostCurve& curve, int k, double t, const CostModel& model) {
    if (model.fleet == Fleet::Sea)
        return pieceCostUpper(curve, k, t, model);
    const int32_t d = curve[k].distance;
    return curve[k].cost + speedFuelCost(d, pieceSpeed(curve, k, t), model.epsilon) -
           speedFuelCost(d, curve[k].speed, model.epsilon) +
           (t - curve[k].time) * model.driverCostPerSecond;
}

bool segmentEndsTest(const CostCurve& a, int i, const CostCurve& b, int j, double lo, double hi,
                     const CostModel& model, double raiseA) {
    if ((pieceCostLower(a, i, lo, model) + raiseA) - pieceCostLower(b, j, lo, model) >= 0.0)
        return true;
    return (pieceCostUpper(a, i, hi, model) + raiseA) - pieceCostUpper(b, j, hi, model) >= 0.0;
}

namespace {

// Road: K (t+F)^2 (t+G)^2 + a DA^3 (t+G)^2 - a DB^3 (t+F)^2, divided by K. The
// wage cancels, the engine term of each side is linear in (t+F) or (t+G) and
// goes into K; the fuel is taken untruncated.
void roadCrossingCoefficients(const CostCurve& a, int i, const CostCurve& b, int j,
                              const CostModel& model, double c[5], double raiseA) {
    using namespace roadFuel;
    const double w = model.driverCostPerSecond;
    const double eps = model.epsilon;
    const int32_t distanceA = a[i].distance;
    const int32_t distanceB = b[j].distance;
    const double dA = distanceA;
    const double dB = distanceB;
    const double sA = a[i - 1].speed;
    const double sB = b[j - 1].speed;
    const double tA = a[i - 1].time;
    const double tB = b[j - 1].time;
    const double f = dA / sA - tA;
    const double g = dB / sB - tB;

    const double e = ((a[i - 1].cost + raiseA) - speedFuelCost(distanceA, sA, eps) - tA * w) -
                     (b[j - 1].cost - speedFuelCost(distanceB, sB, eps) - tB * w);
    const double k = e + kPricedEngine * f - kPricedEngine * g;
    const double cubeA = dA * dA * dA;
    const double cubeB = dB * dB * dB;

    const double e4 = k;
    const double e3 = k * (2.0 * f + 2.0 * g);
    const double e2 = k * (f * f + 4.0 * f * g + g * g) + kPricedAero * cubeA - kPricedAero * cubeB;
    const double e1 =
        k * (2.0 * f * g * (f + g)) + kTwicePricedAero * cubeA * g - kTwicePricedAero * cubeB * f;
    const double e0 =
        k * (f * f * g * g) + kPricedAero * cubeA * g * g - kPricedAero * cubeB * f * f;

    c[0] = e4 / k;
    c[1] = e3 / k;
    c[2] = e2 / k;
    c[3] = e1 / k;
    c[4] = e0 / k;
}

// Sea: E (t+fA)^2 (t+fB)^2 + q DA^3 (t+fB)^2 - l DA^2 (t+fA)(t+fB)^2
//      - q DB^3 (t+fA)^2 + l DB^2 (t+fB)(t+fA)^2, divided by E.
void seaCrossingCoefficients(const CostCurve& a, int i, const CostCurve& b, int j, double c[5],
                             double raiseA) {
    using namespace shipFuel;
    const int32_t distanceA = a[i].distance;
    const int32_t distanceB = b[j].distance;
    const double dA = distanceA;
    const double dB = distanceB;
    const double sA = a[i - 1].speed;
    const double sB = b[j - 1].speed;
    const double fA = dA / sA - a[i - 1].time;
    const double fB = dB / sB - b[j - 1].time;

    const double e = ((a[i - 1].cost + raiseA) - shipFuelCost(distanceA, sA) + kConstant * dA) -
                     (b[j - 1].cost - shipFuelCost(distanceB, sB) + kConstant * dB);
    const double squareA = dA * dA;
    const double squareB = dB * dB;
    const double cubeA = squareA * dA;
    const double cubeB = squareB * dB;

    c[0] = e / e;
    c[1] = 2.0 * fA + 2.0 * fB + (-kLinear * squareA + kLinear * squareB) / e;
    c[2] = fA * fA + 4.0 * fA * fB + fB * fB + (kQuadratic * cubeA - kQuadratic * cubeB) / e -
           kLinear * squareA * (fA + 2.0 * fB) / e + kLinear * squareB * (2.0 * fA + fB) / e;
    c[3] = 2.0 * fA * fB * (fA + fB) +
           (kTwiceQuadratic * cubeA * fB - kTwiceQuadratic * cubeB * fA) / e -
           kLinear * squareA * (fB * fB + 2.0 * fA * fB) / e +
           kLinear * squareB * (fA * fA + 2.0 * fA * fB) / e;
    c[4] = fA * fA * fB * fB + (kQuadratic * cubeA * fB * fB - kQuadratic * cubeB * fA * fA) / e -
           kLinear * squareA * fA * fB * fB / e + kLinear * squareB * fB * fA * fA / e;
}

}  // namespace

void crossingCoefficients(const CostCurve& a, int i, const CostCurve& b, int j,
                          const CostModel& model, double c[5], double raiseA) {
    if (model.fleet == Fleet::Road) {
        roadCrossingCoefficients(a, i, b, j, model, c, raiseA);
    } else {
        seaCrossingCoefficients(a, i, b, j, c, raiseA);
    }
}

int segmentCrossings(const CostCurve& a, int i, const CostCurve& b, int j, double re[4],
                     double im[4], const CostModel& model, double raiseA) {
    double c[5];
    crossingCoefficients(a, i, b, j, model, c, raiseA);
    return solvePolynomial(c, re, im);
}

}  // namespace fleet
