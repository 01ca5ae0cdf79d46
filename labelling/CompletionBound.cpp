#include "labelling/CompletionBound.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>

#include "cost/FuelCost.h"

namespace fleet {
namespace {

// The largest demand resolution of a table.
constexpr int32_t kMaxLevels = 4096;
constexpr double kMaxEntries = 1 << 22;
constexpr int kMemories = 256;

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

double CompletionBounds::loadFuel(double distance, double load) {
    using namespace roadFuel;
    return kFuelPrice * distance * (kCurb + kLoad * load);
}

double CompletionBounds::leastSpeedFuel(const CostModel& model) {
    return model.fleet == Fleet::Road ? roadFuel::kFuelPrice * roadSpeedPartLeast()
                                      : shipPerUnitLeast();
}

double CompletionBounds::leastSpeedFuelAndWage(const CostModel& model) {
    // price (engine / v + aero v^2) + wage / v is least at
    // v = ((price engine + wage) / (2 price aero))^(1/3).
    using namespace roadFuel;
    const double wage = model.driverCostPerSecond;
    const double v = std::cbrt((kFuelPrice * kEngine + wage) / (2.0 * kFuelPrice * kAero));
    return kFuelPrice * (kEngine / v + kAero * v * v) + wage / v;
}

void CompletionBounds::build(const CostModel& model, const std::vector<Customer>& customers,
                             const BitMatrix& graph, const std::vector<double>& pi,
                             int32_t capacity, bool farkas) {
    prepare(model, customers, graph, pi, capacity, farkas);
    build();
}

void CompletionBounds::prepare(const CostModel& model, const std::vector<Customer>& customers,
                               const BitMatrix& graph, const std::vector<double>& pi,
                               int32_t capacity, bool farkas, double work, int32_t buildAfter,
                               const CutDuals* cutDuals) {
    model_ = model;
    work_ = work;
    buildAfter_ = buildAfter;
    customers_ = &customers;
    graph_ = graph;
    pi_ = pi;
    // Only the arc terms: the subset rows' charges are never negative, so a
    // bound without them stays a lower bound.
    cutDuals_.n = cutDuals != nullptr ? cutDuals->n : 0;
    if (cutDuals != nullptr)
        cutDuals_.values = cutDuals->values;
    else
        cutDuals_.values.clear();
    farkas_ = farkas;
    n_ = static_cast<int>(customers.size());
    capacity_ = std::max<int32_t>(capacity, 0);
    built_ = false;
    assert(static_cast<int>(graph.size()) == n_ && static_cast<int>(pi.size()) == n_);
}

void CompletionBounds::build() {
    const CostModel& model = model_;
    const std::vector<Customer>& customers = *customers_;
    const BitMatrix& graph = graph_;
    const std::vector<double>& pi = pi_;
    const bool farkas = farkas_;
    const int n = n_;
    const bool road = model.fleet == Fleet::Road;
    const double wage = road ? model.driverCostPerSecond : 0.0;

    // Each customer's neighbourhood: itself, then its nearest customers by the
    // distance there and back.
    neighbours_.assign(n, {});
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) {
        std::iota(order.begin(), order.end(), 0);
        auto apart = [&](int j) {
            return static_cast<double>(customers[i].distances[j]) + customers[j].distances[i];
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (a == i || b == i)
                return a == i && b != i;
            return apart(a) < apart(b);
        });
        neighbours_[i].fill(-1);
        for (int k = 0; k < kNeighbours && k < n; ++k)
            neighbours_[i][k] = order[k];
    }
    auto bitIn = [&](int i, int j) {
        for (int k = 0; k < kNeighbours; ++k) {
            if (neighbours_[i][k] == j)
                return k;
        }
        return -1;
    };

