#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "labelling/CompletionBound.h"
#include "labelling/Dominance.h"
#include "labelling/Extension.h"
#include "labelling/Label.h"
#include "labelling/LabelStore.h"
#include "labelling/PricingDuals.h"
#include "network/SearchInput.h"

namespace fleet {

class SameSetPool;

// Exact arc reduction: arcs that the duals and the node's branching decisions allow.
BitMatrix buildPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                            double fleetDual, int n, const ArcDecisions& arcDecisions,
                            const CostModel& model);

// Heuristic arc reduction: the exact reduction (threshold -epsilon in both
// programs), then each customer keeps about `reductionShare` of its best arcs.
BitMatrix buildHeuristicPricingGraph(const BitMatrix& feasibleArcs, const std::vector<double>& pi,
                                     double fleetDual, int n, const ArcDecisions& arcDecisions,
                                     double epsilon, double reductionShare,
                                     const std::vector<Customer>& customers);

// No route may start with the end of a forced arc, which must follow its start.
void closeForcedEnds(BitMatrix& graph, const ArcDecisions& arcDecisions);

// What one search did, for benchmarks and diagnostics.
struct SearchStatistics {
    int64_t labelsCreated = 0;         // label numbers handed out, failed extensions included
    int64_t labelsQueued = 0;          // labels that survived extension and dominance
    int64_t labelsExpanded = 0;        // queued labels still alive when their turn came
    int64_t prunedByBound = 0;         // bounded search: labels dropped for their completion bound
    bool stoppedWithFullList = false;  // bounded heuristic search: stopped before its end
    // Bounded method, also when stopped before its end (clock, label limit or
    // full list): no route on its graph has a reduced cost below this (see
    // leastUnseen). Infinite for the basic method.
    double leastUnseen = std::numeric_limits<double>::infinity();
};

// A search for every route whose reduced cost lies below a threshold rather
// than for the best few: labels are pruned at the threshold instead of at the
// route list's. It marks the arcs some such route may use (a child that
// survives its bound marks the arc into it, so a dominated one still counts)
// and, with dominance off, copies every such route. It stops, incomplete, past
// its label or route limit.
struct GapSearch {
    double threshold = 0.0;
    bool dominance = true;
    BitMatrix* keptArcs = nullptr;  // n x n, all false at the start; bit (j, j): the depot to j
    RouteList* routes = nullptr;    // every route below the threshold (dominance off)
    // Dominance off: the labels with the same customers that still compare.
    SameSetPool* sameSet = nullptr;
    int64_t labelLimit = 0;
    int64_t routeLimit = 0;
    bool limitHit = false;
};

// The least reduced cost a stopped bounded search leaves possible among the
// routes it did not return, given the least bound still waiting and its list.
double leastUnseen(double leastWaiting, const RouteList& routes, double epsilon);

// What one search is asked to do.
struct SearchCall {
    // The arcs open to the search (n x n); the diagonal marks the customers a
    // route may start with.
    const BitMatrix* graph = nullptr;
    const ArcDecisions* decisions = nullptr;  // the node's branching decisions
    const PricingDuals* duals = nullptr;
    // Dominance without the bounded method reads the search's own arcs at the
    // root and in heuristic searches, every feasible arc elsewhere.
    bool atRoot = false;
    // A heuristic search of the bounded method stops once it has a full list
    // and has made its share of labels; one that runs to its end is exact on
    // its graph.
    bool heuristic = false;
    // Bounded method: completion bounds prepared (or built) for these duals on
    // this graph or one that holds it; the search builds them once it has made
    // enough labels to pay for them. Without them it prepares its own.
    CompletionBounds* bounds = nullptr;
    // Bounded method only: a search within a threshold instead of one for columns.
    GapSearch* gap = nullptr;
    // When set, routes start only at the customers it marks (by customer), so
    // that searches on several threads can share one graph.
    const std::vector<uint8_t>* starts = nullptr;
    // A search on a thread of its own leaves the input's clock callback alone:
    // it may reach code that only the main thread may call.
    bool offMainThread = false;
    // Above 0: the search stops, incomplete, once it has made this many labels.
    int64_t labelLimit = 0;
};

