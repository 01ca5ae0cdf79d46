#include "labelling/Search.h"

#include <algorithm>
#include <bit>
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
#include "labelling/SameSetPool.h"

namespace fleet {
namespace {

[[maybe_unused]] bool validId(int32_t id, int n) { return id >= 0 && id < n; }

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
// (its own bit only when it lies on a cycle), written into `reach`, whose rows
// keep their buffers from one search to the next.
void transitiveClosure(const WordRows& rows, int n, WordRows& reach) {
    reach.resize(n);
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
}

}  // namespace

BitMatrix buildPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                            double fleetDual, int n, const ArcDecisions& arcDecisions,
                            const CostModel& model) {
    // On the road's grid a customer must pay more than epsilon for its visit.
    const double threshold = model.cutsToGrid() ? -model.epsilon : 0.0;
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

void closeForcedEnds(BitMatrix& graph, const ArcDecisions& arcDecisions) {
    for (const ArcDecision& arc : arcDecisions) {
        if (arc.forced)
            graph[arc.end][arc.end] = false;
    }
}

// What one run of the search carries from step to step.
struct LabelSearch::Run {
    const SearchCall& call;
    const PricingDuals& duals;
    LabelMaker maker;
    RouteCollector routes;
    CompletionBounds& bounds;
    SearchStatistics statistics;
    int32_t nextLabelId = 1;
};

double leastUnseen(double leastWaiting, const RouteList& routes, double epsilon) {
    // A label still waiting bounds its completions. A pruned one was pruned at
    // the list's threshold of its time: -epsilon, or the worst of a full list,
    // which is no better than the best route then, and the best route only
    // gets better (a route leaves the list only for one that dominates it).
    double least = std::min(leastWaiting, -epsilon);
    for (const Label& route : routes)
        least = std::min(least, route.reducedCost);
    return least;
}

LabelSearch::LabelSearch(const SearchInput& input)
    : input_(input), bounded_(input.method == SearchMethod::Bounded) {}

void SearchGraph::build(const SearchCall& call, int n, int words, bool withReach) {
    const BitMatrix& graph = *call.graph;
    pricingRows.resize(n);
    for (int i = 0; i < n; ++i) {
        WordRow& row = pricingRows[i];
        row.assign(words, 0);
        const std::vector<bool>& arcs = graph[i];
        for (int j = 0; j < n; ++j) {
            if (arcs[j])
                appendWord(row, j);
        }
    }
    forcedStart.assign(n, 0);
    forcedEnd.assign(n, 0);
    for (const ArcDecision& arc : *call.decisions) {
        if (!arc.forced)
            continue;
        assert(validId(arc.start, n) && validId(arc.end, n));
        forcedStart[arc.start] = 1;
        forcedEnd[arc.end] = 1;
    }
    // The successors in customer order, read off the word rows.
    successorList.clear();
    successorFrom.resize(n + 1);
    for (int i = 0; i < n; ++i) {
        successorFrom[i] = static_cast<int32_t>(successorList.size());
        for (int w = 0; w < words; ++w) {
            for (uint64_t bits = pricingRows[i][w]; bits != 0; bits &= bits - 1) {
                const int j = w * 64 + std::countr_zero(bits);
                if (!(i == j && forcedEnd[i]))
                    successorList.push_back(j);
            }
        }
    }
    successorFrom[n] = static_cast<int32_t>(successorList.size());
    if (withReach)
        transitiveClosure(pricingRows, n, reach);
}

void LabelSearch::setUp(const SearchCall& call) {
    const int n = input_.numCustomers;
    const int words = input_.wordsPerRow;
    const PricingDuals& duals = *call.duals;
    const CostModel& model = input_.model;
    store_.clear();
    pools_.resize(n);
    for (LabelPool& pool : pools_)
        pool.reset(words);
    alive_.clear();
    waiting_.reset(bounded_);
    graph_.build(call, n, words, bounded_);
    rules_ = DominanceRules{};
    rules_.model = model;
    rules_.reach = bounded_                          ? &graph_.reach
                   : (call.atRoot || call.heuristic) ? &graph_.pricingRows
                                                     : &input_.feasibleArcWords;
    rules_.reachIsTransitive = bounded_;
    rules_.farkas = duals.farkas;
    rules_.exactRoadLoad = bounded_ && model.fuelGrowsWithLoad() && !duals.farkas;
    rules_.capacity = input_.vehicleCapacity;
    rules_.loadCostPerUnitDistance = loadFuelPerUnit(model);
    rules_.subsetRows = duals.cuts.subsetRows.empty() ? nullptr : &duals.cuts;
    rules_.ngRoutes = !input_.ngMemory.empty();
    rules_.poolIndexFrom = static_cast<std::size_t>(std::max(input_.tuning.search.poolIndex, 0));
}

bool LabelSearch::run(const SearchCall& call, RouteList& routes, SearchStatistics* statistics) {
    const int n = input_.numCustomers;
    if (n <= 0) {
        if (statistics != nullptr)
            *statistics = SearchStatistics{};
        return true;
    }
    assert(static_cast<int>(call.graph->size()) == n &&
           static_cast<int>(call.duals->pi.size()) == n);
    setUp(call);
    const PricingDuals& duals = *call.duals;
    if (bounded_ && call.bounds == nullptr)
        ownBounds_.prepare(input_.model, input_.customers, *call.graph, duals.pi,
                           input_.vehicleCapacity, duals.farkas, input_.tuning.bounds, &duals.cuts);
    Run run{call,
            duals,
            LabelMaker(input_.customers, input_.model, input_.lowerSpeedArcs, *call.graph,
                       static_cast<double>(input_.vehicleCapacity),
                       input_.ngMemory.empty() ? nullptr : &input_.ngMemory),
            RouteCollector(routes, input_.maxRoutesPerCall, input_.model.epsilon),
            call.bounds != nullptr ? *call.bounds : ownBounds_,
            SearchStatistics{}};
    startRoutes(run);

    bool stopped = false;
    const int32_t cadence = std::max(1, input_.clockCadence);
    int32_t nextClockCheck = cadence;
    while (!waiting_.empty()) {
        if (!alive_[waiting_.front().slot]) {
            store_.release(waiting_.pop());
            continue;
        }
        // The least bound waiting cannot beat the list: neither can the rest.
        if (bounded_ && !(waiting_.front().bound < pruneAt(run)))
            break;
        if (gapLimitPassed(run) || (call.labelLimit > 0 && run.nextLabelId > call.labelLimit)) {
            stopped = true;
            break;
        }
        const uint32_t parent = waiting_.pop();
        if (bounded_ && !run.bounds.built() && run.nextLabelId > run.bounds.buildAfter())
            run.bounds.build();
        ++run.statistics.labelsExpanded;
        expand(run, parent);
        // A heuristic search of the bounded method only has to hand the pricer
        // good columns, not to prove that none is left: it stops once its list
        // is full and it has done its share of work.
        if (bounded_ && call.heuristic && run.nextLabelId > input_.tuning.search.heuristicLabels &&
            run.routes.full()) {
            run.statistics.stoppedWithFullList = true;
            break;
        }
        // The clock is read once the label count has passed the next multiple
        // of the cadence: one expansion may hand out many numbers, and a check
        // that waited for an exact multiple could be stepped over for good.
        if (run.nextLabelId >= nextClockCheck) {
            nextClockCheck = (run.nextLabelId / cadence + 1) * cadence;
            if (input_.onClockReading && !call.offMainThread)
                input_.onClockReading();
            if (input_.deadline.passed()) {
                stopped = true;
                break;
            }
        }
    }
    run.routes.write(store_, routes);
    if (bounded_) {
        const double waiting =
            waiting_.empty() ? std::numeric_limits<double>::infinity() : waiting_.front().bound;
        run.statistics.leastUnseen = leastUnseen(waiting, routes, input_.model.epsilon);
    }
    run.statistics.labelsCreated = run.nextLabelId - 1;
    if (statistics != nullptr)
        *statistics = run.statistics;
    // Stopped by the clock: the search is only incomplete if a label that
    // could still be extended is left.
    return !stopped || !aliveLeft();
}

void LabelSearch::startRoutes(Run& run) {
    const BitMatrix& graph = *run.call.graph;
    for (int c = 0; c < input_.numCustomers; ++c) {
        if (!graph[c][c] || graph_.forcedEnd[c])
            continue;
        if (run.call.starts != nullptr && (*run.call.starts)[c] == 0)
            continue;
        Label& label = child_;
        label.labelId = run.nextLabelId++;
        if (!run.maker.root(c, run.duals, label))
            continue;
        // The bound reads the prefix and the duals only: a label it drops
        // needs no curve.
        if (boundedOut(run, label))
            continue;
        if (run.call.gap != nullptr && run.call.gap->keptArcs != nullptr)
            (*run.call.gap->keptArcs)[c][c] = true;
        run.maker.price(label, run.duals.farkas);
        // A first customer meets no pool: nothing has worked its keys out.
        keys_ = poolKeysOf(label, rules_);
        admit(run, label, &keys_);
    }
}

void LabelSearch::expand(Run& run, uint32_t parentSlot) {
    const Label& parent = store_.at(parentSlot);
    const int at = parent.lastCustomer();
    const double eps = input_.model.epsilon;
    const double capacity = static_cast<double>(input_.vehicleCapacity);
    const int32_t* next = graph_.successorList.data();
    for (int32_t k = graph_.successorFrom[at]; k < graph_.successorFrom[at + 1]; ++k) {
        const int32_t u = next[k];
        if (u == at || parent.visits(u))
            continue;
        const int32_t id = run.nextLabelId++;
        // The extension's own capacity test, before anything is copied.
        if (static_cast<double>(parent.load + input_.customers[u].demand) - eps > capacity)
            continue;
        Label& child = child_;
        child.labelId = id;
        if (!run.maker.extend(parent, u, run.duals, child))
            continue;
        if (boundedOut(run, child))
            continue;
        const GapSearch* gap = run.call.gap;
        if (gap != nullptr && gap->keptArcs != nullptr)
            (*gap->keptArcs)[at][u] = true;
        run.maker.price(child, run.duals.farkas);
        const PoolKeys* known = nullptr;
        if (!graph_.forcedStart[u] && (gap == nullptr || gap->dominance)) {
            dropped_.clear();
            const bool dominated =
                checkDominance(child, pools_[u], store_, rules_, dropped_, &keys_);
            known = &keys_;
            // Labels it dominated before a pooled one dominated it leave too.
            for (const uint32_t slot : dropped_) {
                alive_[slot] = 0;
                run.routes.remove(store_.at(slot).labelId);
                if (!waiting_.holds(slot))
                    store_.release(slot);
            }
            if (dominated)
                continue;
        } else if (gap != nullptr && gap->sameSet != nullptr && !graph_.forcedStart[u] &&
                   gap->sameSet->dominated(child, rules_)) {
            continue;
        }
        admit(run, child, known);
    }
    // A label that no pool holds is not needed once it is expanded.
    const bool pooled = run.call.gap == nullptr || run.call.gap->dominance;
    if (graph_.forcedStart[at] || !pooled)
        store_.release(parentSlot);
}

void LabelSearch::admit(Run& run, Label& label, const PoolKeys* keys) {
    ++run.statistics.labelsQueued;
    const uint32_t slot = store_.take();
    std::swap(store_.at(slot), label);
    if (alive_.size() <= slot)
        alive_.resize(slot + 1, 0);
    alive_[slot] = 1;
    const Label& stored = store_.at(slot);
    const int customer = stored.lastCustomer();
    GapSearch* gap = run.call.gap;
    if (!graph_.forcedStart[customer]) {
        if (gap == nullptr)
            run.routes.offer(stored, slot);
        // Pooled exactly where its dominance check ran, which left the keys.
        if (gap == nullptr || gap->dominance) {
            assert(keys != nullptr);
            addToPool(slot, stored, *keys, pools_[customer]);
        }
        if (gap != nullptr && gap->routes != nullptr && stored.reducedCost < gap->threshold)
            gap->routes->push_back(stored);
    }
    waiting_.push({stored.routeBound, stored.labelId, slot});
}

bool LabelSearch::boundedOut(Run& run, Label& label) {
    if (!bounded_)
        return false;
    if (!run.bounds.built()) {
        // Labels made before the table exists carry no bound and are never pruned.
        label.routeBound = -std::numeric_limits<double>::infinity();
        return false;
    }
    label.routeBound = run.bounds.routeBound(label);
    if (label.routeBound < pruneAt(run))
        return false;
    ++run.statistics.prunedByBound;
    return true;
}

double LabelSearch::pruneAt(const Run& run) const {
    return run.call.gap != nullptr ? run.call.gap->threshold : run.routes.threshold();
}

bool LabelSearch::gapLimitPassed(const Run& run) const {
    GapSearch* gap = run.call.gap;
    if (gap == nullptr)
        return false;
    const bool tooMany =
        run.nextLabelId > gap->labelLimit ||
        (gap->routes != nullptr && static_cast<int64_t>(gap->routes->size()) > gap->routeLimit);
    gap->limitHit = gap->limitHit || tooMany;
    return tooMany;
}

namespace {

// Heap order: the entry that should come out last is "greater". A type, not
// a function, so that the heap steps inline it.
struct WaitsLonger {
    bool operator()(const WaitingLabels::Entry& a, const WaitingLabels::Entry& b) const {
        if (a.bound != b.bound)
            return a.bound > b.bound;
        return a.labelId > b.labelId;
    }
};

}  // namespace

void WaitingLabels::reset(bool byBound) {
    byBound_ = byBound;
    entries_.clear();
    head_ = 0;
    queued_.clear();
}

void WaitingLabels::push(const Entry& entry) {
    if (queued_.size() <= entry.slot)
        queued_.resize(entry.slot + 1, 0);
    queued_[entry.slot] = 1;
    entries_.push_back(entry);
    if (byBound_)
        std::push_heap(entries_.begin(), entries_.end(), WaitsLonger{});
}

uint32_t WaitingLabels::pop() {
    uint32_t slot;
    if (byBound_) {
        std::pop_heap(entries_.begin(), entries_.end(), WaitsLonger{});
        slot = entries_.back().slot;
        entries_.pop_back();
    } else {
        slot = entries_[head_++].slot;
    }
    queued_[slot] = 0;
    return slot;
}

bool LabelSearch::aliveLeft() const {
    return waiting_.any([this](uint32_t slot) { return alive_[slot] != 0; });
}

}  // namespace fleet
