#pragma once

#include <array>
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
};

// The bound tables of a call: as fine, and as early, as the last call's
// searches were large, since a small search would spend more on a fine table
// than it saves; Farkas calls are few and can be long, so always the finest.
BoundTuning boundsForCall(const PricingHistory& history, bool farkas, const BoundTuning& tuning);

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

// The factor a bound probe scales the duals by, found by walking: on in the
// same direction while the bound rises, back by half the step when it falls.
// The bound is concave in the factor, and the LP's duals change little from
// one probe to the next, so the walk follows the best factor.
struct ProbeScale {
    double factor = 1.0;
    double step = 0.0;
    double lastBound = -std::numeric_limits<double>::infinity();
};
ProbeScale firstProbeScale(const RoundTuning& tuning);
void stepProbeScale(ProbeScale& scale, double bound);

// Whether a call whose heuristic rounds found columns also runs an exact
// search of limited size for the bound: once `probeEvery` such calls came in a row.
bool probeRuns(const PricingHistory& history, const RoundTuning& tuning);

}  // namespace fleet