// What a search reads of its graph and the node's decisions: the arcs as
// word rows, the customers each leads to, in any number of arcs where the
// dominance step needs them, and the ends of forced arcs.
struct SearchGraph {
    WordRows pricingRows;
    WordRows reach;  // bounded method: the transitive closure of pricingRows
    // The customers each customer leads to, one flat list: those of i are
    // successorList[successorFrom[i] .. successorFrom[i + 1]). Flat so that a
    // search rebuilds it in the buffers of the last one.
    std::vector<int32_t> successorList;
    std::vector<int32_t> successorFrom;
    std::vector<uint8_t> forcedStart;  // no pool and no route list: its arc must follow
    std::vector<uint8_t> forcedEnd;    // no route starts there

    void build(const SearchCall& call, int n, int words, bool withReach);
};

// Labels waiting to be expanded, by slot: first in, first out (the basic
// search) or the least completion bound first (the bounded one), ties in
// creation order. Least bound first reaches the best routes early, and once
// the least bound cannot beat the route list, nothing left can.
class WaitingLabels {
  public:
    struct Entry {
        double bound;
        int32_t labelId;
        uint32_t slot;
    };

    void reset(bool byBound);
    bool empty() const { return byBound_ ? entries_.empty() : head_ >= entries_.size(); }
    const Entry& front() const { return byBound_ ? entries_.front() : entries_[head_]; }
    void push(const Entry& entry);
    uint32_t pop();
    // Whether the slot is waiting.
    bool holds(uint32_t slot) const { return slot < queued_.size() && queued_[slot] != 0; }
    // Whether f(slot) holds for a waiting slot.
    template <class F>
    bool any(F f) const {
        for (std::size_t k = byBound_ ? 0 : head_; k < entries_.size(); ++k) {
            if (f(entries_[k].slot))
                return true;
        }
        return false;
    }

  private:
    bool byBound_ = false;
    std::vector<Entry> entries_;  // a heap by bound, or in arrival order from head_
    std::size_t head_ = 0;
    std::vector<uint8_t> queued_;  // by slot
};

// The labelling search. One object serves many searches of a solve: its label
// store, pools and queue keep their buffers from one search to the next.
class LabelSearch {
  public:
    explicit LabelSearch(const SearchInput& input);

    // Appends at most maxRoutesPerCall routes of reduced cost below -epsilon
    // to `routes`, best first. Returns false when the deadline stopped it
    // before every label that could still be extended was.
    bool run(const SearchCall& call, RouteList& routes, SearchStatistics* statistics = nullptr);

  private:
    struct Run;

    void setUp(const SearchCall& call);
    void startRoutes(Run& run);
    void expand(Run& run, uint32_t parentSlot);
    // Files a finished label: queue, pool and route list. `keys`: its pool
    // keys, wherever it goes into a pool.
    void admit(Run& run, Label& label, const PoolKeys* keys);
    bool boundedOut(Run& run, Label& label);
    // What a label's bound must stay below: the route list's, or the gap search's.
    double pruneAt(const Run& run) const;
    // A gap search that has passed its limits, marked as such.
    bool gapLimitPassed(const Run& run) const;
    bool aliveLeft() const;

    const SearchInput& input_;
    bool bounded_;
    LabelStore store_;
    std::vector<LabelPool> pools_;  // by last customer
    std::vector<uint8_t> alive_;    // by slot: not dominated
    WaitingLabels waiting_;
    SearchGraph graph_;
    DominanceRules rules_;
    CompletionBounds ownBounds_;
    std::vector<uint32_t> dropped_;
    Label child_;    // most children fail their extension or are dominated: one buffer
    PoolKeys keys_;  // the last label's pool keys: a child's from its dominance check
};

}  // namespace fleet
