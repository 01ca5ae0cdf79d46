#include "labelling/CompletionBound.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

#include "cost/FuelCost.h"
#include "network/SearchInput.h"

namespace fleet {
namespace {

// The largest demand resolution of a table.
constexpr int32_t kMaxLevels = 4096;
constexpr double kMaxEntries = 1 << 22;

// a / b rounded up, in 64 bits: a capacity near the 32-bit limit plus a
// divisor would overflow.
int32_t ceilDivide(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b - 1) / b); }

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool usable(const Customer& c, int32_t capacity) { return c.demand <= capacity; }

}  // namespace

// --- The load table -------------------------------------------------------------

struct LoadTable::Arc {
    int to;
    int32_t units;
    double fixed;    // fuel without the load term, wage, pi
    double perUnit;  // load term per unit of demand surely on board
    // For each kept memory at the tail: where the memory it carries to `to`
    // is kept there; kKept (the row's infinite entry) for a memory that
    // holds `to`. One byte each keeps an arc within a few cache lines.
    std::array<uint8_t, kKept> carried;
};
static_assert(LoadTable::kKept <= 255, "a carried memory must fit in a byte");

void LoadTable::findNeighbours(const std::vector<Customer>& customers, int count) {
    // Each customer's neighbourhood: itself, then its nearest customers by the
    // distance there and back, in the order the ng-memory takes them, so that
    // a label's memory of at least `count` holds the table's and its bound
    // stays valid for ng-routes.
    neighbours_.assign(n_, {});
    const int kept = std::clamp(count, 1, kNeighbours);
    for (int i = 0; i < n_; ++i) {
        const std::vector<int> order = nearestFirst(customers, n_, i);
        neighbours_[i].fill(-1);
        for (int k = 0; k < kept && k < n_; ++k)
            neighbours_[i][k] = order[k];
    }
}

int32_t LoadTable::chooseScale(const BoundInputs& in, std::size_t arcCount, double work) const {
    const int32_t capacity = in.capacity;
    int32_t lightest = std::numeric_limits<int32_t>::max();
    for (const Customer& c : *in.customers) {
        if (c.demand > 0)
            lightest = std::min(lightest, c.demand);
    }
    // Demand units: as fine as the work budget allows, and no coarser than
    // the lightest customer so that every visit uses capacity.
    const double steps = static_cast<double>(std::max<std::size_t>(arcCount, 1)) * kMemories;
    const auto affordable =
        static_cast<int32_t>(std::clamp(work / steps, 16.0, static_cast<double>(kMaxLevels)));
    // Finer than an eighth of the lightest demand buys next to nothing, and
    // the table must fit in memory.
    const int32_t byMemory = std::max<int32_t>(
        1, static_cast<int32_t>(kMaxEntries / (static_cast<double>(n_) * kMemories)));
    int32_t scale = std::max<int32_t>(1, ceilDivide(capacity, affordable));
    if (lightest != std::numeric_limits<int32_t>::max()) {
        scale = std::max(scale, lightest / 8);
        scale = std::min(scale, lightest);
    }
    scale = std::max<int32_t>(scale, ceilDivide(capacity, kMaxLevels));
    scale = std::max<int32_t>(scale, ceilDivide(capacity, byMemory));
    return std::max<int32_t>(scale, 1);
}

