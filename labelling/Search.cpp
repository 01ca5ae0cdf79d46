#include "labelling/Search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "labelling/CostCurve.h"
#include "labelling/Dominance.h"
#include "labelling/Extension.h"
#include "labelling/SearchState.h"

namespace fleet {
namespace {

bool validId(int32_t id, int n) { return id >= 0 && id < n; }

// Steps shared by both arc reductions: the dual filter, then the forcing and
// forbidding decisions of the node. A customer whose pi entry reaches the
// threshold keeps no arc.
BitMatrix reduceArcs(const BitMatrix& feasibleArcs, const std::vector<double>& pi, double fleetDual,
                     int n, const ArcDecisions& arcDecisions, double threshold) {
    if (n <= 0)
        return {};
    assert(static_cast<int>(feasibleArcs.size()) == n && static_cast<int>(pi.size()) == n);
    BitMatrix g(n, std::vector<bool>(n, false));
    for (int j = 0; j < n; ++j) {
        const bool closedJ = pi[j] >= threshold;
        for (int k = 0; k < n; ++k) {
            if (closedJ || pi[k] >= threshold) {
                if (k == j && fleetDual > 0.0)
                    g[j][j] = feasibleArcs[j][j];
            } else {
                g[j][k] = feasibleArcs[j][k];
            }
        }
    }
    // Arcs into the start and out of the end of a forced arc come back.
    for (const ArcDecision& arc : arcDecisions) {
        assert(validId(arc.start, n) && validId(arc.end, n));
        if (!arc.forced)
            continue;
        g[arc.start][arc.end] = true;
        for (int l = 0; l < n; ++l) {
            g[l][arc.start] = feasibleArcs[l][arc.start];
            g[arc.end][l] = feasibleArcs[arc.end][l];
        }
    }
    // A forced arc is the only way out of its start and into its end.
    for (const ArcDecision& arc : arcDecisions) {
        const int s = arc.start;
        const int e = arc.end;
        if (arc.forced) {
            for (int l = 0; l < n; ++l) {
                if (l == s || l == e)
                    continue;
                g[s][l] = false;
                g[l][e] = false;
            }
            g[e][s] = false;
        } else {
            g[s][e] = false;
        }
    }
    for (const ArcDecision& arc : arcDecisions) {
        if (!arc.forced)
            g[arc.start][arc.end] = false;
    }
    return g;
}

struct ScoredArc {
    double score;
    int to;
};

// Score ascending; a score that is not a number sorts last, so that the
// order stays a strict weak ordering whatever the data.
bool scoreBefore(const ScoredArc& x, const ScoredArc& y) {
    const bool xNan = std::isnan(x.score);
    const bool yNan = std::isnan(y.score);
    if (xNan != yNan)
        return yNan;
    if (!xNan && x.score != y.score)
        return x.score < y.score;
    return x.to < y.to;
}

void appendWord(WordRow& row, int id) { row[id / 64] |= uint64_t{1} << (id % 64); }

// Makes `child` what constructing a label for `customer` and copying load,
// anchor, path and customer sets from `parent` gives, reusing its buffers.
void resetChild(Label& child, int32_t labelId, int32_t customer, const Label& parent) {
    child.labelId = labelId;
    child.lastCustomer = customer;
    child.path = parent.path;
    child.visited = parent.visited;
    child.visited[customer] = true;
    child.visitedWords = parent.visitedWords;
    child.fuelReducedCost = 0.0;
    child.curve.clear();
    child.anchorIndex = parent.anchorIndex;
    child.load = parent.load;
    child.dualCost = 0.0;
    child.routeCost = 0.0;
    child.reducedCost = 0.0;
}

}  // namespace

BitMatrix buildPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                            double fleetDual, int n, const ArcDecisions& arcDecisions,
                            double epsilon, Fleet fleet) {
    const double threshold = fleet == Fleet::Road ? -epsilon : 0.0;
    return reduceArcs(feasibleArcs, pi, fleetDual, n, arcDecisions, threshold);
}

