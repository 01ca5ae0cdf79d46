#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "network/SearchInput.h"
#include "run/Tuning.h"

namespace fleet {

// What the searches of the last pricing call cost: the plan of the next one
// follows from it.
struct PricingHistory {
    static constexpr int kMostRounds = 30;
    int64_t lastSearchLabels = 0;  // the larger of its searches, in labels
    int64_t lastExactLabels = 0;   // the last exact search, in labels; 0 before the first
    std::array<int64_t, kMostRounds> lastRoundLabels{};  // the last search of each round
    int32_t callsWithoutExact = 0;                       // calls in a row that ran no exact search
    int64_t labelsWithoutExact = 0;                      // their heuristic rounds' labels, summed
};

// The bound tables of a call: as fine, and as early, as the last call's
// searches were large, since a small search would spend more on a fine table
// than it saves; Farkas calls are few and can be long, so always the finest.
// The finest grows with the arcs of the call's graph, since a table's work is
// its arcs times its load levels, and beyond the tuning's `workCustomers`
// with the customers too: their longer routes need finer levels.
BoundTuning boundsForCall(const PricingHistory& history, bool farkas, const BoundTuning& tuning,
                          std::size_t arcs, std::size_t customers);

// The work of the finest table on a graph of this many arcs and customers.
double finestWork(const BoundTuning& tuning, std::size_t arcs, std::size_t customers);

// The heuristic rounds a call may run: the bounded method widens the arc set
// round by round; a dive takes what the narrowest round finds, since it only
// has to be quick.
int heuristicRounds(const RoundTuning& tuning, SearchMethod method, bool diving);

// The share of its arcs each customer keeps in round r: 1 - (1 - share) / 2^r.
double roundShare(double reductionShare, int round);

// What a call has done before round r.
struct RoundsSoFar {
    bool found = false;   // a route of negative reduced cost
    bool timeUp = false;  // the deadline has passed
    int64_t previousRoundLabels = 0;
};

// Whether round r (> 0) runs: it must widen the arc set, nothing may have
// been found yet and time must be left; and a round expected (by what it and
// the round before it took last time) to take more than the tuning's share of
// the last exact search is not expected to pay.
bool roundRuns(int round, const RoundsSoFar& soFar, double reductionShare,
               const PricingHistory& history, const RoundTuning& tuning);

// Where a concave function of a factor in [least, 1] is highest, by golden-
// section search with `steps` evaluations (at least two): the best point
// evaluated and its value. A bound probe's Lagrangian bound at the duals
// times a factor is concave in the factor.
struct Peak {
    double factor = 1.0;
    double value = -std::numeric_limits<double>::infinity();
};
template <class F>
Peak highestFactor(F&& f, double least, int steps) {
    const double r = 0.6180339887498949;  // (sqrt 5 - 1) / 2
    double a = least;
    double b = 1.0;
    double c = b - r * (b - a);
    double d = a + r * (b - a);
    double fc = f(c);
    double fd = f(d);
    Peak best = fc >= fd ? Peak{c, fc} : Peak{d, fd};
    for (int k = 2; k < steps; ++k) {
        if (fc >= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - r * (b - a);
            fc = f(c);
            if (fc > best.value)
                best = {c, fc};
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + r * (b - a);
            fd = f(d);
            if (fd > best.value)
                best = {d, fd};
        }
    }
    return best;
}

// Whether a call whose heuristic rounds found columns also runs an exact
// search of limited size for the bound: once `probeEvery` such calls came in
// a row and their rounds made `probeAfter` labels, so that the probe's cost
// stays a small share of the work where columns keep coming without a bound.
bool probeRuns(const PricingHistory& history, const RoundTuning& tuning);

}  // namespace fleet
