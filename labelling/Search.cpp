#include "labelling/Search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "cost/FuelCost.h"
#include "labelling/CompletionBound.h"
#include "labelling/CostCurve.h"
#include "labelling/Dominance.h"
#include "labelling/Extension.h"
#include "labelling/SearchState.h"

namespace fleet {
namespace {

// Labels a heuristic search of the bounded method makes at least before it
// stops with a full list.
constexpr int32_t kHeuristicLabelBudget = 20000;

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

// The customers that each customer reaches along one or more arcs of `rows`
// (its own bit only when it lies on a cycle).
WordRows transitiveClosure(const WordRows& rows, int n) {
    WordRows reach(n);
    for (int i = 0; i < n; ++i) {
        reach[i] = rows[i];
        reach[i][i / 64] &= ~(uint64_t{1} << (i % 64));  // the diagonal is no arc
    }
    for (int k = 0; k < n; ++k) {
        const uint64_t bit = uint64_t{1} << (k % 64);
        for (int i = 0; i < n; ++i) {
            if ((reach[i][k / 64] & bit) == 0)
                continue;
            for (std::size_t w = 0; w < reach[i].size(); ++w)
                reach[i][w] |= reach[k][w];
        }
    }
    return reach;
}

// Labels waiting to be expanded: first in, first out as the basic search
// takes them, or the least completion bound first (the bounded search), ties
// in creation order. Least bound first reaches the best routes early, and once
// the least bound cannot beat the list, nothing left can.
class WaitingLabels {
  public:
    explicit WaitingLabels(bool byBound) : byBound_(byBound) {}

    bool empty() const { return byBound_ ? heap_.empty() : fifo_.empty(); }

    void push(Label&& label) {
        if (!byBound_) {
            fifo_.push_back(std::move(label));
            return;
        }
        std::size_t slot;
        if (free_.empty()) {
            slot = slots_.size();
            slots_.push_back(std::move(label));
        } else {
            slot = free_.back();
            free_.pop_back();
            slots_[slot] = std::move(label);
        }
        heap_.push_back({slots_[slot].routeBound, slots_[slot].labelId, slot});
        std::push_heap(heap_.begin(), heap_.end(), later);
    }

    const Label& next() const { return byBound_ ? slots_[heap_.front().slot] : fifo_.front(); }

    Label take() {
        if (!byBound_) {
            Label label = std::move(fifo_.front());
            fifo_.pop_front();
            return label;
        }
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const std::size_t slot = heap_.back().slot;
        heap_.pop_back();
        free_.push_back(slot);
        return std::move(slots_[slot]);
    }

    void drop() { (void)take(); }

    template <class Predicate>
    bool any(Predicate alive) const {
        if (!byBound_)
            return std::any_of(fifo_.begin(), fifo_.end(), alive);
        return std::any_of(heap_.begin(), heap_.end(),
                           [&](const Entry& e) { return alive(slots_[e.slot]); });
    }

  private:
    struct Entry {
        double bound;
        int32_t labelId;
        std::size_t slot;
    };
    // Heap order: the entry that should come out last is "greater".
    static bool later(const Entry& a, const Entry& b) {
        if (a.bound != b.bound)
            return a.bound > b.bound;
        return a.labelId > b.labelId;
    }

