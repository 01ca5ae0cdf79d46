#pragma once

#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/Label.h"

namespace fleet {

// Lower bounds on what the rest of a route can still add to a label's reduced
// cost, for one search (one set of duals, one graph).
//
// A backward dynamic program over (customer, demand still to deliver) with
// elementarity relaxed: from customer i, a completion visits customers along
// arcs of the search's graph and returns to the depot. Every arc is priced at
// the least the cost model can charge for it: the speed-dependent fuel at the
// speed that minimises it, the load term at the load that is surely on board,
// the wage for driving at the upper speed and for the services (road), plus
// the customers' pi. The demand of a customer counts in units of `scale`
// (rounded down), so that a capacity of any size fits a table of bounded size.
class CompletionBounds {
  public:
    CompletionBounds() = default;

    // `graph` is the search's arc matrix (diagonal ignored); `capacity` the
    // vehicle capacity. In Farkas pricing only the duals count.
    void build(const CostModel& model, const std::vector<Customer>& customers,
               const BitMatrix& graph, const std::vector<double>& pi, int32_t capacity,
               bool farkas);

    // The least reduced cost of any route that extends `label`: what its path
    // surely costs already, plus the cheapest completion within the remaining
    // capacity, minus a margin for the rounding of the cost code.
    double routeBound(const Label& label) const;

    // What a label's path surely costs, given the fields the search keeps
    // (prefixFuelBound, earliestStart) and its dual cost.
    double prefixBound(const Label& label) const;

    // The cheapest completion from customer i with at most `remaining` demand
    // (kilograms or the instance's units) still to deliver.
    double completionFrom(int i, int32_t remaining) const;

    bool empty() const { return levels_ == 0; }

    // Least fuel a leg of this length can cost with `load` on board, at any
    // speed (road: speed part at its minimiser; sea: fuel per unit at the
    // speed where it is least).
    static double legFuelBound(const CostModel& model, double distance, double load);

  private:
    CostModel model_;
    bool farkas_ = false;
    int n_ = 0;
    int32_t capacity_ = 0;
    int32_t scale_ = 1;
    int levels_ = 0;               // capacity / scale + 1
    std::vector<double> best_;     // n x levels: least completion with at most r units
    std::vector<double> serviceWage_;  // road: wage for the service at each customer
    double margin_ = 0.0;
};

}  // namespace fleet