BitMatrix buildHeuristicPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                                     double fleetDual, int n, const ArcDecisions& arcDecisions,
                                     double epsilon, double reductionShare,
                                     const std::vector<Customer>& customers) {
    BitMatrix g = reduceArcs(feasibleArcs, pi, fleetDual, n, arcDecisions, -epsilon);
    assert(static_cast<int>(customers.size()) == n);
    std::vector<ScoredArc> candidates;
    std::vector<double> ratios;
    for (int j = 0; j < n; ++j) {
        const Customer& from = customers[j];
        candidates.clear();
        ratios.clear();
        double best = 32767.0;
        for (int l = 0; l < n; ++l) {
            if (l == j || !g[j][l])
                continue;
            const double ratio =
                static_cast<double>(from.distances[l]) / (customers[l].dueTime - from.readyTime);
            best = std::min(best, ratio);
            candidates.push_back({0.0, l});
            ratios.push_back(ratio);
        }
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            candidates[c].score = (best / ratios[c]) * pi[candidates[c].to];
        }
        std::sort(candidates.begin(), candidates.end(), scoreBefore);
        const auto cut = static_cast<std::size_t>(
            std::trunc((1.0 - reductionShare) * static_cast<double>(candidates.size())));
        for (std::size_t c = candidates.size() - std::min(cut, candidates.size());
             c < candidates.size(); ++c) {
            g[j][candidates[c].to] = false;
        }
    }
    return g;
}

