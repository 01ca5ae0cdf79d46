#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/CutDuals.h"
#include "labelling/Label.h"

namespace fleet {

// Lower bounds on what the rest of a route can still add to a label's reduced
// cost, for one set of duals and one arc set.
//
// A backward dynamic program over (customer, demand still to deliver, memory)
// with elementarity relaxed to neighbourhoods: each customer has a small set
// of nearest customers (itself included), and a completion may not go to a
// customer it remembers; after a visit it remembers what it remembered among
// the new customer's neighbours, and the new customer. A label remembers its
// visited customers among the neighbours of its last customer, so every
// elementary completion of it is one of the completions bounded. Every arc is
// priced at the least the cost model can charge for it: the speed-dependent
// fuel at the speed that minimises it, the load term at the load surely on
// board, the wage for driving at the upper speed and for the services (road),
// plus the customers' pi and the arcs' duals. Demand counts in units of `scale` (rounded down), so
// that the table stays small whatever the capacity.
//
// A second program over (customer, earliest service start) ignores capacity
// and memory but follows the clock: the vehicle drives at the upper speed,
// waits for windows to open and must start each service by its due time; the
// wage counts every second to the return. Where windows are tight it bounds
// far better than the first; a label takes the better of the two.
class CompletionBounds {
  public:
    static constexpr int kNeighbours = 8;  // neighbourhood size, the customer itself included
    using Memory = uint8_t;                // bit k: the k-th neighbour is remembered

    CompletionBounds() = default;

    // `graph` is the search's arc matrix, or one that holds it (diagonal
    // ignored); `capacity` the vehicle capacity. In Farkas pricing only the
    // duals count. `customers` must outlive the bounds.
    void build(const CostModel& model, const std::vector<Customer>& customers,
               const BitMatrix& graph, const std::vector<double>& pi, int32_t capacity,
               bool farkas);

    // The same in two steps: `prepare` keeps what the table needs (it copies
    // the graph and the duals), `build` makes it. A search that stays small
    // never pays for a table.
    // `work` is about how many arc steps the first table may take: a finer
    // table bounds better and costs more, which pays only for large searches.
    // A search builds the prepared table once it has made `buildAfter` labels.
    void prepare(const CostModel& model, const std::vector<Customer>& customers,
                 const BitMatrix& graph, const std::vector<double>& pi, int32_t capacity,
                 bool farkas, double work = kDefaultWork, int32_t buildAfter = kDefaultBuildAfter,
                 const CutDuals* cutDuals = nullptr);
    static constexpr double kDefaultWork = 1.2e7;
    static constexpr int32_t kDefaultBuildAfter = 2000;  // a table costs about as many labels
    int32_t buildAfter() const { return buildAfter_; }
    void build();
    bool built() const { return built_; }

    // The least reduced cost of any elementary route that extends `label`:
    // what its path surely costs already, plus the cheapest completion within
    // the remaining capacity, minus a margin for the rounding of the cost code.
    double routeBound(const Label& label) const;

    // What a label's path surely costs, given the fields the search keeps
    // (prefixDistance, prefixLoadFuel, prefixService, earliestStart) and its
    // dual cost.
    double prefixBound(const Label& label) const;

    // The cheapest completion from customer i remembering `memory`, with at
    // most `remaining` demand (kilograms or the instance's units) to deliver.
    double completionFrom(int i, Memory memory, int32_t remaining) const;

    // The least reduced cost of any elementary route that starts with a
    // customer whose diagonal bit `graph` sets, the fleet dual included: a
    // lower bound on every route the exact search could find. Needs a built
    // table.
    double leastRouteBound(const BitMatrix& graph, double fleetDual) const;

    // What a path with these visited customers remembers at customer i.
    Memory memoryOf(int i, const std::vector<uint64_t>& visitedWords) const;

    bool empty() const { return levels_ == 0; }

    // Road: the fuel of a leg that speed does not change (curb and load terms).
    static double loadFuel(double distance, double load);
    // Per unit of distance at any speed: road, the least speed-dependent fuel;
    // sea, the least fuel.
    static double leastSpeedFuel(const CostModel& model);
    // Road, per metre: the least speed-dependent fuel plus the driver's time
    // for driving it, at any speed.
    static double leastSpeedFuelAndWage(const CostModel& model);

  private:
    void buildTimeTable(const std::vector<double>& home);

    std::size_t index(int r, int i, int memory) const {
        return (static_cast<std::size_t>(r) * n_ + i) * 256 + memory;
    }

    CostModel model_;
    const std::vector<Customer>* customers_ = nullptr;
    BitMatrix graph_;
    std::vector<double> pi_;
    CutDuals cutDuals_;  // the arc terms only, added to every arc's cost; empty when none
    bool built_ = false;
    bool farkas_ = false;
    double work_ = kDefaultWork;
    int32_t buildAfter_ = kDefaultBuildAfter;
    int n_ = 0;
    int32_t capacity_ = 0;
    int32_t scale_ = 1;
    int levels_ = 0;                                            // capacity / scale + 1
    std::vector<std::array<int32_t, kNeighbours>> neighbours_;  // -1 past the last
    std::vector<double> best_;         // [r][i][memory]: least completion with at most r units
    std::vector<double> serviceWage_;  // road: wage for the service at each customer
    double margin_ = 0.0;
    // The second table: by when service at a customer can start, capacity
    // ignored. byTime_[i * slots + b]: the least completion from i when service
    // there starts at slot b (b x slotLength_ seconds) or later, with the whole
    // wage of the route counted from time 0. Empty when times give no order.
    double slotLength_ = 0.0;
    int slots_ = 0;
    std::vector<double> byTime_;
};

}  // namespace fleet
