#include "labelling/PricingRounds.h"

#include <algorithm>
#include <cmath>

namespace fleet {

double finestWork(const BoundTuning& tuning, std::size_t arcs) {
    const double count = static_cast<double>(arcs);
    const double growth = std::pow(std::max(1.0, count / tuning.workArcs), tuning.workGrowth);
    return std::max(tuning.work * growth, tuning.workPerArc * count);
}

BoundTuning boundsForCall(const PricingHistory& history, bool farkas, const BoundTuning& tuning,
                          std::size_t arcs) {
    BoundTuning call = tuning;
    call.work = finestWork(tuning, arcs);
    if (!farkas) {
        const double last = static_cast<double>(history.lastSearchLabels);
        call.work = std::min(std::max(tuning.workPerLabel * last, tuning.leastWork), call.work);
    }
    return call;
}

int heuristicRounds(const RoundTuning& tuning, SearchMethod method, bool diving) {
    if (method != SearchMethod::Bounded || diving)
        return 1;
    return std::clamp(tuning.heuristicRounds, 1, PricingHistory::kMostRounds);
}

double roundShare(double reductionShare, int round) {
    return 1.0 - (1.0 - reductionShare) / static_cast<double>(int64_t{1} << round);
}

bool roundRuns(int round, const RoundsSoFar& soFar, double reductionShare,
               const PricingHistory& history, const RoundTuning& tuning) {
    if (round == 0)
        return true;
    if (!(roundShare(reductionShare, round) > reductionShare) || soFar.found || soFar.timeUp)
        return false;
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