    // The ways home, and the usable arcs with what they cost at the least.
    std::vector<double> home(n, 0.0);
    std::vector<char> usable(n, 0);
    int32_t lightest = std::numeric_limits<int32_t>::max();
    serviceWage_.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const Customer& c = customers[i];
        usable[i] = c.demand <= capacity_;
        if (c.demand > 0)
            lightest = std::min(lightest, c.demand);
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
        int forbidden;  // bit of `to` in the tail's memory, 0 when it has none
        int32_t units;
        double fixed;                           // fuel without the load term, wage, pi
        double perUnit;                         // load term per unit of demand surely on board
        std::array<Memory, kMemories> carried;  // memory at `to` before `to` is added
    };
    std::vector<std::vector<Arc>> arcs(n);
    std::size_t arcCount = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j != i && graph[i][j] && usable[j])
                ++arcCount;
        }
    }

    // Demand units: as fine as the work budget allows, and no coarser than
    // the lightest customer so that every visit uses capacity.
    const double work = static_cast<double>(std::max<std::size_t>(arcCount, 1)) * kMemories;
    const auto affordable =
        static_cast<int32_t>(std::clamp(work_ / work, 16.0, static_cast<double>(kMaxLevels)));
    // Finer than an eighth of the lightest demand buys next to nothing, and
    // the table must fit in memory.
    const int32_t byMemory = std::max<int32_t>(
        1, static_cast<int32_t>(kMaxEntries / (static_cast<double>(n) * kMemories)));
    scale_ = std::max<int32_t>(1, (capacity_ + affordable - 1) / affordable);
    if (lightest != std::numeric_limits<int32_t>::max()) {
        scale_ = std::max(scale_, lightest / 8);
        scale_ = std::min(scale_, lightest);
    }
    scale_ = std::max<int32_t>(scale_, (capacity_ + kMaxLevels - 1) / kMaxLevels);
    scale_ = std::max<int32_t>(scale_, (capacity_ + byMemory - 1) / byMemory);
    scale_ = std::max<int32_t>(scale_, 1);
    const int q = capacity_ / scale_;
    levels_ = q + 1;

    bool zeroUnits = false;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j == i || !graph[i][j] || !usable[j])
                continue;
            const double d = customers[i].distances[j];
            Arc arc;
            arc.to = j;
            const int bit = bitIn(i, j);
            arc.forbidden = bit < 0 ? 0 : 1 << bit;
            arc.units = std::max<int32_t>(customers[j].demand, 0) / scale_;
            arc.fixed = pi[j] + cutDuals_.at(i, j);
            arc.perUnit = 0.0;
            if (!farkas) {
                if (road) {
                    // Speed, fuel and the time it takes together, at their least.
                    arc.fixed +=
                        loadFuel(d, 0.0) + leastSpeedFuelAndWage(model) * d + serviceWage_[j];
                    arc.perUnit = roadFuel::kFuelPrice * roadFuel::kLoad * d * scale_;
                } else {
                    arc.fixed += leastSpeedFuel(model) * d;
                }
            }
            // What i's memory keeps at j, in j's bits, with j itself (bit 0).
            std::array<int, kNeighbours> moved;
            for (int k = 0; k < kNeighbours; ++k) {
                const int c = neighbours_[i][k];
                moved[k] = c < 0 ? -1 : bitIn(j, c);
            }
            for (int memory = 0; memory < kMemories; ++memory) {
                int next = 1;
                for (int k = 0; k < kNeighbours; ++k) {
                    if ((memory >> k & 1) && moved[k] >= 0)
                        next |= 1 << moved[k];
                }
                arc.carried[memory] = static_cast<Memory>(next);
            }
            zeroUnits = zeroUnits || arc.units == 0;
            arcs[i].push_back(arc);
        }
    }

    // best_ first holds the least completion that delivers exactly r units,
    // then the least over at most r units.
    best_.assign(static_cast<std::size_t>(levels_) * n * kMemories, kInfinity);
    // Customers of no demand (in units) lead to the same level: relax it as
    // often as a path has customers, which covers every elementary completion.
    const int rounds = zeroUnits ? n : 1;
    std::array<double, kMemories> value;
    for (int r = 0; r <= q; ++r) {
        for (int round = 0; round < rounds; ++round) {
            bool changed = false;
            for (int i = 0; i < n; ++i) {
                double* row = &best_[index(r, i, 0)];
                std::copy(row, row + kMemories, value.begin());
                if (r == 0)
                    std::fill(value.begin(), value.end(), std::min(value[0], home[i]));
                for (const Arc& arc : arcs[i]) {
                    if (arc.units > r)
                        continue;
                    const double* next = &best_[index(r - arc.units, arc.to, 0)];
                    const double fixed = arc.fixed + arc.perUnit * r;
                    for (int memory = 0; memory < kMemories; ++memory) {
                        if (memory & arc.forbidden)
                            continue;
                        const double total = fixed + next[arc.carried[memory]];
                        if (total < value[memory])
                            value[memory] = total;
                    }
                }
                for (int memory = 0; memory < kMemories; ++memory) {
                    if (value[memory] < row[memory]) {
                        row[memory] = value[memory];
                        changed = true;
                    }
                }
            }
            if (!changed)
                break;
        }
    }
    for (int r = 1; r <= q; ++r) {
        for (int i = 0; i < n; ++i) {
            double* row = &best_[index(r, i, 0)];
            const double* below = &best_[index(r - 1, i, 0)];
            for (int memory = 0; memory < kMemories; ++memory)
                row[memory] = std::min(row[memory], below[memory]);
        }
    }
    // Every arc fuel, speed change and wage of the road is cut down to a
    // multiple of epsilon on its own; a route has at most a few per customer.
    margin_ = road ? model.epsilon * (5.0 * (n + 2) + 10.0) : 0.0;
    buildTimeTable(home);
    built_ = true;
}