std::vector<std::vector<LoadTable::Arc>> LoadTable::makeArcs(const BoundInputs& in,
                                                             const std::vector<double>& serviceWage,
                                                             bool& zeroUnits) const {
    const std::vector<Customer>& customers = *in.customers;
    const CostModel& model = in.model;
    auto bitIn = [&](int i, int j) {
        for (int k = 0; k < kNeighbours; ++k) {
            if (neighbours_[i][k] == j)
                return k;
        }
        return -1;
    };
    // Speed, fuel and the time it takes together, at their least.
    const double perDistance =
        model.paysDriver() ? leastSpeedFuelAndWage(model) : leastSpeedFuel(model);
    std::vector<std::vector<Arc>> arcs(n_);
    zeroUnits = false;
    for (int i = 0; i < n_; ++i) {
        for (int j = 0; j < n_; ++j) {
            if (j == i || !in.graph[i][j] || !usable(customers[j], in.capacity))
                continue;
            const double d = customers[i].distances[j];
            Arc arc;
            arc.to = j;
            const int bit = bitIn(i, j);
            const int forbidden = bit < 0 ? 0 : 1 << bit;  // `to` in the tail's memory
            arc.units = std::max<int32_t>(customers[j].demand, 0) / scale_;
            arc.fixed = in.pi[j] + in.arcDuals.at(i, j);
            arc.perUnit = 0.0;
            if (!in.farkas) {
                if (model.fuelGrowsWithLoad()) {
                    arc.fixed += sureLoadFuel(model, d, 0.0) + perDistance * d + serviceWage[j];
                    arc.perUnit = loadFuelPerUnit(model) * d * scale_;
                } else {
                    arc.fixed += perDistance * d;
                }
            }
            // What i's memory keeps at j, in j's bits, with j itself (bit 0).
            std::array<int, kNeighbours> moved;
            for (int k = 0; k < kNeighbours; ++k) {
                const int c = neighbours_[i][k];
                moved[k] = c < 0 ? -1 : bitIn(j, c);
            }
            for (int kept = 0; kept < kKept; ++kept) {
                const int memory = 2 * kept + 1;
                int next = 1;
                for (int k = 0; k < kNeighbours; ++k) {
                    if ((memory >> k & 1) && moved[k] >= 0)
                        next |= 1 << moved[k];
                }
                arc.carried[kept] =
                    static_cast<uint8_t>((memory & forbidden) != 0 ? kKept : next >> 1);
            }
            zeroUnits = zeroUnits || arc.units == 0;
            arcs[i].push_back(arc);
        }
    }
    return arcs;
}

namespace {

// An arc as a row of one level reads it: the head's row at the level below by
// the arc's units, where each kept memory goes there, and the arc's cost.
struct ArcStep {
    const double* next;
    const uint8_t* carried;
    double fixed;
};

// A row becomes the cheaper of itself and, for each arc, its cost plus the
// completion from the head, for every kept memory. A memory that holds the
// head reads the head row's infinite entry, which never wins, so there is no
// branch: the comparisons follow no pattern. Eight memories at a time stay in
// registers while every arc is read; each takes the arcs in their order.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void relaxRow(double* row, const ArcStep* steps, std::size_t count) {
    constexpr int kBlock = 8;
    static_assert(LoadTable::kKept % kBlock == 0, "rows split into whole blocks");
    for (int base = 0; base < LoadTable::kKept; base += kBlock) {
        double value[kBlock];
        for (int k = 0; k < kBlock; ++k)
            value[k] = row[base + k];
        for (std::size_t a = 0; a < count; ++a) {
            const ArcStep& step = steps[a];
            const uint8_t* carried = step.carried + base;
            for (int k = 0; k < kBlock; ++k)
                value[k] = std::min(value[k], step.fixed + step.next[carried[k]]);
        }
        for (int k = 0; k < kBlock; ++k)
            row[base + k] = value[k];
    }
}

// Each entry of a level becomes the least of itself and the one below it.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void keepLeast(double* __restrict level, const double* __restrict below, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k)
        level[k] = std::min(level[k], below[k]);
}

}  // namespace

void LoadTable::relax(const std::vector<std::vector<Arc>>& arcs, const std::vector<double>& home,
                      int rounds) {
    const int q = levels_ - 1;
    // best_ first holds the least completion that delivers exactly r units,
    // then the least over at most r units.
    // Each level starts infinite when its turn comes, while it is in cache.
    const std::size_t levelSize = static_cast<std::size_t>(n_) * kRow;
    best_.resize(static_cast<std::size_t>(levels_) * levelSize);
    // Rows are relaxed in place: no arc reads its own tail's row. Only a
    // level relaxed in rounds needs to see whether a round changed a row.
    const bool inRounds = rounds > 1;
    std::array<double, kKept> before;
    std::vector<ArcStep> steps;
    steps.reserve(static_cast<std::size_t>(n_));
    // Whether a row holds a finite entry: an arc into a row that does not
    // changes nothing, and is left out. Low levels have many such rows.
    std::vector<uint8_t> reached(static_cast<std::size_t>(levels_) * n_, 0);
    // Level 0 starts every memory from the least completion of the empty
    // memory (which only that level keeps) or the way home.
    std::vector<double> empty(n_, kInfinity);
    for (int r = 0; r <= q; ++r) {
        std::fill_n(&best_[index(r, 0)], levelSize, kInfinity);
        for (int round = 0; round < rounds; ++round) {
            bool changed = false;
            for (int i = 0; i < n_; ++i) {
                double* row = &best_[index(r, i)];
                if (inRounds)
                    std::copy(row, row + kKept, before.begin());
                double none = empty[i];
                if (r == 0) {
                    none = std::min(empty[i], home[i]);
                    for (int kept = 0; kept < kKept; ++kept)
                        row[kept] = std::min(row[kept], none);
                }
                steps.clear();
                for (const Arc& arc : arcs[i]) {
                    if (arc.units > r ||
                        !reached[static_cast<std::size_t>(r - arc.units) * n_ + arc.to])
                        continue;
                    const double* next = &best_[index(r - arc.units, arc.to)];
                    const double fixed = arc.fixed + arc.perUnit * r;
                    steps.push_back({next, arc.carried.data(), fixed});
                    // The empty memory carries only the head itself.
                    if (r == 0 && fixed + next[0] < none)
                        none = fixed + next[0];
                }
                relaxRow(row, steps.data(), steps.size());
                reached[static_cast<std::size_t>(r) * n_ + i] =
                    std::any_of(row, row + kKept, [](double v) { return v < kInfinity; }) ? 1 : 0;
                if (r == 0 && none < empty[i]) {
                    empty[i] = none;
                    changed = true;
                }
                if (inRounds) {
                    for (int kept = 0; kept < kKept; ++kept)
                        changed = changed || row[kept] < before[kept];
                }
            }
            if (!changed)
                break;
        }
    }
    for (int r = 1; r <= q; ++r)
        keepLeast(&best_[index(r, 0)], &best_[index(r - 1, 0)], levelSize);
}

