#include "labelling/CompletionBound.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "cost/FuelCost.h"

namespace fleet {
namespace {

// At most this many demand levels per customer; larger capacities count
// demand in coarser units.
constexpr int32_t kMaxLevels = 4096;

// The speed-dependent part of road fuel per metre, engine / v + aero x v^2, is
// least at v = (engine / (2 aero))^(1/3), whatever speeds the model allows.
double roadSpeedPartLeast() {
    using namespace roadFuel;
    const double v = std::cbrt(kEngine / (2.0 * kAero));
    return kEngine / v + kAero * v * v;
}

// Sea fuel per unit of distance is least at v = linear / (2 quadratic).
double shipPerUnitLeast() {
    using namespace shipFuel;
    const double v = kLinear / (2.0 * kQuadratic);
    return (v * kQuadratic * v - v * kLinear) + kConstant;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

double CompletionBounds::legFuelBound(const CostModel& model, double distance, double load) {
    if (model.fleet == Fleet::Road) {
        using namespace roadFuel;
        return kFuelPrice * distance * (roadSpeedPartLeast() + kCurb + kLoad * load);
    }
    return shipPerUnitLeast() * distance;
}

void CompletionBounds::build(const CostModel& model, const std::vector<Customer>& customers,
                             const BitMatrix& graph, const std::vector<double>& pi,
                             int32_t capacity, bool farkas) {
    model_ = model;
    farkas_ = farkas;
    n_ = static_cast<int>(customers.size());
    capacity_ = std::max<int32_t>(capacity, 0);
    scale_ = std::max<int32_t>(1, (capacity_ + kMaxLevels - 2) / (kMaxLevels - 1));
    const int q = capacity_ / scale_;
    levels_ = q + 1;
    const int n = n_;
    assert(static_cast<int>(graph.size()) == n && static_cast<int>(pi.size()) == n);
    const bool road = model.fleet == Fleet::Road;
    const double wage = road ? model.driverCostPerSecond : 0.0;

    // Costs of the way home and of each usable arc; a customer heavier than
    // the capacity is never visited.
    std::vector<double> home(n, 0.0);
    std::vector<int32_t> units(n, 0);
    std::vector<char> usable(n, 0);
    serviceWage_.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const Customer& c = customers[i];
        usable[i] = c.demand <= capacity_;
        units[i] = std::max<int32_t>(c.demand, 0) / scale_;
        serviceWage_[i] = wage * static_cast<double>(c.serviceTime);
        if (farkas)
            continue;
        const double d = c.distanceToDepot;
        if (road) {
            using namespace roadFuel;
            const double v = model.costOptimalSpeed;
            home[i] = kFuelPrice * d * (kEngine / v + kCurb + kAero * v * v) + wage * d / v;
        } else {
            home[i] = shipFuelCost(c.distanceToDepot, model.lowerSpeed);
        }
    }
    struct Arc {
        int to;
        int32_t units;
        double fixed;  // fuel without the load term, wage, pi
        double perUnit;  // load term per unit of demand surely on board
    };
    std::vector<std::vector<Arc>> arcs(n);
    bool zeroUnits = false;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j == i || !graph[i][j] || !usable[j])
                continue;
            const double d = customers[i].distances[j];
            Arc arc{j, units[j], pi[j], 0.0};
            if (!farkas) {
                arc.fixed += legFuelBound(model, d, 0.0);
                if (road) {
                    arc.fixed += wage * d / model.upperSpeed + serviceWage_[j];
                    arc.perUnit = roadFuel::kFuelPrice * roadFuel::kLoad * d * scale_;
                }
            }
            zeroUnits = zeroUnits || arc.units == 0;
            arcs[i].push_back(arc);
        }
    }

    // exact[i][r]: the least completion from i that delivers exactly r units.
    std::vector<double> exact(static_cast<std::size_t>(n) * levels_, kInfinity);
    auto at = [&](std::vector<double>& table, int i, int r) -> double& {
        return table[static_cast<std::size_t>(i) * levels_ + r];
    };
    for (int i = 0; i < n; ++i)
        at(exact, i, 0) = home[i];
    // Customers of no demand (in units) lead to the same level: relax it as
    // often as a path has customers, which covers every elementary completion.
    const int rounds = zeroUnits ? n : 1;
    for (int r = 0; r <= q; ++r) {
        for (int round = 0; round < rounds; ++round) {
            bool changed = false;
            for (int i = 0; i < n; ++i) {
                double value = at(exact, i, r);
                for (const Arc& arc : arcs[i]) {
                    if (arc.units > r)
                        continue;
                    const double next = at(exact, arc.to, r - arc.units);
                    if (next == kInfinity)
                        continue;
                    const double total = arc.fixed + arc.perUnit * r + next;
                    if (total < value)
                        value = total;
                }
                if (value < at(exact, i, r)) {
                    at(exact, i, r) = value;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
    }
    best_.assign(exact.size(), kInfinity);
    for (int i = 0; i < n; ++i) {
        double running = kInfinity;
        for (int r = 0; r < levels_; ++r) {
            running = std::min(running, at(exact, i, r));
            at(best_, i, r) = running;
        }
    }
    // Every arc fuel, speed change and wage of the road is cut down to a
    // multiple of epsilon on its own; a route has at most a few per customer.
    margin_ = road ? model.epsilon * (5.0 * (n + 2) + 10.0) : 0.0;
}

double CompletionBounds::prefixBound(const Label& label) const {
    if (farkas_)
        return label.dualCost;
    double bound = label.prefixFuelBound + label.dualCost;
    if (model_.fleet == Fleet::Road) {
        bound += model_.driverCostPerSecond * label.earliestStart +
                 serviceWage_[label.lastCustomer];
    }
    return bound;
}

double CompletionBounds::completionFrom(int i, int32_t remaining) const {
    const int32_t r = std::clamp<int32_t>(remaining / scale_, 0, levels_ - 1);
    return best_[static_cast<std::size_t>(i) * levels_ + r];
}

double CompletionBounds::routeBound(const Label& label) const {
    const double prefix = prefixBound(label);
    const double completion = completionFrom(label.lastCustomer, capacity_ - label.load);
    if (completion == kInfinity)
        return kInfinity;
    const double rounding = 1e-9 * (std::fabs(prefix) + std::fabs(completion) + 1.0);
    return prefix + completion - margin_ - rounding;
}

}  // namespace fleet