void CompletionBounds::buildTimeTable(const std::vector<double>& home) {
    const std::vector<Customer>& customers = *customers_;
    const int n = n_;
    byTime_.clear();
    slots_ = 0;
    if (n == 0)
        return;
    // In Farkas pricing only the duals count, but the clock still decides
    // which customers a completion can reach.
    const bool road = model_.fleet == Fleet::Road && !farkas_;
    double horizon = 0.0;
    for (const Customer& c : customers)
        horizon = std::max(horizon, c.dueTime);
    if (!(horizon > 0.0))
        return;
    constexpr int kSlots = 1024;
    slots_ = kSlots;
    slotLength_ = horizon / (kSlots - 1);
    const double wage = road ? model_.driverCostPerSecond : 0.0;
    const double upper = model_.upperSpeed;
    const double speedFuel = farkas_ ? 0.0 : leastSpeedFuel(model_);
    const double lateness = model_.epsilon;
    byTime_.assign(static_cast<std::size_t>(n) * slots_, kInfinity);
    auto at = [&](int i, int b) -> double& {
        return byTime_[static_cast<std::size_t>(i) * slots_ + b];
    };
    // The way home without its wage: that is counted to the return below.
    std::vector<double> homeFuel(n);
    for (int i = 0; i < n; ++i) {
        const double d = customers[i].distanceToDepot;
        homeFuel[i] = road ? home[i] - wage * d / model_.costOptimalSpeed : home[i];
    }
    struct Step {
        int to;
        double cost;  // fuel at its least with the new customer's demand on board, pi
        double drive;
    };
    std::vector<std::vector<Step>> steps(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j == i || !graph_[i][j] || customers[j].demand > capacity_)
                continue;
            const double d = customers[i].distances[j];
            const double carried = road ? loadFuel(d, customers[j].demand) : 0.0;
            steps[i].push_back(
                {j, carried + speedFuel * d + pi_[j] + cutDuals_.at(i, j), d / upper});
        }
    }
    // Latest slots first: a service starts no earlier than the one before it
    // ends. A step that lands in its own slot is relaxed again, as often as a
    // path has customers.
    for (int b = slots_ - 1; b >= 0; --b) {
        const double t = b * slotLength_;
        for (int round = 0; round < n; ++round) {
            bool changed = false;
            for (int i = 0; i < n; ++i) {
                const Customer& c = customers[i];
                if (t > c.dueTime + lateness)
                    continue;  // no service starts here this late
                const double leave = t + static_cast<double>(c.serviceTime);
                double value =
                    homeFuel[i] +
                    (road ? wage * (leave + c.distanceToDepot / model_.costOptimalSpeed) : 0.0);
                for (const Step& step : steps[i]) {
                    const Customer& next = customers[step.to];
                    const double start = std::max(next.readyTime, leave + step.drive);
                    if (start > next.dueTime + lateness)
                        continue;
                    const int slot = std::min(slots_ - 1, static_cast<int>(start / slotLength_));
                    const double later = at(step.to, slot);
                    if (later == kInfinity)
                        continue;
                    value = std::min(value, step.cost + later);
                }
                if (value < at(i, b)) {
                    at(i, b) = value;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
    }
}

double CompletionBounds::leastRouteBound(const BitMatrix& graph, double fleetDual) const {
    assert(built_);
    const std::vector<Customer>& customers = *customers_;
    double least = std::numeric_limits<double>::infinity();
    for (int c = 0; c < n_; ++c) {
        const Customer& first = customers[c];
        if (!graph[c][c] || first.demand > capacity_)
            continue;
        // The label of the route's first customer, as the search starts it.
        Label start;
        start.lastCustomer = c;
        start.load = first.demand;
        start.visitedWords.assign(wordsForCustomers(n_), 0);
        start.visitedWords[c / 64] |= uint64_t{1} << (c % 64);
        const double d = first.distanceFromDepot;
        start.prefixDistance = d;
        start.prefixLoadFuel = model_.fleet == Fleet::Road ? loadFuel(d, first.demand) : 0.0;
        start.earliestStart = std::max(first.readyTime, d / model_.upperSpeed);
        start.dualCost = pi_[c] + cutDuals_.at(-1, c) - fleetDual;
        least = std::min(least, routeBound(start));
    }
    return least;
}

CompletionBounds::Memory CompletionBounds::memoryOf(
    int i, const std::vector<uint64_t>& visitedWords) const {
    int memory = 0;
    for (int k = 0; k < kNeighbours; ++k) {
        const int c = neighbours_[i][k];
        if (c >= 0 && (visitedWords[c / 64] >> (c % 64) & 1))
            memory |= 1 << k;
    }
    return static_cast<Memory>(memory);
}

double CompletionBounds::prefixBound(const Label& label) const {
    if (farkas_)
        return label.dualCost;
    if (model_.fleet == Fleet::Sea)
        return leastSpeedFuel(model_) * label.prefixDistance + label.dualCost;
    // The wage runs until the route is back, so at the last customer it has
    // run for its earliest service start at least, and for the driving and
    // the services before it: the better of the two pairings with the fuel.
    const double wage = model_.driverCostPerSecond;
    const double byClock =
        leastSpeedFuel(model_) * label.prefixDistance + wage * label.earliestStart;
    const double byDriving =
        leastSpeedFuelAndWage(model_) * label.prefixDistance + wage * label.prefixService;
    return label.prefixLoadFuel + std::max(byClock, byDriving) + serviceWage_[label.lastCustomer] +
           label.dualCost;
}

double CompletionBounds::completionFrom(int i, Memory memory, int32_t remaining) const {
    const int32_t r = std::clamp<int32_t>(remaining / scale_, 0, levels_ - 1);
    return best_[index(r, i, memory)];
}

double CompletionBounds::routeBound(const Label& label) const {
    const int i = label.lastCustomer;
    const double prefix = prefixBound(label);
    const double completion =
        completionFrom(i, memoryOf(i, label.visitedWords), capacity_ - label.load);
    double bound = prefix + completion;
    double scale = std::fabs(prefix) + std::fabs(completion);
    if (slots_ > 0) {
        // By the clock: the path's fuel at its least, then the table from the
        // slot of its earliest service start at i, which holds the wage.
        const int slot =
            std::clamp(static_cast<int>(label.earliestStart / slotLength_), 0, slots_ - 1);
        const double later = byTime_[static_cast<std::size_t>(i) * slots_ + slot];
        const double path = farkas_ ? label.dualCost
                                    : label.prefixLoadFuel +
                                          leastSpeedFuel(model_) * label.prefixDistance +
                                          label.dualCost;
        bound = std::max(bound, path + later);
        scale += std::fabs(path) + std::fabs(later);
    }
    return bound - margin_ - 1e-9 * (scale + 1.0);
}

}  // namespace fleet
