#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "instance/InstanceData.h"
#include "network/ArcMatrices.h"
#include "network/ArcSets.h"
#include "run/Clock.h"
#include "run/Tuning.h"

namespace fleet {

// A branching decision on the arc from customer `start` to customer `end`: the
// arc must be used (`forced`) or must not be.
struct ArcDecision {
    int32_t start = -1;
    int32_t end = -1;
    bool forced = false;
};

using ArcDecisions = std::vector<ArcDecision>;

// How the labelling search works. `Basic` is the search as first built: labels
// first in, first out, dominance on load, the customers open directly from the
// last one, and cost curves. It can miss the best route: on the road when the
// load that later customers add reverses a dominance, and wherever a customer
// one label has visited can be reached from the last customer only over
// others. `Bounded` returns a best route in exact mode: it counts a customer
// as open when it can be reached at all, lets a road label dominate another
// only when the later load cannot reverse their order, drops every label whose
// completion bound shows that no route through it can have a negative reduced
// cost (or enter a full route list), takes the label of least bound first, and
// its heuristic phase stops once its list is full.
enum class SearchMethod { Basic, Bounded };

// What the labelling search reads, the same for every search of a solve.
struct SearchInput {
    CostModel model;
    int numCustomers = 0;
    std::vector<Customer> customers;  // position = id, numCustomers records; windows
                                      // cut to the depot's closing time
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
    // Threads a pricing call may search on; 1 keeps every search on the
    // calling thread.
    int threads = 1;
    // The run's tuning: the search, the bounds, the rounds and the heuristics
    // read theirs from here.
    Tuning tuning;
    // Called at every reading of the clock, when set: lets a caller show that
    // a long search is moving.
    std::function<void()> onClockReading;

    // feasibleArcs as word rows; filled by packArcWords.
    int wordsPerRow = 0;
    WordRows feasibleArcWords;
    // ng-routes: the customers each customer remembers (itself and its
    // nearest), filled by buildNgMemory; empty for elementary routes. A label
    // keeps of its visited customers only those every later customer
    // remembers, and may come back to any other.
    WordRows ngMemory;
};

// The customers other than i, nearest first by the distance there and back
// (ties in id order), i itself in front: the order both the ng-memory and the
// load table's neighbourhoods take their first entries from, so that the
// smaller is held in the larger.
std::vector<int> nearestFirst(const std::vector<Customer>& customers, int n, int i);

// The ng-memory of the first `size` entries of each customer's nearestFirst
// (all of them beyond n); none, the elementary search, for size 0. The load
// table's neighbourhood (tuning.bounds.neighbours) is cut to the memory: a
// label's memory must hold the table's for its bound to hold every
// ng-completion.
void buildNgMemory(SearchInput& input, int size);

// Fills `wordsPerRow` and `feasibleArcWords` from `numCustomers` and `feasibleArcs`.
void packArcWords(SearchInput& input);

// What the search reads for the first n customers of an instance, with the
// run's arc matrices; maxRoutesPerCall n / 2 (at least 1), the other settings
// at their defaults.
SearchInput makeSearchInput(const InstanceData& data, int n, const CostModel& model,
                            const ArcMatrices& arcs);

}  // namespace fleet