void LoadTable::build(const BoundInputs& in, const std::vector<double>& home,
                      const std::vector<double>& serviceWage, double work) {
    n_ = in.size();
    findNeighbours(*in.customers, in.neighbours);
    std::size_t arcCount = 0;
    for (int i = 0; i < n_; ++i) {
        for (int j = 0; j < n_; ++j) {
            if (j != i && in.graph[i][j] && usable((*in.customers)[j], in.capacity))
                ++arcCount;
        }
    }
    scale_ = chooseScale(in, arcCount, work);
    levels_ = in.capacity / scale_ + 1;
    bool zeroUnits = false;
    const std::vector<std::vector<Arc>> arcs = makeArcs(in, serviceWage, zeroUnits);
    // Customers of no demand (in units) lead to the same level: relax it as
    // often as a path has customers, which covers every elementary completion.
    relax(arcs, home, zeroUnits ? n_ : 1);
}

double LoadTable::completionFrom(int i, Memory memory, int32_t remaining) const {
    if ((memory & 1) == 0)
        return -kInfinity;
    const int32_t r = std::clamp<int32_t>(remaining / scale_, 0, levels_ - 1);
    return best_[index(r, i) + memory / 2];
}

LoadTable::Memory LoadTable::memoryOf(int i, const uint64_t* visited) const {
    int memory = 0;
    for (int k = 0; k < kNeighbours; ++k) {
        const int c = neighbours_[i][k];
        if (c >= 0 && hasBit(visited, c))
            memory |= 1 << k;
    }
    return static_cast<Memory>(memory);
}

// --- The clock table ------------------------------------------------------------

struct ClockTable::Step {
    int to;
    double cost;  // fuel at its least with the new customer's demand on board, pi
    double drive;
    // The new customer's window (the due time with the lateness allowed),
    // copied so that the relaxation reads the step alone.
    double ready;
    double latest;
};

std::vector<std::vector<ClockTable::Step>> ClockTable::makeSteps(const BoundInputs& in,
                                                                 bool road) const {
    const std::vector<Customer>& customers = *in.customers;
    const int n = in.size();
    const double speedFuel = in.farkas ? 0.0 : leastSpeedFuel(in.model);
    std::vector<std::vector<Step>> steps(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j == i || !in.graph[i][j] || !usable(customers[j], in.capacity))
                continue;
            const double d = customers[i].distances[j];
            const double carried = road ? sureLoadFuel(in.model, d, customers[j].demand) : 0.0;
            steps[i].push_back({j, carried + speedFuel * d + in.pi[j] + in.arcDuals.at(i, j),
                                d / in.model.upperSpeed, customers[j].readyTime,
                                customers[j].dueTime + in.model.epsilon});
        }
    }
    return steps;
}

