#pragma once

// The least cost of a fixed customer sequence over every schedule the model
// allows, found apart from the program's schedule and cost-curve code: a
// forward dynamic program over the service start time at each stop, on a
// time grid, with the leg fuel of cost/FuelCost.h as its only formula.
//
// The model: the depot is left at time 0; service at each stop starts inside
// its window, and a vehicle that arrives early waits; every leg is driven at
// one speed within [lower, upper]; the way back is driven at the fixed speed
// that route costs price it with (the road's cost-optimal speed, the sea's
// lowest), or, when the depot would be closed by then, at the speed that is
// back just when it closes (that speed is the least cost of the time left:
// fuel and wage of the way back only fall as it gets more time, up to the
// home speed), and no faster than the upper speed. Road fuel depends on distance, speed and the
// load still on board (the demand of this stop and of every later one, nothing on the way back),
// and the driver is paid from time 0 to the return. Sea fuel depends on
// distance and speed alone, and there is no wage.
//
// Both fuels per unit of distance are least at the lower speed (that is how
// the models choose it), so a leg given more time than it needs at the lower
// speed drives at the lower speed and waits: its cost depends only on the
// time between leaving the stop before and starting service, and it is
// convex in that time. The load term of road fuel does not depend on speed,
// so it is added apart from the program, and the wage depends only on the
// last service start.
//
// The program runs stop by stop (an OraclePrefix per path), so that an
// enumeration of routes pays one step per node of its tree.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "cost/CostModel.h"
#include "cost/FuelCost.h"

namespace fleet::testing {

struct OracleStop {
    double readyTime = 0.0;
    double dueTime = 0.0;
    double serviceTime = 0.0;
    int32_t demand = 0;
    int32_t distanceIn = 0;  // from the stop before, or from the depot for the first
};

struct OracleRoute {
    std::vector<OracleStop> stops;
    int32_t distanceHome = 0;
};

struct OracleModel {
    Fleet fleet = Fleet::Road;
    double lowerSpeed = 0.0;
    double upperSpeed = 0.0;
    double homeSpeed = 0.0;  // of the way back
    double wagePerSecond = 0.0;
    double latestReturn = std::numeric_limits<double>::infinity();  // the depot's closing time
};

inline OracleModel oracleModelOf(const CostModel& m) {
    const bool road = m.fleet == Fleet::Road;
    return {m.fleet,
            m.lowerSpeed,
            m.upperSpeed,
            road ? m.costOptimalSpeed : m.lowerSpeed,
            road ? m.driverCostPerSecond : 0.0,
            m.closingTime};
}

// The program's road costs are cut to a grid of epsilon; this grid is so fine
// that the formula is exact for every comparison made here.
inline constexpr double kExactGrid = 1e-12;

// The fuel of a leg of length d at speed v with `load` on board (the sea
// ignores the load).
inline double oracleLegFuel(const OracleModel& m, int32_t d, double v, int32_t load) {
    return m.fleet == Fleet::Road ? arcFuelCost(d, v, load, kExactGrid) : shipFuelCost(d, v);
}

// The least cost of a route, bracketed by a grid of step h. `upper` is the
// cost of a schedule the model allows (every grid time lies in its window),
// so the least cost is at most `upper`. `lower` comes from the same program
// with every leg given h more time than the grid times leave it: rounding
// each service start of a least-cost schedule down to the grid (by less than
// h, never below the earliest start at the upper speed, which is a grid time)
// shortens no leg's time by more than h and moves the return earlier, so that
// schedule's rounded times cost at most the least cost in the loosened
// program, and `lower` is at most the least cost.
struct OracleBracket {
    bool feasible = false;
    double lower = std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    std::vector<double> serviceStarts;  // of a schedule that costs `upper`
};

// How each leg's step is searched: by splitting the rows (fast), or by trying
// every pair of times (for checking the split on small grids).
enum class OracleSearch { Split, EveryCell };

// Whether a prefix keeps the lower end of the bracket too; without it the
// lower end is minus infinity.
enum class OracleEnds { Both, UpperOnly };

// The program after the stops of a path: the grid of service start times at
// the last stop and the least cost of the path to each of them.
struct OraclePrefix {
    std::vector<double> times;
    std::vector<double> tight;  // upper bracket: legs get the time the grid leaves them
    std::vector<double> loose;  // lower bracket: every leg gets one step more
    std::vector<int> from;      // tight: the best time at the stop before, by index
    double serviceTime = 0.0;   // of the last stop
    double loadFuel = 0.0;      // road: what the load adds to the fuel of the path's legs
    int32_t distance = 0;       // from the depot along the path
    int32_t load = 0;