bool generateRoutes(const SearchInput& input, const std::vector<double>& pi, double fleetDual,
                    LabelPools& labelsAtCustomer, BitMatrix& graph,
                    const ArcDecisions& arcDecisions, bool farkas, RouteList& routeList,
                    bool isRoot, bool heuristic, SearchStatistics* statisticsOut) {
    SearchStatistics statistics;
    const int n = input.numCustomers;
    const int words = input.wordsPerRow;
    const CostModel& model = input.model;
    const double capacity = static_cast<double>(input.vehicleCapacity);
    if (n <= 0) {
        if (statisticsOut != nullptr)
            *statisticsOut = statistics;
        return true;
    }
    assert(static_cast<int>(graph.size()) == n && static_cast<int>(pi.size()) == n);
    assert(static_cast<int>(input.customers.size()) == n);
    if (static_cast<int>(labelsAtCustomer.size()) < n)
        labelsAtCustomer.resize(n);

    SearchState state;
    state.model = model;
    state.feasibleArcWords = &input.feasibleArcWords;
    state.farkas = farkas;
    state.isRoot = isRoot;
    state.heuristic = heuristic;
    state.routeList = &routeList;
    state.maxRoutesPerCall = input.maxRoutesPerCall;

    state.wordsPerLabel = words;
    state.poolKeys.assign(n, PoolKeys{});
    state.pricingArcWords.assign(n, WordRow(words, 0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (graph[i][j])
                appendWord(state.pricingArcWords[i], j);
        }
    }
    int32_t nextLabelId = 1;
    state.aliveFlags.assign(1, 0);
    LabelQueue labelQueue;
    state.hasForcedArcs = false;
    state.forcedStartFlags.assign(n, false);

    for (const ArcDecision& arc : arcDecisions) {
        if (!arc.forced)
            continue;
        assert(validId(arc.start, n) && validId(arc.end, n));
        // No route may start with the end, which must follow the start.
        graph[arc.end][arc.end] = false;
        state.forcedStartFlags[arc.start] = true;
        state.hasForcedArcs = true;
    }

    std::vector<std::vector<int32_t>> runSuccessors(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (graph[i][j])
                runSuccessors[i].push_back(j);
        }
    }
    std::vector<const Customer*> customerById(n, nullptr);
    for (const Customer& c : input.customers) {
        if (validId(c.id, n))
            customerById[c.id] = &c;
    }

    auto markAlive = [&state](int32_t id) {
        if (static_cast<std::size_t>(id) >= state.aliveFlags.size()) {
            state.aliveFlags.resize(static_cast<std::size_t>(id) + 1, 0);
        }
        state.aliveFlags[id] = 1;
    };
    auto pooledAndListed = [&state](int customer) {
        return !(state.hasForcedArcs && state.forcedStartFlags[customer]);
    };

    for (const Customer& c : input.customers) {
        if (!validId(c.id, n) || !graph[c.id][c.id])
            continue;
        std::vector<bool> visited(n, false);
        visited[c.id] = true;
        Label label(nextLabelId, c.id, std::move(visited));
        ++nextLabelId;
        label.visitedWords.assign(words, 0);
        appendWord(label.visitedWords, c.id);
        extendLabel(label, c, pi, fleetDual, model, input.lowerSpeedArcs, graph, farkas, capacity);
        if (label.path.empty())
            continue;
        buildCostCurve(label, model, farkas);
        ++statistics.labelsQueued;
        labelQueue.push_back(label);
        markAlive(label.labelId);
        if (pooledAndListed(label.lastCustomer)) {
            collectRoute(label, state);
            addToPool(label, labelsAtCustomer[label.lastCustomer], state);
        }
    }

    bool stopped = false;
    const int32_t cadence = std::max(1, input.clockCadence);
    int32_t nextClockCheck = cadence;
    auto finish = [&](bool complete) {
        statistics.labelsCreated = nextLabelId - 1;
        if (statisticsOut != nullptr)
            *statisticsOut = statistics;
        return complete;
    };
    // One child buffer for the whole search: most children fail their
    // extension or are dominated, and those then cost no allocation.
    Label child;
    const double eps = model.epsilon;
    while (!labelQueue.empty()) {
        const int32_t frontId = labelQueue.front().labelId;
        if (static_cast<std::size_t>(frontId) >= state.aliveFlags.size() ||
            state.aliveFlags[frontId] == 0) {
            labelQueue.pop_front();
            continue;
        }
        const Label parent = std::move(labelQueue.front());
        labelQueue.pop_front();
        ++statistics.labelsExpanded;
        const int at = parent.lastCustomer;
        for (const int32_t u : runSuccessors[at]) {
            if (u == at || parent.visited[u] || !graph[at][u] || customerById[u] == nullptr) {
                continue;
            }
            const Customer& next = *customerById[u];
            const int32_t id = nextLabelId;
            ++nextLabelId;
            // The extension's own capacity test, before anything is copied.
            if (static_cast<double>(parent.load + next.demand) - eps > capacity)
                continue;
            resetChild(child, id, u, parent);
            appendWord(child.visitedWords, u);
            if (!extendLabel(child, next, pi, fleetDual, model, input.lowerSpeedArcs, graph, farkas,
                             capacity)) {
                continue;
            }
            buildCostCurve(child, model, farkas);
            if (checkDominance(child, labelsAtCustomer[u], state))
                continue;
            ++statistics.labelsQueued;
            markAlive(id);
            if (pooledAndListed(u)) {
                collectRoute(child, state);
                addToPool(child, labelsAtCustomer[u], state);
            }
            labelQueue.push_back(std::move(child));
        }
        // The clock is read once the label count has passed the next multiple
        // of the cadence: one expansion may hand out many numbers, and a check
        // that waited for an exact multiple could be stepped over for good.
        if (nextLabelId >= nextClockCheck) {
            nextClockCheck = (nextLabelId / cadence + 1) * cadence;
            if (input.deadline.passed()) {
                stopped = true;
                break;
            }
        }
    }
    if (!stopped)
        return finish(true);
    // Stopped by the clock: the search is only incomplete if a label that
    // could still be extended is left.
    for (const Label& waiting : labelQueue) {
        if (static_cast<std::size_t>(waiting.labelId) < state.aliveFlags.size() &&
            state.aliveFlags[waiting.labelId] != 0) {
            return finish(false);
        }
    }
    return finish(true);
}

}  // namespace fleet
