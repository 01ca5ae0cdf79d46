/*
 * Prices fuel for arcs and turns a label's schedule into a curve of cost against service start
 * time at its last customer. buildCostCurve stores the schedule's own point first, then calls
 * speedUpSegment repeatedly; each call appends a faster breakpoint, and the builder adds the
 * matching stretch distance, so the four curve vectors stay parallel. The piece functions recover
 * speed and cost between breakpoints k-1 and k from those vectors, so the curve must be built
 * before they are used. Two pieces are compared at the ends of an interval, or their equal-cost
 * times are found as roots of a quartic.
 */
#include "cost/RouteCost.h"

#include <cstdio>

#include "cost/Polynomial.h"

namespace fleet {

namespace {

// Road fuel: fuel per metre is engine / v + curb + load x L + aero x v^2, bought
// at the fuel price.
constexpr double kFuelPrice = 1.4;
constexpr double kEngine = 0.00101763908;
constexpr double kCurb = 5.33605218e-5;
constexpr double kLoad = 8.40323178e-9;
constexpr double kAero = 1.41223439e-7;
// The crossing quartic uses these ready-made products. The assertions compare doubles exactly, so
// changing the price or a coefficient stops the build until the matching product is changed too.
constexpr double kPricedEngine = 0.001424694712;
constexpr double kPricedAero = 1.9771281459999998e-07;
constexpr double kTwicePricedAero = 3.9542562919999995e-07;
static_assert(kFuelPrice * kEngine == kPricedEngine);
static_assert(kFuelPrice * kAero == kPricedAero);
static_assert(2.0 * kPricedAero == kTwicePricedAero);

// Sea fuel per unit of distance: quadratic x v^2 - linear x v + constant.
constexpr double kShipQuadratic = 0.0036;
constexpr double kShipLinear = 0.1015;
constexpr double kShipConstant = 0.8848;
constexpr double kTwiceShipQuadratic = 0.0072;

// Road costs are kept on a grid of epsilon so that sums of them compare exactly.
double truncateToGrid(double y, double epsilon) {
    // The cast drops the fraction toward zero: with epsilon 0.25, 1.3 becomes 5 steps and so 1.25.
    // The quotient must be finite and fit in 64 bits.
    return static_cast<double>(static_cast<int64_t>(y / epsilon)) * epsilon;
}

// Length of the arc that ends at position k; position 0 has no predecessor in the path and is
// reached from the depot.
int32_t arcLength(const std::vector<Customer>& path, int k) {
    return k == 0 ? path[0].distanceFromDepot : path[k - 1].distances[path[k].id];
}

}  // namespace

double arcFuelCost(int32_t distance, double speed, int32_t load, double epsilon) {
    const double perMetre =
        ((kEngine / speed + kCurb) + static_cast<double>(load) * kLoad) + (speed * kAero) * speed;
    return truncateToGrid(perMetre * (static_cast<double>(distance) * kFuelPrice), epsilon);
}

double speedFuelCost(int32_t distance, double speed, double epsilon) {
    // No distance burns no fuel; this also keeps a zero speed on a zero
    // stretch (0 x infinity) away from the integer conversion.
    if (distance == 0)
        return 0.0;
    const double perMetre = kEngine / speed + (speed * kAero) * speed;
    return truncateToGrid(perMetre * (static_cast<double>(distance) * kFuelPrice), epsilon);
}

double shipFuelCost(int32_t distance, double speed) {
    // At speed 20 this is 1.44 - 2.03 + 0.8848 = 0.2948 per unit, so 100 units cost 29.48.
    const double perUnit = (speed * kShipQuadratic * speed - speed * kShipLinear) + kShipConstant;
    return perUnit * static_cast<double>(distance);
}

double stretchFuelCost(const CostModel& model, int32_t distance, double speed) {
    return model.fleet == Fleet::Road ? speedFuelCost(distance, speed, model.epsilon)
                                      : shipFuelCost(distance, speed);
}

// Works forward from position start. startTime is the departure from the depot when start is 0,
// and otherwise the service start at position start - 1. Speed, anchor and saved speeds are
// updated in place for the builder's next step.
void speedUpSegment(Label& label, double& currentSpeed, double newSpeed, int start, int& anchor,
                    std::vector<double>& savedSpeeds, double startTime, int32_t stretchDistance,
                    const CostModel& model, bool farkas) {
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
        // Reaching the first customer early lowers the speed at once: 500 units from time 0 with
        // the window opening at 100 give speed 5, even if 10 was asked for.
        if (path[0].readyTime > d0 / x + startTime) {
            anchor = 0;
            x = d0 / (path[0].readyTime - startTime);
        }
        savedSpeeds[0] = x;
        t = d0 / x + startTime;
        total = path[0].serviceTime;
        first = 1;
    } else {
        // Service at the customer before the stretch goes into dep but not into t, because the
        // loop adds each predecessor's service to t itself.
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
            // The whole stretch so far is timed at the new speed. With dep 100, 50 of service
            // inside and 600 units to a window opening at 250, x = 600 / (250 - 100 - 50) = 6.
            // Saved speeds before k keep their old values, since the builder reads none at or
            // before the anchor.
            x = dist / (path[k].readyTime - dep - total);
        }
        savedSpeeds[k] = x;
        t = dep + total + dist / x;
        // Rounding residue is removed here because the builder's enlargement test compares the end
        // time with the ready time without a tolerance.
        if (-eps < t - last.readyTime && t - last.readyTime < eps)
            t = last.readyTime;
        // Added after t is set, so service at k delays only later arrivals. After the loop total
        // also covers the last customer, which the wage below relies on.
        total += path[k].serviceTime;
    }

    label.curveSpeeds.push_back(x);
    label.curveTimes.push_back(t);

    // A route cost of 0 stands for not yet set, so the first step that qualifies fixes it and
    // later steps leave it alone.
    if (model.fleet == Fleet::Road && label.routeCost == 0.0) {
        const double vref = model.costOptimalSpeed;
        // The route is priced at the step that crosses the reference speed, or at the one that
        // reaches the opening of the last window, where more speed brings no earlier service. In
        // the second case v is capped at x.
        if ((currentSpeed < vref && vref <= x) || last.readyTime > t - eps) {
            const double v = vref > x ? x : vref;
            const double wage = truncateToGrid(
                model.driverCostPerSecond * (dep + total + dist / v + last.distanceToDepot / vref),
                eps);
            // Curve costs carry the dual term, so it is taken out of the route cost and put back
            // in the reduced cost.
            label.routeCost = label.curveCosts.back() + speedFuelCost(stretchDistance, v, eps) -
                              speedFuelCost(stretchDistance, currentSpeed, eps) - label.dualCost +
                              wage;
            label.reducedCost = farkas ? label.dualCost : label.routeCost + label.dualCost;
        }
    }

    // Only the stretch's fuel changes, so the old speed's fuel is swapped for the new speed's.
    // This has to happen before currentSpeed is overwritten.
    const double cost = label.curveCosts.back() + stretchFuelCost(model, stretchDistance, x) -
                        stretchFuelCost(model, stretchDistance, currentSpeed);
    label.curveCosts.push_back(cost);
    currentSpeed = x;
}

