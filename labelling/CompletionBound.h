#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/CutDuals.h"
#include "labelling/Extension.h"
#include "labelling/Label.h"
#include "run/Tuning.h"

namespace fleet {

// What both bound tables are built from: one set of duals on one arc set.
struct BoundInputs {
    CostModel model;
    const std::vector<Customer>* customers = nullptr;
    BitMatrix graph;  // diagonal ignored
    std::vector<double> pi;
    CutDuals arcDuals;  // the cuts' arc terms only; empty when none
    int32_t capacity = 0;
    bool farkas = false;  // only the duals count
    int neighbours = 8;   // of the load table, at most LoadTable::kNeighbours

    int size() const { return static_cast<int>(pi.size()); }
};

// The first table: a backward dynamic program over (customer, demand still to
// deliver, memory) with elementarity relaxed to neighbourhoods. Each customer
// has a small set of nearest customers (itself included), and a completion may
// not go to a customer it remembers; after a visit it remembers what it
// remembered among the new customer's neighbours, and the new customer. A
// label remembers its visited customers among the neighbours of its last
// customer, so every elementary completion of it is one of the completions
// bounded. Every arc is priced at the least the cost model can charge for it:
// the speed-dependent fuel at the speed that minimises it, the load term at
// the load surely on board, the wage for driving and for the services (road),
// plus the customers' pi and the arcs' duals. Demand counts in units of a
// scale (rounded down), so that the table stays small whatever the capacity.
class LoadTable {
  public:
    static constexpr int kNeighbours = 8;  // neighbourhood size, the customer itself included
    static constexpr int kMemories = 1 << kNeighbours;
    // A path at a customer has visited it, so the memories kept are those
    // with bit 0 set: half of them.
    static constexpr int kKept = kMemories / 2;
    // A row of the table holds the kept memories and, past them, one entry
    // that is always infinite: a memory an arc may not carry points there,
    // so that relaxing an arc needs no test per memory.
    static constexpr int kRow = kKept + 1;
    using Memory = uint8_t;  // bit k: the k-th neighbour is remembered

    // `home`: the least cost of the way back from each customer; `serviceWage`
    // the wage of each service; `work` about how many arc steps the table may
    // take (a finer table bounds better and costs more).
    void build(const BoundInputs& in, const std::vector<double>& home,
               const std::vector<double>& serviceWage, double work);

    bool empty() const { return levels_ == 0; }
    // The cheapest completion from customer i remembering `memory`, with at
    // most `remaining` demand to deliver; minus infinity (no bound) for a
    // memory that does not hold i itself.
    double completionFrom(int i, Memory memory, int32_t remaining) const;
    // What a path with these visited customers remembers at customer i.
    Memory memoryOf(int i, const uint64_t* visited) const;

  private:
    struct Arc;
    void findNeighbours(const std::vector<Customer>& customers, int count);
    int32_t chooseScale(const BoundInputs& in, std::size_t arcCount, double work) const;
    std::vector<std::vector<Arc>> makeArcs(const BoundInputs& in,
                                           const std::vector<double>& serviceWage,
                                           bool& zeroUnits) const;
    void relax(const std::vector<std::vector<Arc>>& arcs, const std::vector<double>& home,
               int rounds);

    // Where the kept memories of customer i at level r start.
    std::size_t index(int r, int i) const { return (static_cast<std::size_t>(r) * n_ + i) * kRow; }

    int n_ = 0;
    int32_t scale_ = 1;
    int levels_ = 0;                                            // capacity / scale + 1
    std::vector<std::array<int32_t, kNeighbours>> neighbours_;  // -1 past the last
    std::vector<double> best_;  // [r][i][memory / 2]: least completion with at most r units
};

// The second table: a program over (customer, earliest service start) that
// ignores capacity and memory but follows the clock. The vehicle drives at the
// upper speed, waits for windows to open and must start each service by its
// due time; the wage counts every second to the return. Where windows are
// tight it bounds far better than the first.
class ClockTable {
  public:
    void build(const BoundInputs& in, const std::vector<double>& home, int slots);

    bool empty() const { return slots_ == 0; }
    // The least completion from i when service there starts at `start` or
    // later, with the whole wage of the route counted from time 0.
    double completionFrom(int i, double start) const;

  private:
    struct Step;
    std::vector<std::vector<Step>> makeSteps(const BoundInputs& in, bool road) const;

    double slotLength_ = 0.0;
    int slots_ = 0;
    std::vector<double> byTime_;  // [i * slots + b]: service at i starts in slot b or later
    std::vector<int> firstRead_;  // [i]: the slot of i's ready time, the first one filled
};

// Lower bounds on what the rest of a route can still add to a label's reduced
// cost, for one set of duals and one arc set: the better of the two tables.
class CompletionBounds {
  public:
    CompletionBounds() = default;

    // `graph` is the search's arc matrix, or one that holds it. In Farkas
    // pricing only the duals count. `customers` must outlive the bounds.
    void build(const CostModel& model, const std::vector<Customer>& customers,
               const BitMatrix& graph, const std::vector<double>& pi, int32_t capacity,
               bool farkas);

    // The same in two steps: `prepare` keeps what the tables need (it copies
    // the graph and the duals), `build` makes them, so that a search that
    // stays small never pays for a table. The tuning's work sizes the first
    // table, its slots the second; a search builds the prepared tables once
    // it has made `buildAfter` labels.
    void prepare(const CostModel& model, const std::vector<Customer>& customers,
                 const BitMatrix& graph, const std::vector<double>& pi, int32_t capacity,
                 bool farkas, const BoundTuning& tuning = {}, const CutDuals* cutDuals = nullptr);
    int32_t buildAfter() const { return tuning_.buildAfter; }
    // With two threads or more the clock table is built on a thread of its
    // own beside the load table; the tables are the same.
    void build(int threads = 1);
    bool built() const { return built_; }
    bool empty() const { return load_.empty(); }

    // The least reduced cost of any elementary route that extends `label`:
    // what its path surely costs already, plus the cheapest completion within
    // the remaining capacity, minus a margin for the rounding of the cost code.
    double routeBound(const Label& label) const;

    // What a label's path surely costs, given its prefix and its dual cost.
    double prefixBound(const Label& label) const;

    // The least reduced cost of any elementary route that starts with a
    // customer whose diagonal bit `graph` sets, the fleet dual included: a
    // lower bound on every route the exact search could find. Needs built
    // tables.
    double leastRouteBound(const BitMatrix& graph, double fleetDual) const;

  private:
    BoundInputs in_;
    bool built_ = false;
    BoundTuning tuning_;
    std::vector<double> serviceWage_;  // road: wage for the service at each customer
    double speedFuel_ = 0.0;           // leastSpeedFuel of the model, per unit of distance
    double speedFuelAndWage_ = 0.0;    // leastSpeedFuelAndWage
    double margin_ = 0.0;
    LoadTable load_;
    ClockTable clock_;
};

}  // namespace fleet