    bool feasible() const { return !times.empty(); }
};

namespace oracleDetail {

inline constexpr double kNone = std::numeric_limits<double>::infinity();

// Fuel of a leg of length d, empty of load, that has `time` from leaving the
// stop before to the start of service: the lower speed when that is enough,
// else the speed that arrives just in time; none above the upper speed.
inline double legCost(const OracleModel& m, int32_t d, double time) {
    if (d == 0)
        return time >= 0.0 ? 0.0 : kNone;
    const double distance = static_cast<double>(d);
    // The grid's earliest times are reached at the upper speed; rounding of
    // the division must not make that leg too fast.
    if (time * m.upperSpeed < distance * (1.0 - 1e-9))
        return kNone;
    const double v = std::min(m.upperSpeed, std::max(m.lowerSpeed, distance / time));
    return oracleLegFuel(m, d, v, 0);
}

// The grid times of a window: its opening, the multiples of h inside it,
// its close.
inline std::vector<double> gridTimes(double earliest, double due, double h) {
    std::vector<double> times{earliest};
    for (double k = std::floor(earliest / h) + 1.0; k * h < due; k += 1.0)
        times.push_back(k * h);
    if (due > earliest)
        times.push_back(due);
    return times;
}

// One leg of the program: the least cost of reaching each time of the stop
// from the costs of the times of the stop before. Cell (j, i), time j reached
// from time i, costs paid[i] + c(times[j] + shift - before[i]), and c is
// convex in the time it is given (infinite below what the upper speed needs),
// so the cells have the Monge property and the leftmost best i does not
// decrease with j: each middle row's best splits the columns for the rows on
// either side.
struct LegStep {
    const OracleModel& model;
    int32_t distance;
    const std::vector<double>& before;  // times of the stop before
    const std::vector<double>& paid;    // their least costs
    const std::vector<double>& times;   // of this stop
    double shift;                       // extra time minus the service of the stop before
    std::vector<double>& value;
    std::vector<int>* from;

