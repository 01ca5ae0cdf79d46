#include "labelling/Dominance.h"

#include <algorithm>
#include <cstddef>

#include "cost/RouteCost.h"

namespace fleet {
namespace {

// True when piece a of A and piece b of B cost the same somewhere in [lo, hi].
bool piecesCross(const Label& a, int pieceA, const Label& b, int pieceB, double lo, double hi,
                 const CostModel& model) {
    double re[4] = {0.0, 0.0, 0.0, 0.0};
    double im[4] = {0.0, 0.0, 0.0, 0.0};
    segmentCrossings(a, pieceA, b, pieceB, re, im, model);
    for (int k = 0; k < 4; ++k) {
        if (im[k] == 0.0 && re[k] >= lo - model.epsilon && re[k] <= hi + model.epsilon) {
            return true;
        }
    }
    return false;
}

// Several breakpoints on both sides: A must stay strictly cheaper than B over
// every stretch of time where both pieces exist, without crossing it.
bool sweepDominates(const Label& a, const Label& b, const CostModel& model) {
    const std::vector<double>& ta = a.curveTimes;
    const std::vector<double>& tb = b.curveTimes;
    const int lastA = static_cast<int>(ta.size()) - 1;
    const int lastB = static_cast<int>(tb.size()) - 1;
    int i = 1;
    int j = 1;
    double lo = std::max(ta[1], tb[1]);
    double hi = std::min(ta[0], tb[0]);
    if (segmentEndsTest(a, i, b, j, lo, hi, model)) return false;
    for (;;) {
        if (piecesCross(a, i, b, j, lo, hi, model)) return false;
        if (ta[i] == tb[j]) {
            if (i == lastA && j < lastB) return false;
            if (j == lastB) return true;
            ++i;
            ++j;
        } else if (tb[j] > ta[i]) {
            if (j == lastB) return true;
            ++j;
        } else {
            if (i == lastA) return false;
            ++i;
        }
        lo = std::max(tb[j], ta[i]);
        hi = std::min(ta[i - 1], tb[j - 1]);
        if (segmentEndsTest(a, i, b, j, lo, hi, model)) return false;
    }
}

}  // namespace

bool dominates(const Label& a, const Label& b, const CostModel& model,
               const WordRows& feasibleArcWords, const WordRows& pricingArcWords, bool farkas,
               bool isRoot, bool heuristic) {
    const double eps = model.epsilon;
    if (static_cast<double>(a.load) - eps > static_cast<double>(b.load)) return false;

    // A customer that A has visited and B has not is still open to B; it only
    // matters when it can be reached from where both labels stand.
    const WordRows& rows = (isRoot || heuristic) ? pricingArcWords : feasibleArcWords;
    const WordRow& reach = rows[a.path.back().id];
    const std::size_t words = std::min({a.visitedWords.size(), b.visitedWords.size(), reach.size()});
    for (std::size_t w = 0; w < words; ++w) {
        if ((a.visitedWords[w] & ~b.visitedWords[w] & reach[w]) != 0) return false;
    }

    if (farkas) {
        return a.dualCost <= b.dualCost && a.curveTimes.back() <= b.curveTimes.back();
    }

    const std::vector<double>& ta = a.curveTimes;
    const std::vector<double>& ca = a.curveCosts;
    const std::vector<double>& tb = b.curveTimes;
    const std::vector<double>& cb = b.curveCosts;
    const double w = model.driverCostPerSecond;
    if (tb.size() == 1) {
        // A arrives at its first breakpoint no later than B and waits.
        for (std::size_t i = 0; i < ta.size(); ++i) {
            if (tb[0] >= ta[i]) return cb[0] >= (tb[0] - ta[i]) * w + ca[i];
        }
        return false;
    }
    if (ta.size() == 1) {
        return ta[0] <= tb[0] && (tb[0] - ta[0]) * w + a.fuelReducedCost <= b.fuelReducedCost;
    }
    if (ta.back() > tb.back()) return false;
    if (a.fuelReducedCost > b.fuelReducedCost) return false;
    return sweepDominates(a, b, model);
}

bool checkDominance(const Label& label, std::vector<Label>& pool, SearchState& state) {
    const int customer = label.lastCustomer;
    const bool forcedStart = state.hasForcedArcs && customer >= 0 &&
                             static_cast<std::size_t>(customer) < state.forcedStartFlags.size() &&
                             state.forcedStartFlags[customer];
    if (forcedStart) return false;
    const WordRows& feasible = *state.feasibleArcWords;
    std::size_t m = 0;
    while (m < pool.size()) {
        const Label& pooled = pool[m];
        if (dominates(pooled, label, state.model, feasible, state.pricingArcWords, state.farkas,
                      state.isRoot, state.heuristic)) {
            return true;
        }
        if (dominates(label, pooled, state.model, feasible, state.pricingArcWords, state.farkas,
                      state.isRoot, state.heuristic)) {
            const int32_t id = pooled.labelId;
            if (id >= 0 && static_cast<std::size_t>(id) < state.aliveFlags.size()) {
                state.aliveFlags[id] = 0;
            }
            RouteList& routes = *state.routeList;
            const auto listed = std::find_if(routes.begin(), routes.end(),
                                             [id](const Label& r) { return r.labelId == id; });
            if (listed != routes.end()) routes.erase(listed);
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(m));
            continue;
        }
        ++m;
    }
    return false;
}

void addToPool(const Label& label, std::vector<Label>& pool, SearchState&) {
    pool.push_back(label);
}

void collectRoute(const Label& label, SearchState& state) {
    RouteList& routes = *state.routeList;
    const double eps = state.model.epsilon;
    if (!(label.reducedCost < -eps)) return;
    const bool hasRoom = static_cast<int>(routes.size()) < state.maxRoutesPerCall;
    if (!hasRoom && (routes.empty() || !(label.reducedCost < routes.back().reducedCost))) return;
    // Inserting behind its equals keeps the list in route order, as sorting would.
    const auto at = std::upper_bound(routes.begin(), routes.end(), label, routeBefore);
    routes.insert(at, label);
    if (!hasRoom) routes.pop_back();
}

}  // namespace fleet
