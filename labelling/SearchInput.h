#pragma once

#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/Clock.h"
#include "labelling/Label.h"

namespace fleet {

// A branching decision on the arc from customer `start` to customer `end`: the
// arc must be used (`forced`) or must not be.
struct ArcDecision {
    int32_t start = -1;
    int32_t end = -1;
    bool forced = false;
};

using ArcDecisions = std::vector<ArcDecision>;

// How the labelling search prunes. `Prescribed` is the search as first built:
// dominance on load, open customers and cost curves alone. `Bounded` also drops
// every label whose completion bound shows that no route through it can have a
// negative reduced cost (or enter a full route list), and on the road lets a
// label dominate another only when the load that later customers add cannot
// reverse their order. Both return a best route in exact mode; `Prescribed`
// can miss it on the road when that load reverses a dominance.
enum class SearchMethod { Prescribed, Bounded };

// What the labelling search reads, the same for every search of a solve.
struct SearchInput {
    CostModel model;
    int numCustomers = 0;
    std::vector<Customer> customers;  // position = id, numCustomers records
    BitMatrix feasibleArcs;           // n x n, diagonal set
    BitMatrix lowerSpeedArcs;         // n x n, diagonal = the arc from the depot
    int vehicleCapacity = 0;
    int maxRoutesPerCall = 1;
    double reductionShare = 0.6;
    Deadline deadline;
    SearchMethod method = SearchMethod::Bounded;
    // Labels handed out between two readings of the clock (and of a stop
    // request). A label can cost tens of microseconds on a large instance, so
    // a run sets this far lower than the default; reading the clock costs
    // less than a label.
    int clockCadence = 100000;

    // feasibleArcs as word rows; filled by packArcWords.
    int wordsPerRow = 0;
    WordRows feasibleArcWords;
};

// Fills `wordsPerRow` and `feasibleArcWords` from `numCustomers` and `feasibleArcs`.
void packArcWords(SearchInput& input);

}  // namespace fleet