void ClockTable::build(const BoundInputs& in, const std::vector<double>& home, int slots) {
    const std::vector<Customer>& customers = *in.customers;
    const CostModel& model = in.model;
    const int n = in.size();
    byTime_.clear();
    slots_ = 0;
    if (n == 0)
        return;
    // In Farkas pricing only the duals count, but the clock still decides
    // which customers a completion can reach.
    const bool road = model.paysDriver() && !in.farkas;
    double horizon = 0.0;
    for (const Customer& c : customers)
        horizon = std::max(horizon, c.dueTime);
    if (!(horizon > 0.0))
        return;
    slots_ = std::max(slots, 2);
    slotLength_ = horizon / (slots_ - 1);
    const double wage = road ? model.driverCostPerSecond : 0.0;
    const double lateness = model.epsilon;
    byTime_.assign(static_cast<std::size_t>(n) * slots_, kInfinity);
    auto at = [&](int i, int b) -> double& {
        return byTime_[static_cast<std::size_t>(i) * slots_ + b];
    };
    // The way home without its wage: that is counted to the return below.
    std::vector<double> homeFuel(n);
    for (int i = 0; i < n; ++i) {
        const double d = customers[i].distanceToDepot;
        homeFuel[i] = road ? home[i] - wage * d / model.costOptimalSpeed : home[i];
    }
    const std::vector<std::vector<Step>> steps = makeSteps(in, road);
    // Service at i never starts before its window opens, so no step and no
    // label reads i's slots before the one that holds its ready time: they
    // stay infinite, and the slots that are read depend on none of them.
    firstRead_.assign(n, 0);
    for (int i = 0; i < n; ++i)
        firstRead_[i] =
            std::min(slots_ - 1, static_cast<int>(customers[i].readyTime / slotLength_));
    // Latest slots first: a service starts no earlier than the one before it
    // ends. A step that lands in its own slot is relaxed again, as often as a
    // path has customers.
    for (int b = slots_ - 1; b >= 0; --b) {
        const double t = b * slotLength_;
        for (int round = 0; round < n; ++round) {
            bool changed = false;
            bool landed = false;  // a step read this slot: another round may lower it
            for (int i = 0; i < n; ++i) {
                const Customer& c = customers[i];
                if (t > c.dueTime + lateness || b < firstRead_[i])
                    continue;  // no service starts here this late, or none is read
                const double leave = t + static_cast<double>(c.serviceTime);
                double value =
                    homeFuel[i] +
                    (road ? wage * (leave + c.distanceToDepot / model.costOptimalSpeed) : 0.0);
                for (const Step& step : steps[i]) {
                    const double start = std::max(step.ready, leave + step.drive);
                    if (start > step.latest)
                        continue;
                    const int slot = std::min(slots_ - 1, static_cast<int>(start / slotLength_));
                    landed = landed || slot == b;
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
            if (!changed || !landed)
                break;
        }
    }
}

double ClockTable::completionFrom(int i, double start) const {
    const int slot = std::clamp(static_cast<int>(start / slotLength_), 0, slots_ - 1);
    // No path starts service before the window opens; such a start gets no
    // bound rather than a slot the table left out.
    if (slot < firstRead_[i])
        return -kInfinity;
    return byTime_[static_cast<std::size_t>(i) * slots_ + slot];
}

// --- Both ---------------------------------------------------------------------

void CompletionBounds::build(const CostModel& model, const std::vector<Customer>& customers,
                             const BitMatrix& graph, const std::vector<double>& pi,
                             int32_t capacity, bool farkas) {
    prepare(model, customers, graph, pi, capacity, farkas);
    build();
}

void CompletionBounds::prepare(const CostModel& model, const std::vector<Customer>& customers,
                               const BitMatrix& graph, const std::vector<double>& pi,
                               int32_t capacity, bool farkas, const BoundTuning& tuning,
                               const CutDuals* cutDuals) {
    in_.model = model;
    in_.customers = &customers;
    in_.graph = graph;
    in_.pi = pi;
    // Only the arc terms: the subset rows' charges are never negative, so a
    // bound without them stays a lower bound.
    in_.arcDuals.n = cutDuals != nullptr ? cutDuals->n : 0;
    if (cutDuals != nullptr)
        in_.arcDuals.values = cutDuals->values;
    else
        in_.arcDuals.values.clear();
    in_.capacity = std::max<int32_t>(capacity, 0);
    in_.farkas = farkas;
    in_.neighbours = tuning.neighbours;
    speedFuel_ = leastSpeedFuel(model);
    speedFuelAndWage_ = leastSpeedFuelAndWage(model);
    tuning_ = tuning;
    built_ = false;
    assert(static_cast<int>(graph.size()) == static_cast<int>(customers.size()) &&
           pi.size() == customers.size());
}

void CompletionBounds::build(int threads) {
    const std::vector<Customer>& customers = *in_.customers;
    const CostModel& model = in_.model;
    const int n = in_.size();
    const double wage = model.paysDriver() ? model.driverCostPerSecond : 0.0;
    // The ways home, and the wage of every service.
    std::vector<double> home(n, 0.0);
    serviceWage_.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        serviceWage_[i] = wage * static_cast<double>(customers[i].serviceTime);
        if (!in_.farkas)
            home[i] = leastHomeCost(model, customers[i].distanceToDepot);
    }
    // The tables read the same inputs and write nothing they share. A fault
    // beside (std::bad_alloc) comes back here; no thread is left running.
    std::exception_ptr besideFault;
    std::thread beside;
    if (threads > 1) {
        try {
            beside = std::thread([this, &home, &besideFault] {
                try {
                    clock_.build(in_, home, tuning_.clockSlots);
                } catch (...) {
                    besideFault = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }  // no thread to be had: one table after the other
    }
    try {
        load_.build(in_, home, serviceWage_, tuning_.work);
    } catch (...) {
        if (beside.joinable())
            beside.join();
        throw;
    }
    // Every arc fuel, speed change and wage of the road is cut down to a
    // multiple of epsilon on its own; a route has at most a few per customer.
    margin_ = model.cutsToGrid() ? model.epsilon * (5.0 * (n + 2) + 10.0) : 0.0;
    if (beside.joinable()) {
        beside.join();
        if (besideFault)
            std::rethrow_exception(besideFault);
    } else {
        clock_.build(in_, home, tuning_.clockSlots);
    }
    built_ = true;
}

double CompletionBounds::leastRouteBound(const BitMatrix& graph, double fleetDual) const {
    assert(built_);
    const std::vector<Customer>& customers = *in_.customers;
    const int n = in_.size();
    double least = std::numeric_limits<double>::infinity();
    for (int c = 0; c < n; ++c) {
        const Customer& first = customers[c];
        if (!graph[c][c] || first.demand > in_.capacity)
            continue;
        // The label of the route's first customer, as far as the bound reads it.
        Label start;
        start.path.push_back(stopAt(customers, -1, c));
        start.load = first.demand;
        start.visited.assign(wordsForCustomers(n), 0);
        setBit(start.visited.data(), c);
        start.prefix = rootPrefix(in_.model, first);
        start.dualCost = in_.pi[c] + in_.arcDuals.at(-1, c) - fleetDual;
        least = std::min(least, routeBound(start));
    }
    return least;
}

double CompletionBounds::prefixBound(const Label& label) const {
    const CostModel& model = in_.model;
    const PathPrefix& prefix = label.prefix;
    if (in_.farkas)
        return label.dualCost;
    if (!model.paysDriver())
        return speedFuel_ * prefix.distance + label.dualCost;
    // The wage runs until the route is back, so at the last customer it has
    // run for its earliest service start at least, and for the driving and
    // the services before it: the better of the two pairings with the fuel.
    const double wage = model.driverCostPerSecond;
    const double byClock = speedFuel_ * prefix.distance + wage * prefix.earliestStart;
    const double byDriving = speedFuelAndWage_ * prefix.distance + wage * prefix.service;
    return prefix.loadFuel + std::max(byClock, byDriving) + serviceWage_[label.lastCustomer()] +
           label.dualCost;
}

double CompletionBounds::routeBound(const Label& label) const {
    const int i = label.lastCustomer();
    const double prefix = prefixBound(label);
    const double completion =
        load_.completionFrom(i, load_.memoryOf(i, label.visited.data()), in_.capacity - label.load);
    double bound = prefix + completion;
    double scale = std::fabs(prefix) + std::fabs(completion);
    if (!clock_.empty()) {
        // By the clock: the path's fuel at its least, then the table from the
        // slot of its earliest service start at i, which holds the wage.
        const double later = clock_.completionFrom(i, label.prefix.earliestStart);
        const double path = in_.farkas ? label.dualCost
                                       : label.prefix.loadFuel +
                                             speedFuel_ * label.prefix.distance + label.dualCost;
        bound = std::max(bound, path + later);
        scale += std::fabs(path) + std::fabs(later);
    }
    return bound - margin_ - 1e-9 * (scale + 1.0);
}

}  // namespace fleet