void buildCostCurve(Label& label, const CostModel& model, bool farkas) {
    const std::vector<Customer>& path = label.path;
    if (path.empty())
        return;
    const int n = static_cast<int>(path.size());
    const Customer& last = path[n - 1];
    const double eps = model.epsilon;
    const double vmax = model.upperSpeed;
    const bool road = model.fleet == Fleet::Road;

    if (road &&
        (last.speed >= model.costOptimalSpeed || last.readyTime > last.serviceStart - eps)) {
        // The last arc is already at the reference speed or the vehicle waits
        // at the last customer: the schedule's own cost is the route's.
        label.routeCost =
            (label.fuelReducedCost - label.dualCost) +
            model.driverCostPerSecond * (last.serviceStart + last.serviceTime +
                                         last.distanceToDepot / model.costOptimalSpeed);
        label.reducedCost = farkas ? label.dualCost : label.dualCost + label.routeCost;
    }

    // Reused between calls: the builder runs after every extension.
    thread_local std::vector<double> saved;
    saved.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        saved[k] = path[k].speed;
    // A working copy: the label's own anchor is not moved. The value -1 means no anchor, and the
    // free stretch then begins at the depot.
    int anchor = label.anchorIndex;
    double speed = last.speed;

    // One allocation per vector for the usual curve; longer ones grow.
    constexpr std::size_t kUsualBreakpoints = 8;
    label.curveSpeeds.clear();
    label.curveTimes.clear();
    label.curveDistances.clear();
    label.curveCosts.clear();
    label.curveSpeeds.reserve(kUsualBreakpoints);
    label.curveTimes.reserve(kUsualBreakpoints);
    label.curveDistances.reserve(kUsualBreakpoints);
    label.curveCosts.reserve(kUsualBreakpoints);
    label.curveSpeeds.push_back(speed);
    label.curveTimes.push_back(last.serviceStart);
    // The first breakpoint is the unchanged schedule. Its zero distance belongs to no piece, since
    // piece k reads distance k with k at least 1.
    label.curveDistances.push_back(0);
    label.curveCosts.push_back(label.fuelReducedCost);

    // Stops once service at the end starts as the window opens, within epsilon, or the top speed
    // is reached.
    while (label.curveTimes.back() - eps > last.readyTime && vmax > label.curveSpeeds.back()) {
        // Merge: bring the arc before the stretch at the end up to the
        // stretch's speed, then look again from the end.
        int32_t distance = 0;
        // With saved speeds 12, 8, 8 and no anchor, the walk sums the last two arcs, finds 12 at
        // position 0 and drives positions 1 and 2 at 12.
        for (int k = n - 1; k >= anchor + 1;) {
            if (saved[k] - eps > speed || speed > saved[k] + eps) {
                // A speed break at k is timed from k's due time. The walk then restarts from the
                // end with a fresh distance, because the call may have moved the anchor and
                // rewritten saved speeds.
                speedUpSegment(label, speed, saved[k], k + 1, anchor, saved, path[k].dueTime,
                               distance, model, farkas);
                label.curveDistances.push_back(distance);
                distance = 0;
                k = n - 1;
                continue;
            }
            distance += arcLength(path, k);
            --k;
        }

        // Enlargement: the whole free stretch after the anchor at top speed.
        if (vmax > speed && label.curveTimes.back() > last.readyTime) {
            if (distance == 0) {
                distance = n >= 2 ? path[n - 2].distances[last.id] : path[0].distanceFromDepot;
                if (road)
                    std::fputs("Speed enlargement case workload zero is used\n", stdout);
            }
            if (anchor == -1) {
                speedUpSegment(label, speed, vmax, 0, anchor, saved, 0.0, distance, model, farkas);
            } else {
                // The anchor is served as its window opens, so the stretch after it is timed from
                // its ready time.
                speedUpSegment(label, speed, vmax, anchor + 1, anchor, saved,
                               path[anchor].readyTime, distance, model, farkas);
            }
            label.curveDistances.push_back(distance);
        }
    }

    if (farkas) {
        // Farkas pricing compares labels by dual cost and earliest time only.
        const double topSpeed = label.curveSpeeds.back();
        const double earliest = label.curveTimes.back();
        label.curveSpeeds.assign(1, topSpeed);
        label.curveTimes.assign(1, earliest);
        label.curveDistances.assign(1, 0);
        label.curveCosts.assign(1, label.dualCost);
    }

    const std::size_t m = label.curveTimes.size();
    // Along the curve times may not rise and speeds may not fall by more than epsilon. A breach is
    // printed and the curve is kept as it is.
    for (std::size_t k = 0; k + 1 < m; ++k) {
        if (label.curveTimes[k + 1] > label.curveTimes[k] + eps ||
            label.curveSpeeds[k] - eps > label.curveSpeeds[k + 1]) {
            std::fputs("error in cost function", stdout);
        }
    }
}

