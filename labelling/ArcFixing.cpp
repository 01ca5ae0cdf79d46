#include "labelling/ArcFixing.h"

#include <algorithm>

#include "labelling/CompletionBound.h"
#include "labelling/SameSetPool.h"

namespace fleet {
namespace {

// One search of every label below the threshold on `open`, with bounds of
// its own (the pricer's are built on a graph that closes customers whose
// dual cannot pay for them, and such a customer is still on some route of
// every solution).
GapOutcome runGapSearch(LabelSearch& search, const SearchInput& input, const PricingDuals& duals,
                        const BitMatrix& open, GapSearch& gap) {
    GapOutcome outcome;
    if (input.method != SearchMethod::Bounded || duals.farkas)
        return outcome;
    // Both steps reason about elementary routes: an ng-label's visited set is
    // only what it remembers, so the same customers would not mean the same set.
    if (!input.ngMemory.empty()) {
        SearchInput elementary = input;
        elementary.ngMemory.clear();
        LabelSearch own(elementary);
        return runGapSearch(own, elementary, duals, open, gap);
    }
    CompletionBounds bounds;
    bounds.prepare(input.model, input.customers, open, duals.pi, input.vehicleCapacity, false,
                   input.tuning.bounds, &duals.cuts);
    bounds.build();
    const ArcDecisions none;
    SearchCall call{&open, &none, &duals, true, false, &bounds};
    call.gap = &gap;
    RouteList columns;
    SearchStatistics statistics;
    const bool finished = search.run(call, columns, &statistics);
    outcome.complete = finished && !gap.limitHit;
    outcome.labels = statistics.labelsCreated;
    return outcome;
}

}  // namespace

double gapThreshold(double incumbent, double lpValue, double vehicles, double leastReducedCost,
                    double tolerance) {
    const double others = std::max(vehicles - 1.0, 0.0) * std::min(0.0, leastReducedCost);
    return incumbent - lpValue - others + tolerance;
}

GapOutcome fixArcs(LabelSearch& search, const SearchInput& input, const PricingDuals& duals,
                   double threshold, int64_t labelLimit, BitMatrix& open) {
    const int n = input.numCustomers;
    BitMatrix kept(n, std::vector<bool>(n, false));
    GapSearch gap;
    gap.threshold = threshold;
    gap.keptArcs = &kept;
    gap.labelLimit = labelLimit;
    GapOutcome outcome = runGapSearch(search, input, duals, open, gap);
    if (!outcome.complete)
        return outcome;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (open[i][j] && !kept[i][j]) {
                open[i][j] = false;
                ++outcome.removedArcs;
            }
        }
    }
    return outcome;
}

GapOutcome enumerateRoutes(LabelSearch& search, const SearchInput& input, const PricingDuals& duals,
                           double threshold, int64_t labelLimit, int64_t routeLimit,
                           const BitMatrix& open, RouteList& routes) {
    GapSearch gap;
    gap.threshold = threshold;
    gap.dominance = false;
    gap.routes = &routes;
    gap.labelLimit = labelLimit;
    gap.routeLimit = routeLimit;
    SameSetPool sameSet;
    gap.sameSet = &sameSet;
    routes.clear();
    GapOutcome outcome = runGapSearch(search, input, duals, open, gap);
    outcome.routes = static_cast<int64_t>(routes.size());
    return outcome;
}

}  // namespace fleet