    double cell(std::size_t j, std::size_t i) const {
        const double c = legCost(model, distance, times[j] + shift - before[i]);
        return c == kNone ? kNone : paid[i] + c;
    }
    void keep(std::size_t j, std::size_t i, double c) {
        value[j] = c;
        if (from != nullptr)
            (*from)[j] = c == kNone ? -1 : static_cast<int>(i);
    }
    void rows(std::size_t lo, std::size_t hi, std::size_t left, std::size_t right) {
        if (lo >= hi)
            return;
        const std::size_t mid = lo + (hi - lo) / 2;
        double best = kNone;
        std::size_t at = left;
        for (std::size_t i = left; i <= right; ++i) {
            const double c = cell(mid, i);
            if (c < best) {
                best = c;
                at = i;
            }
        }
        keep(mid, at, best);
        rows(lo, mid, left, at);
        rows(mid + 1, hi, at, right);
    }
    void everyCell() {
        for (std::size_t j = 0; j < times.size(); ++j) {
            double best = kNone;
            std::size_t at = 0;
            for (std::size_t i = 0; i < before.size(); ++i) {
                const double c = cell(j, i);
                if (c < best) {
                    best = c;
                    at = i;
                }
            }
            keep(j, at, best);
        }
    }
    void run(OracleSearch search) {
        value.assign(times.size(), kNone);
        if (from != nullptr)
            from->assign(times.size(), -1);
        if (search == OracleSearch::EveryCell)
            everyCell();
        else
            rows(0, times.size(), 0, before.size() - 1);
    }
};

}  // namespace oracleDetail

// The path of no stops: at the depot at time 0.
inline OraclePrefix oracleDepot() {
    OraclePrefix p;
    p.times = {0.0};
    p.tight = {0.0};
    p.loose = {0.0};
    return p;
}

// The path `before` followed by `stop`, on a grid of step h; not feasible
// when no schedule reaches the stop inside its window.
inline OraclePrefix oracleExtend(const OraclePrefix& before, const OracleStop& stop,
                                 const OracleModel& m, double h,
                                 OracleSearch search = OracleSearch::Split,
                                 OracleEnds ends = OracleEnds::Both) {
    OraclePrefix p;
    // Every schedule serves the stop no earlier than the upper speed allows
    // from the earliest start before it.
    // (A start a rounding error past the due time counts as on time.)
    double earliest =
        std::max(stop.readyTime, before.times.front() + before.serviceTime +
                                     static_cast<double>(stop.distanceIn) / m.upperSpeed);
    if (earliest > stop.dueTime + 1e-9 * std::max(1.0, stop.dueTime))
        return p;
    earliest = std::min(earliest, stop.dueTime);
    p.times = oracleDetail::gridTimes(earliest, stop.dueTime, h);
    const double leave = -before.serviceTime;
    oracleDetail::LegStep{m,       stop.distanceIn, before.times, before.tight,
                          p.times, leave,           p.tight,      &p.from}
        .run(search);
    if (ends == OracleEnds::Both && !before.loose.empty()) {
        oracleDetail::LegStep{m,       stop.distanceIn, before.times, before.loose,
                              p.times, leave + h,       p.loose,      nullptr}
            .run(search);
    }
    p.serviceTime = stop.serviceTime;
    p.distance = before.distance + stop.distanceIn;
    p.load = before.load + stop.demand;
    // The stop's demand rides on every metre from the depot to it.
    p.loadFuel = before.loadFuel + oracleLegFuel(m, p.distance, m.lowerSpeed, stop.demand) -
                 oracleLegFuel(m, p.distance, m.lowerSpeed, 0);
    return p;
}

// The way back from leaving the last stop at `leave`: its fuel and the
// return; false when not even the upper speed is back by the closing time.
// Leaving earlier never makes it dearer, so rounding the last start down to
// the grid keeps the lower bracket below the least cost.
inline bool oracleWayBack(const OracleModel& m, int32_t distance, double leave, double& fuel,
                          double& back) {
    const double d = static_cast<double>(distance);
    back = leave + d / m.homeSpeed;
    if (back <= m.latestReturn) {
        fuel = oracleLegFuel(m, distance, m.homeSpeed, 0);
        return true;
    }
    const double room = m.latestReturn - leave;
    if (distance == 0 || room <= 0.0 || room * m.upperSpeed < d * (1.0 - 1e-9))
        return false;
    fuel = oracleLegFuel(m, distance, std::min(m.upperSpeed, d / room), 0);
    back = m.latestReturn;
    return true;
}

// The route that returns to the depot from `p`: its cost bracket, and the
// grid time at the last stop of the schedule that costs `upper`.
inline OracleBracket oracleFinish(const OraclePrefix& p, int32_t distanceHome, const OracleModel& m,
                                  int* bestTime = nullptr) {
    OracleBracket b;
    if (!p.feasible())
        return b;
    for (std::size_t j = 0; j < p.times.size(); ++j) {
        double fuel = 0.0;
        double back = 0.0;
        if (!oracleWayBack(m, distanceHome, p.times[j] + p.serviceTime, fuel, back))
            continue;
        const double wage = m.wagePerSecond * back;
        const double home = fuel + p.loadFuel;
        if (!p.loose.empty())
            b.lower = std::min(b.lower, p.loose[j] + wage + home);
        if (p.tight[j] + wage + home < b.upper) {
            b.upper = p.tight[j] + wage + home;
            if (bestTime != nullptr)
                *bestTime = static_cast<int>(j);
        }
    }
    b.feasible = b.upper < oracleDetail::kNone;
    if (p.loose.empty())
        b.lower = -oracleDetail::kNone;
    return b;
}

// The road cuts every fuel, speed-change and wage term of a route's price to
// its grid of epsilon on its own, a few per leg: how far a price may lie from
// the exact cost of the schedule behind it.
inline double priceTruncation(const CostModel& model, std::size_t legs) {
    return model.cutsToGrid() ? (3.0 * static_cast<double>(legs) + 1.0) * model.epsilon : 1e-9;
}

// The least cost of a whole route, bracketed on a grid of `step` (seconds on
// the road, the instance's time unit at sea), with the service starts of the
// schedule that costs the upper end.
inline OracleBracket optimiseSpeeds(const OracleRoute& route, const OracleModel& model, double step,
                                    OracleSearch search = OracleSearch::Split) {
    if (route.stops.empty())
        return {};
    std::vector<OraclePrefix> prefixes{oracleDepot()};
    for (const OracleStop& s : route.stops) {
        prefixes.push_back(oracleExtend(prefixes.back(), s, model, step, search));
        if (!prefixes.back().feasible())
            return {};
    }
    int at = -1;
    OracleBracket b = oracleFinish(prefixes.back(), route.distanceHome, model, &at);
    b.serviceStarts.assign(route.stops.size(), 0.0);
    for (std::size_t k = route.stops.size(); k > 0 && at >= 0; --k) {
        b.serviceStarts[k - 1] = prefixes[k].times[at];
        at = prefixes[k].from[at];
    }
    return b;
}

}  // namespace fleet::testing