double pieceSpeed(const Label& label, int k, double t) {
    const double d = label.curveDistances[k];
    // Driving time at breakpoint k-1 is d / speed, and it shifts by as much as the service start
    // does. With 600 units at speed 10 and that breakpoint at 200, t = 180 leaves 40 for driving,
    // so the speed is 15.
    return d / (t - label.curveTimes[k - 1] + d / label.curveSpeeds[k - 1]);
}

double pieceCostUpper(const Label& label, int k, double t, const CostModel& model) {
    const int32_t d = label.curveDistances[k];
    // When t is the time of breakpoint k-1 the two fuel terms cancel and the stored cost remains.
    const double fuel = label.curveCosts[k - 1] +
                        stretchFuelCost(model, d, pieceSpeed(label, k, t)) -
                        stretchFuelCost(model, d, label.curveSpeeds[k - 1]);
    if (model.fleet == Fleet::Sea)
        return fuel;
    return fuel - (label.curveTimes[k - 1] - t) * model.driverCostPerSecond;
}

double pieceCostLower(const Label& label, int k, double t, const CostModel& model) {
    if (model.fleet == Fleet::Sea)
        return pieceCostUpper(label, k, t, model);
    const int32_t d = label.curveDistances[k];
    // Here the stored cost of breakpoint k is the base, and a later t adds wage for the extra time
    // while the slower speed changes the fuel.
    return label.curveCosts[k] + speedFuelCost(d, pieceSpeed(label, k, t), model.epsilon) -
           speedFuelCost(d, label.curveSpeeds[k], model.epsilon) +
           (t - label.curveTimes[k]) * model.driverCostPerSecond;
}

bool segmentEndsTest(const Label& a, int i, const Label& b, int j, double lo, double hi,
                     const CostModel& model) {
    // Equality counts as true, and if lo already qualifies hi is not evaluated.
    if (pieceCostLower(a, i, lo, model) - pieceCostLower(b, j, lo, model) >= 0.0)
        return true;
    return pieceCostUpper(a, i, hi, model) - pieceCostUpper(b, j, hi, model) >= 0.0;
}

