#include "labelling/PricingRounds.h"

#include <algorithm>
#include <cmath>

namespace fleet {

BoundTuning boundsForCall(const PricingHistory& history, bool farkas, const BoundTuning& tuning) {
    BoundTuning call = tuning;
    if (!farkas) {
        const double last = static_cast<double>(history.lastSearchLabels);
        call.work = std::min(std::max(tuning.workPerLabel * last, tuning.leastWork), tuning.work);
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

ProbeScale firstProbeScale(const RoundTuning& tuning) {
    ProbeScale scale;
    scale.factor = std::clamp(tuning.probeScale, 0.01, 1.0);
    scale.step = -std::fabs(tuning.probeStep);
    return scale;
}

void stepProbeScale(ProbeScale& scale, double bound) {
    constexpr double kLeastStep = 0.01;
    if (scale.step == 0.0)
        return;
    if (!(bound >= scale.lastBound))
        scale.step = -scale.step / 2.0;
    // Never so short that it stops following the duals.
    if (std::fabs(scale.step) < kLeastStep)
        scale.step = scale.step < 0.0 ? -kLeastStep : kLeastStep;
    scale.lastBound = bound;
    scale.factor = std::clamp(scale.factor + scale.step, kLeastStep, 1.0);
}

bool probeRuns(const PricingHistory& history, const RoundTuning& tuning) {
    return tuning.probeEvery > 0 && history.callsWithoutExact >= tuning.probeEvery;
}

}  // namespace fleet
