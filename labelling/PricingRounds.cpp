/*
 * Plans the effort of one pricing call from the label counts in `PricingHistory` and the tuning.
 * One part sizes the bound tables, the other decides how many heuristic rounds may run, whether
 * the next one is worth starting and whether a probe follows. The functions keep no state.
 */
#include "labelling/PricingRounds.h"

#include <algorithm>

namespace fleet {

double finestWork(const BoundTuning& tuning, std::size_t arcs, std::size_t customers) {
    double perArc = tuning.workPerArc;
    if (tuning.workCustomers > 0 && customers > static_cast<std::size_t>(tuning.workCustomers))
        perArc *= static_cast<double>(customers) / tuning.workCustomers;
    return std::max(tuning.work, perArc * static_cast<double>(arcs));
}

// The finest work caps the result last, so it wins even over `leastWork`. With no labels in the
// history the call gets `leastWork` under that cap.
BoundTuning boundsForCall(const PricingHistory& history, bool farkas, const BoundTuning& tuning,
                          std::size_t arcs, std::size_t customers) {
    BoundTuning call = tuning;
    call.work = finestWork(tuning, arcs, customers);
    if (!farkas) {
        const double last = static_cast<double>(history.lastSearchLabels);
        call.work = std::min(std::max(tuning.workPerLabel * last, tuning.leastWork), call.work);
    }
    return call;
}

int heuristicRounds(const RoundTuning& tuning, SearchMethod method, bool diving) {
    if (method != SearchMethod::Bounded || diving)
        return 1;
    // The upper limit keeps round numbers inside `lastRoundLabels`.
    return std::clamp(tuning.heuristicRounds, 1, PricingHistory::kMostRounds);
}

// A share of 0.2 gives 0.2, 0.6 and 0.8 in rounds 0, 1 and 2.
double roundShare(double reductionShare, int round) {
    return 1.0 - (1.0 - reductionShare) / static_cast<double>(int64_t{1} << round);
}

bool roundRuns(int round, const RoundsSoFar& soFar, double reductionShare,
               const PricingHistory& history, const RoundTuning& tuning) {
    if (round == 0)
        return true;
    if (!(roundShare(reductionShare, round) > reductionShare) || soFar.found || soFar.timeUp)
        return false;
    // Without an earlier exact search there is nothing to compare with, and the round runs.
    const int64_t expected = std::max(soFar.previousRoundLabels, history.lastRoundLabels[round]);
    return !(history.lastExactLabels > 0 &&
             static_cast<double>(expected) >
                 tuning.exactShare * static_cast<double>(history.lastExactLabels));
}

bool probeRuns(const PricingHistory& history, const RoundTuning& tuning) {
    return tuning.probeEvery > 0 && history.callsWithoutExact >= tuning.probeEvery &&
           history.labelsWithoutExact >= tuning.probeAfter;
}

}  // namespace fleet