namespace {

// Road: K (t+F)^2 (t+G)^2 + a DA^3 (t+G)^2 - a DB^3 (t+F)^2, divided by K. The
// wage cancels, the engine term of each side is linear in (t+F) or (t+G) and
// goes into K; the fuel is taken untruncated.
void roadCrossingCoefficients(const Label& a, int i, const Label& b, int j, const CostModel& model,
                              double c[5]) {
    const double w = model.driverCostPerSecond;
    const double eps = model.epsilon;
    const int32_t distanceA = a.curveDistances[i];
    const int32_t distanceB = b.curveDistances[j];
    const double dA = distanceA;
    const double dB = distanceB;
    const double sA = a.curveSpeeds[i - 1];
    const double sB = b.curveSpeeds[j - 1];
    const double tA = a.curveTimes[i - 1];
    const double tB = b.curveTimes[j - 1];
    // At time t the driving time of A is t + f and that of B is t + g, so each speed is distance
    // over that sum.
    const double f = dA / sA - tA;
    const double g = dB / sB - tB;

    // What is left of each side without the stretch's fuel and the wage up to its anchor. The fuel
    // removed is the truncated value, because the curve's costs were built from truncated values.
    const double e = (a.curveCosts[i - 1] - speedFuelCost(distanceA, sA, eps) - tA * w) -
                     (b.curveCosts[j - 1] - speedFuelCost(distanceB, sB, eps) - tB * w);
    // A's engine fuel is the priced engine term times (t + f). The parts in t cancel between the
    // sides and only the offsets stay.
    const double k = e + kPricedEngine * f - kPricedEngine * g;
    const double cubeA = dA * dA * dA;
    const double cubeB = dB * dB * dB;

    const double e4 = k;
    // These factors expand (t + f)^2 (t + g)^2: for f = 1 and g = 2 it is t^4 + 6t^3 + 13t^2 + 12t
    // + 4.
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
void seaCrossingCoefficients(const Label& a, int i, const Label& b, int j, double c[5]) {
    const int32_t distanceA = a.curveDistances[i];
    const int32_t distanceB = b.curveDistances[j];
    const double dA = distanceA;
    const double dB = distanceB;
    const double sA = a.curveSpeeds[i - 1];
    const double sB = b.curveSpeeds[j - 1];
    const double fA = dA / sA - a.curveTimes[i - 1];
    const double fB = dB / sB - b.curveTimes[j - 1];

    // The constant fuel term is the same at every speed, so it is added back after the anchor's
    // whole fuel has been removed.
    const double e = (a.curveCosts[i - 1] - shipFuelCost(distanceA, sA) + kShipConstant * dA) -
                     (b.curveCosts[j - 1] - shipFuelCost(distanceB, sB) + kShipConstant * dB);
    const double squareA = dA * dA;
    const double squareB = dB * dB;
    const double cubeA = squareA * dA;
    const double cubeB = squareB * dB;

    c[0] = e / e;
    c[1] = 2.0 * fA + 2.0 * fB + (-kShipLinear * squareA + kShipLinear * squareB) / e;
    // The linear fuel term brings in (t + fA)(t + fB)^2. For fA = 1 and fB = 2 it is t^3 + 5t^2 +
    // 8t + 4, which gives fA + 2 fB = 5 here and fB^2 + 2 fA fB = 8 in c[3].
    c[2] =
        fA * fA + 4.0 * fA * fB + fB * fB + (kShipQuadratic * cubeA - kShipQuadratic * cubeB) / e -
        kShipLinear * squareA * (fA + 2.0 * fB) / e + kShipLinear * squareB * (2.0 * fA + fB) / e;
    c[3] = 2.0 * fA * fB * (fA + fB) +
           (kTwiceShipQuadratic * cubeA * fB - kTwiceShipQuadratic * cubeB * fA) / e -
           kShipLinear * squareA * (fB * fB + 2.0 * fA * fB) / e +
           kShipLinear * squareB * (fA * fA + 2.0 * fA * fB) / e;
    c[4] = fA * fA * fB * fB +
           (kShipQuadratic * cubeA * fB * fB - kShipQuadratic * cubeB * fA * fA) / e -
           kShipLinear * squareA * fA * fB * fB / e + kShipLinear * squareB * fB * fA * fA / e;
}

}  // namespace

void crossingCoefficients(const Label& a, int i, const Label& b, int j, const CostModel& model,
                          double c[5]) {
    if (model.fleet == Fleet::Road) {
        roadCrossingCoefficients(a, i, b, j, model, c);
    } else {
        seaCrossingCoefficients(a, i, b, j, c);
    }
}

int segmentCrossings(const Label& a, int i, const Label& b, int j, double re[4], double im[4],
                     const CostModel& model) {
    double c[5];
    crossingCoefficients(a, i, b, j, model, c);
    // Roots are passed on unfiltered: complex ones and times outside the two pieces can be among
    // them, so the caller must check both. Indices i and j must be at least 1.
    return solvePolynomial(c, re, im);
}

}  // namespace fleet
