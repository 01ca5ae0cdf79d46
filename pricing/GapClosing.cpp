/*
 * Uses the gap between the best solution and the root's LP value to shrink the remaining work,
 * first by removing arcs, then by listing routes outright. Both steps share one threshold and the
 * root's duals. Fixing works on openArcs, from which later pricing graphs are built, and its label
 * count decides whether and how far enumeration runs. A complete enumeration sets gap.enumerated,
 * after which priceRoutes generates no more columns.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "labelling/ArcFixing.h"
#include "pricing/Pricer.h"

namespace fleet {

// priceRoutes calls this only with rootBound known, past the root node, and outside Farkas pricing
// and probing. It may run at many nodes, so the remembered thresholds keep it from repeating a
// step for little gain.
SCIP_RETCODE Pricer::finishAtSmallGap(SCIP* scip) {
    const FixingTuning& fixing = search.tuning.fixing;
    const EnumerateTuning& enumerate = search.tuning.enumerate;
    if ((fixing.on == 0 && enumerate.on == 0) || search.method != SearchMethod::Bounded)
        return SCIP_OKAY;
    SCIP_SOL* best = SCIPgetBestSol(scip);
    if (best == nullptr || search.deadline.passed())
        return SCIP_OKAY;
    // The transformed objective is comparable with rootBound.lp, which came from SCIPgetLPObjval.
    const double upper = SCIPgetSolTransObj(scip, best);
    const double lp = rootBound.lp;
    const double scale = std::max(1.0, std::fabs(upper));
    // The LP's own tolerances and the rounding of route costs: keep a little more.
    const double tolerance = search.model.epsilon + 1e-6 * scale;
    if (upper - lp <= tolerance)
        return SCIP_OKAY;
    // With upper 200 and lp 196 this is 0.02; the scale of at least 1 keeps the division sound
    // when upper is near zero.
    const double relativeGap = (upper - lp) / scale;
    const double threshold =
        gapThreshold(upper, lp, rootBound.vehicles, rootBound.least, tolerance);
    if (fixing.on != 0 && relativeGap <= fixing.gap &&
        threshold <= fixing.again * lastFixingThreshold) {
        // Stored before the search, so a run that gives up counts as well. With again at 0.8 and a
        // last threshold of 10, the next run needs 8 or less.
        lastFixingThreshold = threshold;
        const double start = search.deadline.elapsedSeconds();
        // The larger value wins: 100000 labels against a 0.5 share of 400000 gives 200000.
        const auto limit = std::max(
            static_cast<int64_t>(fixing.labels),
            static_cast<int64_t>(fixing.labelShare * static_cast<double>(history.lastExactLabels)));
        const GapOutcome outcome =
            fixArcs(labelSearch, search, rootBound.duals, threshold, limit, openArcs);
        ++gap.fixingRuns;
        gap.removedArcs += outcome.removedArcs;
        // Kept between calls, since the enumeration test below may rely on a fixing run from an
        // earlier call.
        lastFixingComplete = outcome.complete;
        lastFixingLabels = outcome.labels;
        SCIPinfoMessage(scip, nullptr,
                        "arc fixing: gap %.6g, threshold %.6g, %lld labels in %.2f s (the last "
                        "exact search %lld), %s, %d arcs removed (%d in all)\n",
                        upper - lp, threshold, static_cast<long long>(outcome.labels),
                        search.deadline.elapsedSeconds() - start,
                        static_cast<long long>(history.lastExactLabels),
                        outcome.complete ? "complete" : "given up", outcome.removedArcs,
                        gap.removedArcs);
    }
    // Without dominance across customer sets the enumeration makes more labels
    // than the fixing search: where that gave up, so would it.
    if (enumerate.on == 0 || relativeGap > enumerate.gap ||
        (fixing.on != 0 && !lastFixingComplete) ||
        threshold > fixing.again * lastEnumerationThreshold || search.deadline.passed())
        return SCIP_OKAY;
    lastEnumerationThreshold = threshold;
    int64_t enumerationLimit = enumerate.labels;
    if (fixing.on != 0) {
        const auto share =
            static_cast<int64_t>(enumerate.labelShare * static_cast<double>(lastFixingLabels));
        // The share is raised to leastLabels, then capped by labels: a share of 20000 with
        // leastLabels 50000 and labels 1000000 gives 50000.
        enumerationLimit = std::min(enumerationLimit,
                                    std::max(share, static_cast<int64_t>(enumerate.leastLabels)));
    }
    RouteList routes;
    const double start = search.deadline.elapsedSeconds();
    const GapOutcome outcome =
        enumerateRoutes(labelSearch, search, rootBound.duals, threshold, enumerationLimit,
                        enumerate.routes, openArcs, routes);
    int64_t added = 0;
    // A partial list must not end pricing, as a route missing from it would never become a column.
    // The flag is set after the columns are in, because SCIP_CALL returns early on failure.
    if (outcome.complete) {
        SCIP_CALL(addEnumeratedColumns(scip, routes, added));
        gap.enumerated = true;
        gap.enumeratedRoutes = outcome.routes;
    }
    SCIPinfoMessage(scip, nullptr,
                    "route enumeration: gap %.6g, threshold %.6g, %lld labels in %.2f s, %s, "
                    "%lld routes, %lld new columns\n",
                    upper - lp, threshold, static_cast<long long>(outcome.labels),
                    search.deadline.elapsedSeconds() - start,
                    outcome.complete ? "complete" : "given up",
                    static_cast<long long>(outcome.routes), static_cast<long long>(added));
    return SCIP_OKAY;
}

// Routes are compared by visiting order, so 3, 5 and 5, 3 are different columns.
SCIP_RETCODE Pricer::addEnumeratedColumns(SCIP* scip, const RouteList& routes, int64_t& added) {
    std::set<std::vector<int>> present;
    for (const PricedColumn& column : columns)
        present.insert(column.customerIds);
    for (const Route& route : routes) {
        // The insertion also catches repeats within routes itself; addRouteColumn does not turn
        // duplicates away.
        if (present.insert(customerIdsOf(route)).second) {
            SCIP_CALL(addColumn(scip, route));
            ++added;
        }
    }
    return SCIP_OKAY;
}

}  // namespace fleet