    bool byBound_;
    LabelQueue fifo_;
    std::vector<Label> slots_;
    std::vector<std::size_t> free_;
    std::vector<Entry> heap_;
};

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

// What the bounded search knows of a path whatever later customers do: its
// length, the fuel of its arcs that speed does not change with the loads they
// surely carry, the services before its end, and its earliest service start
// there.
void startPrefix(Label& label, const Customer& c, const CostModel& model) {
    const double d = c.distanceFromDepot;
    label.prefixDistance = d;
    label.prefixLoadFuel =
        model.fleet == Fleet::Road ? CompletionBounds::loadFuel(d, c.demand) : 0.0;
    label.prefixService = 0.0;
    label.earliestStart = std::max(c.readyTime, d / model.upperSpeed);
}

void extendPrefix(Label& child, const Label& parent, const Customer& next, const CostModel& model) {
    const Customer& from = parent.path.back();
    const double d = from.distances[next.id];
    child.prefixDistance = parent.prefixDistance + d;
    // The new demand rides on every arc driven so far.
    child.prefixLoadFuel =
        model.fleet == Fleet::Road
            ? parent.prefixLoadFuel + CompletionBounds::loadFuel(d, next.demand) +
                  roadFuel::kFuelPrice * roadFuel::kLoad * parent.prefixDistance * next.demand
            : 0.0;
    child.prefixService = parent.prefixService + static_cast<double>(from.serviceTime);
    child.earliestStart =
        std::max(next.readyTime, parent.earliestStart + static_cast<double>(from.serviceTime) +
                                     d / model.upperSpeed);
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
                    bool isRoot, bool heuristic, SearchStatistics* statisticsOut,
                    CompletionBounds* givenBounds, const CutDuals* cutDuals) {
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
    WordRows reachable;
    if (input.method == SearchMethod::Bounded) {
        reachable = transitiveClosure(state.pricingArcWords, n);
        state.openRows = &reachable;
    }
    int32_t nextLabelId = 1;
    state.aliveFlags.assign(1, 0);
    WaitingLabels labelQueue(input.method == SearchMethod::Bounded);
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

    const bool bounded = input.method == SearchMethod::Bounded;
    CompletionBounds ownBounds;
    if (bounded && givenBounds == nullptr)
        ownBounds.prepare(model, input.customers, graph, pi, input.vehicleCapacity, farkas,
                          CompletionBounds::kDefaultWork, CompletionBounds::kDefaultBuildAfter,
                          cutDuals);
    CompletionBounds& bounds = givenBounds != nullptr ? *givenBounds : ownBounds;
    // Labels made before the table exists carry no bound and are never pruned.
    constexpr double kNoBound = -std::numeric_limits<double>::infinity();
    state.exactRoadLoad = bounded && model.fleet == Fleet::Road && !farkas;
    state.capacity = input.vehicleCapacity;
    state.loadCostPerUnitDistance = roadFuel::kFuelPrice * roadFuel::kLoad;
    if (cutDuals != nullptr && !cutDuals->subsetRows.empty())
        state.subsetRows = cutDuals;
    // A label whose every route costs at least this cannot enter the list.
    auto threshold = [&]() {
        const double eps = model.epsilon;
        if (static_cast<int>(routeList.size()) < state.maxRoutesPerCall || routeList.empty())
            return -eps;
        return std::min(-eps, routeList.back().reducedCost);
    };
    auto boundedOut = [&](Label& label) {
        if (!bounded)
            return false;
        if (!bounds.built()) {
            label.routeBound = kNoBound;
            return false;
        }
        label.routeBound = bounds.routeBound(label);
        if (label.routeBound < threshold())
            return false;
        ++statistics.prunedByBound;
        return true;
    };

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
        extendLabel(label, c, pi, fleetDual, model, input.lowerSpeedArcs, graph, farkas, capacity,
                    cutDuals);
        if (label.path.empty())
            continue;
        startPrefix(label, c, model);
        // The bound reads the prefix and the duals only: a label it drops
        // needs no curve.
        if (boundedOut(label))
            continue;
        buildCostCurve(label, model, farkas);
        ++statistics.labelsQueued;
        labelQueue.push(Label(label));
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
        const int32_t frontId = labelQueue.next().labelId;
        if (static_cast<std::size_t>(frontId) >= state.aliveFlags.size() ||
            state.aliveFlags[frontId] == 0) {
            labelQueue.drop();
            continue;
        }
        // The least bound waiting cannot beat the list: neither can the rest.
        if (bounded && !(labelQueue.next().routeBound < threshold()))
            break;
        const Label parent = labelQueue.take();
        if (bounded && !bounds.built() && nextLabelId > bounds.buildAfter())
            bounds.build();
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
                             capacity, cutDuals)) {
                continue;
            }
            extendPrefix(child, parent, next, model);
            if (boundedOut(child))
                continue;
            buildCostCurve(child, model, farkas);
            if (checkDominance(child, labelsAtCustomer[u], state))
                continue;
            ++statistics.labelsQueued;
            markAlive(id);
            if (pooledAndListed(u)) {
                collectRoute(child, state);
                addToPool(child, labelsAtCustomer[u], state);
            }
            labelQueue.push(std::move(child));
        }
        // A heuristic search of the bounded method only has to hand the pricer
        // good columns, not to prove that none is left: it stops once its list
        // is full and it has done its share of work.
        if (bounded && heuristic && nextLabelId > kHeuristicLabelBudget &&
            static_cast<int>(routeList.size()) >= state.maxRoutesPerCall) {
            statistics.stoppedWithFullList = true;
            break;
        }
        // The clock is read once the label count has passed the next multiple
        // of the cadence: one expansion may hand out many numbers, and a check
        // that waited for an exact multiple could be stepped over for good.
        if (nextLabelId >= nextClockCheck) {
            nextClockCheck = (nextLabelId / cadence + 1) * cadence;
            if (input.onClockReading)
                input.onClockReading();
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
    const bool aliveLeft = labelQueue.any([&](const Label& waiting) {
        return static_cast<std::size_t>(waiting.labelId) < state.aliveFlags.size() &&
               state.aliveFlags[waiting.labelId] != 0;
    });
    return finish(!aliveLeft);
}

}  // namespace fleet
