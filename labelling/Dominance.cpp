#include "labelling/Dominance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "labelling/CostCurve.h"
#include "labelling/QuickScan.h"

namespace fleet {
namespace {

// True when piece a of A and piece b of B cost the same somewhere in [lo, hi].
bool piecesCross(const CostCurve& a, int pieceA, const CostCurve& b, int pieceB, double lo,
                 double hi, const CostModel& model, double raiseA) {
    // Most pairs that get this far are apart throughout: a few divisions show
    // it, and the quartic is solved only where they do not.
    if (segmentCheaperThroughout(a, pieceA, b, pieceB, lo - model.epsilon, hi + model.epsilon,
                                 model, raiseA))
        return false;
    double re[4] = {0.0, 0.0, 0.0, 0.0};
    double im[4] = {0.0, 0.0, 0.0, 0.0};
    segmentCrossings(a, pieceA, b, pieceB, re, im, model, raiseA);
    for (int k = 0; k < 4; ++k) {
        if (im[k] == 0.0 && re[k] >= lo - model.epsilon && re[k] <= hi + model.epsilon) {
            return true;
        }
    }
    return false;
}

// Several breakpoints on both sides: A must stay strictly cheaper than B over
// every stretch of time where both pieces exist, without crossing it.
bool sweepDominates(const CostCurve& a, const CostCurve& b, const CostModel& model, double raiseA) {
    const int lastA = static_cast<int>(a.size()) - 1;
    const int lastB = static_cast<int>(b.size()) - 1;
    int i = 1;
    int j = 1;
    double lo = std::max(a[1].time, b[1].time);
    double hi = std::min(a[0].time, b[0].time);
    if (segmentEndsTest(a, i, b, j, lo, hi, model, raiseA))
        return false;
    for (;;) {
        if (piecesCross(a, i, b, j, lo, hi, model, raiseA))
            return false;
        if (a[i].time == b[j].time) {
            if (i == lastA && j < lastB)
                return false;
            if (j == lastB)
                return true;
            ++i;
            ++j;
        } else if (b[j].time > a[i].time) {
            if (j == lastB)
                return true;
            ++j;
        } else {
            if (i == lastA)
                return false;
            ++i;
        }
        lo = std::max(b[j].time, a[i].time);
        hi = std::min(a[i - 1].time, b[j - 1].time);
        if (segmentEndsTest(a, i, b, j, lo, hi, model, raiseA))
            return false;
    }
}

// The steps of the cost comparison that read only the keys: false when A's
// costs, raised by `raiseA` or more, cannot dominate B's. Every margin is at
// least 0, so a pair that fails here with the cheap margin alone never needs
// the dear one.
bool costMayDominate(const CurveKey& ka, const CurveKey& kb, const CostModel& model, bool farkas,
                     double raiseA) {
    if (farkas)
        return ka.dualCost + raiseA <= kb.dualCost && ka.lastTime <= kb.lastTime;
    const double w = model.driverCostPerSecond;
    if (kb.size == 1) {
        // A arrives at its first breakpoint no later than B and waits.
        if (kb.firstTime >= ka.firstTime)
            return kb.firstCost >= (kb.firstTime - ka.firstTime) * w + (ka.firstCost + raiseA);
        return !(ka.minTime > kb.firstTime);
    }
    if (ka.size == 1) {
        return ka.firstTime <= kb.firstTime &&
               (kb.firstTime - ka.firstTime) * w + (ka.fuelReducedCost + raiseA) <=
                   kb.fuelReducedCost;
    }
    return !(ka.lastTime > kb.lastTime) && !(ka.fuelReducedCost + raiseA > kb.fuelReducedCost);
}

// Steps after the load and open-customer tests: the costs, A's raised by
// `raiseA`. The keys decide first, so that the labels' own curves are read
// only when they do not.
bool costDominates(const Label& a, const CurveKey& ka, const Label& b, const CurveKey& kb,
                   const CostModel& model, bool farkas, double raiseA = 0.0) {
    if (!costMayDominate(ka, kb, model, farkas, raiseA))
        return false;
    if (farkas)
        return true;
    if (kb.size == 1) {
        if (kb.firstTime >= ka.firstTime)
            return true;
        // A must speed up to one of its earlier breakpoints.
        const double w = model.driverCostPerSecond;
        const CostCurve& ca = a.curve;
        for (std::size_t i = 1; i < ca.size(); ++i) {
            if (kb.firstTime >= ca[i].time) {
                return kb.firstCost >= (kb.firstTime - ca[i].time) * w + (ca[i].cost + raiseA);
            }
        }
        return false;
    }
    if (ka.size == 1)
        return true;
    return sweepDominates(a.curve, b.curve, model, raiseA);
}

// Road fuel grows with the load on board: every later customer makes each
// metre driven so far dearer by this much per unit of its demand. A label
// that has driven further must stay cheaper by that much for the largest
// load the other label can still take on.
double loadReversalMargin(const DominanceRules& rules, double distanceA, double distanceB,
                          int32_t loadB) {
    if (!rules.exactRoadLoad || distanceA <= distanceB)
        return 0.0;
    const double room = static_cast<double>(std::max<int32_t>(rules.capacity - loadB, 0));
    return rules.loadCostPerUnitDistance * room * (distanceA - distanceB);
}

// Whether A can reach some customer of row r from where both labels stand;
// with `reach` null, every customer counts as reachable. An ng-route may
// come back to a customer it has visited; an elementary one may not.
bool mayPayRow(const DominanceRules& rules, std::size_t r, const uint64_t* reach,
               const uint64_t* aWords) {
    if (reach == nullptr)
        return true;
    const CutDuals& cuts = *rules.subsetRows;
    const auto stride = static_cast<std::size_t>(cuts.rowWordCount);
    const uint64_t* row = &cuts.rowWords[r * stride];
    uint64_t open = 0;
    for (std::size_t w = 0; w < stride; ++w)
        open |= row[w] & reach[w] & (rules.ngRoutes ? ~uint64_t{0} : ~aWords[w]);
    return open != 0;
}

// ng-routes: A may pay row r in a completion where B does not whenever A
// needs fewer visits to pay it than B (B has paid: B never pays again).
double ngSubsetRowMargin(const DominanceRules& rules, const uint64_t* reach, const Label& a,
                         const Label& b) {
    const CutDuals& cuts = *rules.subsetRows;
    thread_local std::vector<uint8_t> visitsA, visitsB;
    cuts.rowCountsOnPath(a.path, visitsA);
    cuts.rowCountsOnPath(b.path, visitsB);
    double margin = 0.0;
    for (std::size_t r = 0; r < visitsA.size(); ++r) {
        const bool fewerNeeded = visitsA[r] < 2 && (visitsB[r] == 2 || visitsA[r] > visitsB[r]);
        if (fewerNeeded && mayPayRow(rules, r, reach, a.visited.data()))
            margin += cuts.charges[r];
    }
    return margin;
}

// A route pays a subset row at its second visit of the row's customers. A
// label with one of them may pay later where the other label pays no more:
// the other has none of them (and needs two more) or has paid. That row's
// charge is A's margin, unless A can reach none of the row's other customers
// any more. `onesA` and `onesB` are the labels' rows of one visit; `reach`
// the customers reachable from where both labels stand, null when not known
// transitively (then every customer counts as reachable).
double subsetRowMargin(const DominanceRules& rules, uint64_t onesA, uint64_t onesB,
                       const uint64_t* reach, const Label& a, const Label& b) {
    const CutDuals* cuts = rules.subsetRows;
    if (cuts == nullptr)
        return 0.0;
    if (rules.ngRoutes)
        return ngSubsetRowMargin(rules, reach, a, b);
    const uint64_t* aWords = a.visited.data();
    double margin = 0.0;
    for (uint64_t m = onesA & ~onesB; m != 0; m &= m - 1) {
        const auto r = static_cast<std::size_t>(__builtin_ctzll(m));
        if (mayPayRow(rules, r, reach, aWords))
            margin += cuts->charges[r];
    }
    // Rows past the masks' 64 bits, one by one, counted on the paths (which
    // holds for rows with a memory too).
    if (cuts->subsetRows.size() <= 64)
        return margin;
    thread_local std::vector<uint8_t> countsA, countsB;
    cuts->rowCountsOnPath(a.path, countsA);
    cuts->rowCountsOnPath(b.path, countsB);
    for (std::size_t r = 64; r < cuts->subsetRows.size(); ++r) {
        if (countsA[r] == 1 && countsB[r] != 1 && mayPayRow(rules, r, reach, aWords))
            margin += cuts->charges[r];
    }
    return margin;
}

// The label's rows of one visit (CutDuals::oneOfRows); none for ng-routes,
// whose margins count the visits on the paths.
uint64_t oneOfRowsOf(const Label& label, const DominanceRules& rules) {
    if (rules.subsetRows == nullptr || rules.ngRoutes)
        return 0;
    if (rules.subsetRows->limitedMemory)
        return rules.subsetRows->oneOfRowsOnPath(label.path);
    return rules.subsetRows->oneOfRows(label.visited.data());
}

bool lighterOrEqual(int32_t a, int32_t b, double eps) {
    return !(static_cast<double>(a) - eps > static_cast<double>(b));
}

// A customer that A has visited and B has not is still open to B; it only
// matters when it can be reached from where both labels stand.
bool noneOpenOnlyToB(const uint64_t* a, const uint64_t* b, const WordRow& reach,
                     std::size_t words) {
    for (std::size_t w = 0; w < words; ++w) {
        if ((a[w] & ~b[w] & reach[w]) != 0)
            return false;
    }
    return true;
}

// The index and the wide scan read visited sets of at most this many words
// (1024 customers).
constexpr std::size_t kMostWords = 16;

// The new label's open customers, word by word, for the key tests of labels
// of several words.
struct WideMasks {
    std::size_t words = 0;
    uint64_t openToNew[kMostWords];     // reachable customers the new label has not visited
    uint64_t openToPooled[kMostWords];  // reachable customers it has visited
    int32_t load = 0;
    double cost = 0.0;
    double victimCost = 0.0;
};

WideMasks wideMasksOf(const uint64_t* newWords, const uint64_t* reach, std::size_t words,
                      int32_t load, const CostKeys& costs) {
    WideMasks w;
    w.words = std::min(words, kMostWords);
    for (std::size_t i = 0; i < w.words; ++i) {
        w.openToNew[i] = reach[i] & ~newWords[i];
        w.openToPooled[i] = reach[i] & newWords[i];
    }
    w.load = load;
    w.cost = costs.cost;
    w.victimCost = costs.victimCost;
    return w;
}

// The whole-unit load tests, the cost keys and the masks of both directions,
// as the full steps make them.
inline bool widePasses(const WideMasks& w, int32_t load, double cost, double victimCost,
                       const uint64_t* pooled) {
    bool dominateNew = load <= w.load && !(cost > w.victimCost);
    bool beDominated = w.load <= load && !(w.cost > victimCost);
    for (std::size_t i = 0; i < w.words && (dominateNew || beDominated); ++i) {
        dominateNew = dominateNew && (pooled[i] & w.openToNew[i]) == 0;
        beDominated = beDominated && (w.openToPooled[i] & ~pooled[i]) == 0;
    }
    return dominateNew || beDominated;
}

// One side of a pair that passed the quick tests: its label, keys and words.
struct Side {
    const Label& label;
    const CurveKey& key;
    const uint64_t* words;
    uint64_t ones;
    int32_t load;
};

// A dominates B, with the margins for the load B may still take on and the
// subset rows A may still pay.
bool dominatesWithMargins(const Side& a, const Side& b, const DominanceRules& rules,
                          const uint64_t* transitive) {
    const double load =
        loadReversalMargin(rules, a.key.prefixDistance, b.key.prefixDistance, b.load);
    return costMayDominate(a.key, b.key, rules.model, rules.farkas, load) &&
           costDominates(
               a.label, a.key, b.label, b.key, rules.model, rules.farkas,
               load + subsetRowMargin(rules, a.ones, b.ones, transitive, a.label, b.label));
}

// The new label as every pair reads it.
struct Fresh {
    Side side;
    CostKeys costs;
    const WordRow& reach;
    std::size_t words;  // of the visited sets that the reach row covers
    const uint64_t* transitive;
};

// The load, cost-key and open-customer tests of both directions, which a
// pooled label must pass in one of them before its curve is read.
struct MayAct {
    bool dominateNew = false;
    bool beDominated = false;
};

MayAct mayAct(const Fresh& fresh, const LabelPool& pool, std::size_t m, double eps) {
    const int32_t pooledLoad = pool.load(m);
    const uint64_t* pooledWords = pool.words(m);
    const CostKeys pooledCosts = pool.costs(m);
    const Side& n = fresh.side;
    MayAct may;
    may.dominateNew = lighterOrEqual(pooledLoad, n.load, eps) &&
                      !(pooledCosts.cost > fresh.costs.victimCost) &&
                      noneOpenOnlyToB(pooledWords, n.words, fresh.reach, fresh.words);
    may.beDominated = lighterOrEqual(n.load, pooledLoad, eps) &&
                      !(fresh.costs.cost > pooledCosts.victimCost) &&
                      noneOpenOnlyToB(n.words, pooledWords, fresh.reach, fresh.words);
    return may;
}

// The pooled label at m against the new one, in the directions `may` leaves
// open: true when it dominates the new label; erased, and reported in
// `dropped`, when the new label dominates it.
bool settlePair(const Fresh& fresh, std::size_t m, const MayAct& may, LabelPool& pool,
                const LabelStore& store, const DominanceRules& rules,
                std::vector<uint32_t>& dropped) {
    if (!may.dominateNew && !may.beDominated)
        return false;
    const Side pooled{store.at(pool.slot(m)), pool.curve(m), pool.words(m), pool.ones(m),
                      pool.load(m)};
    if (may.dominateNew && dominatesWithMargins(pooled, fresh.side, rules, fresh.transitive))
        return true;
    if (may.beDominated && dominatesWithMargins(fresh.side, pooled, rules, fresh.transitive)) {
        dropped.push_back(pool.slot(m));
        pool.erase(m);
    }
    return false;
}

bool settlePair(const Fresh& fresh, std::size_t m, LabelPool& pool, const LabelStore& store,
                const DominanceRules& rules, std::vector<uint32_t>& dropped) {
    if (pool.erased(m))
        return false;
    return settlePair(fresh, m, mayAct(fresh, pool, m, rules.model.epsilon), pool, store, rules,
                      dropped);
}

// The quick scan of `size` entries of one-word columns against the new label.
QuickScan quickScanOf(const Fresh& fresh, const int32_t* loads, const uint64_t* words,
                      const double* costs, const double* victimCosts, std::size_t size) {
    const uint64_t newWord = fresh.side.words[0];
    const uint64_t reachWord = fresh.reach[0];
    return {loads,
            words,
            costs,
            victimCosts,
            size,
            fresh.side.load,
            ~newWord & reachWord,
            newWord & reachWord,
            fresh.costs.cost,
            fresh.costs.victimCost};
}

// The directions the quick scan's tests leave open for the label at m: the
// same as mayAct's when one word holds every customer and loads are whole
// units. An erased label passes neither.
MayAct quickMayAct(const QuickScan& q, std::size_t m) {
    const uint64_t pooledWord = q.words[m];
    const int32_t pooledLoad = q.loads[m];
    return {pooledLoad <= q.load && (pooledWord & q.openToNew) == 0 && !(q.costs[m] > q.victimCost),
            q.load <= pooledLoad && (q.openToPooled & ~pooledWord) == 0 &&
                !(q.cost > q.victimCosts[m])};
}

// One word of customers and loads whole units apart: the quick scan's tight
// loop finds each candidate, whose directions it has tested already.
bool quickScanCheck(const Fresh& fresh, LabelPool& pool, const LabelStore& store,
                    const DominanceRules& rules, std::vector<uint32_t>& dropped) {
    // Erasing keeps every position, so the columns stay where they are.
    const QuickScan q = quickScanOf(fresh, pool.loads(), pool.allWords(), pool.allCosts(),
                                    pool.allVictimCosts(), pool.size());
    return forEachCandidate(q, [&](std::size_t m) {
        return settlePair(fresh, m, quickMayAct(q, m), pool, store, rules, dropped);
    });
}

// Every pooled label in pool order.
bool scanCheck(const Fresh& fresh, LabelPool& pool, const LabelStore& store,
               const DominanceRules& rules, std::vector<uint32_t>& dropped) {
    const Label& label = fresh.side.label;
    const WordRow& reach = fresh.reach;
    // Most pooled labels fail the load and open-customer tests both ways. With
    // one word of customers and a tolerance below one unit of load (loads are
    // whole units), those tests are two integer comparisons and two masks:
    // skip such labels in a tight loop before the full steps.
    if (pool.stride() == 1 && reach.size() >= 1 && !label.visited.empty() &&
        rules.model.epsilon < 1.0)
        return quickScanCheck(fresh, pool, store, rules, dropped);
    // Several words: the same tests word by word, on the pool's columns.
    const std::size_t stride = pool.stride();
    const bool wideSkip = stride <= kMostWords && fresh.words > 0 &&
                          label.visited.size() >= stride && rules.model.epsilon < 1.0;
    WideMasks wide;
    if (wideSkip)
        wide = wideMasksOf(fresh.side.words, reach.data(), fresh.words, label.load, fresh.costs);
    for (std::size_t m = 0; m < pool.size(); ++m) {
        if (wideSkip) {
            while (m < pool.size() && !widePasses(wide, pool.loads()[m], pool.allCosts()[m],
                                                  pool.allVictimCosts()[m], pool.words(m)))
                ++m;
            if (m >= pool.size())
                break;
        }
        if (settlePair(fresh, m, pool, store, rules, dropped))
            return true;
    }
    return false;
}

// The index is built once the pool is large enough to pay for it (a small
// pool is scanned faster than its index is kept), again once
// it has grown fourfold (more buckets), and serves while its customers are
// open in the row at hand and loads are whole units apart.
bool useIndex(const Fresh& fresh, LabelPool& pool, const DominanceRules& rules) {
    if (rules.poolIndexFrom == 0 || !(rules.model.epsilon < 1.0) || fresh.words == 0 ||
        fresh.words > kMostWords || fresh.side.label.visited.size() < pool.stride())
        return false;
    const PoolIndex& index = pool.index();
    if (pool.live() >= rules.poolIndexFrom &&
        (!index.built() || pool.live() >= 4 * index.builtFor()))
        pool.buildIndex(fresh.reach);
    return index.usable() && !std::isnan(fresh.costs.cost) && !std::isnan(fresh.costs.victimCost) &&
           index.holdsFor(fresh.reach.data(), fresh.words);
}

// The key tests of both directions over entries of several words per label,
// on the index's own columns.
void wideCandidates(const Fresh& fresh, const PoolIndex::Range& range, std::size_t stride,
                    std::vector<uint32_t>& out) {
    const WideMasks w = wideMasksOf(fresh.side.words, fresh.reach.data(), fresh.words,
                                    fresh.side.load, fresh.costs);
    const PoolIndex::Bucket& b = *range.bucket;
    for (std::size_t k = range.begin; k < range.end; ++k) {
        if (widePasses(w, b.loads[k], b.costs[k], b.victimCosts[k], &b.words[k * stride]))
            out.push_back(b.positions[k]);
    }
}

// The pool positions of the entries in `range` that pass the key tests of
// one direction or the other, appended to `out`.
void rangeCandidates(const Fresh& fresh, const PoolIndex::Range& range, std::size_t stride,
                     std::vector<uint32_t>& out) {
    if (range.begin >= range.end)
        return;
    if (stride != 1) {
        wideCandidates(fresh, range, stride, out);
        return;
    }
    const PoolIndex::Bucket& b = *range.bucket;
    const std::size_t at = range.begin;
    const QuickScan q = quickScanOf(fresh, &b.loads[at], &b.words[at], &b.costs[at],
                                    &b.victimCosts[at], range.end - at);
    forEachCandidate(q, [&](std::size_t k) {
        out.push_back(b.positions[at + k]);
        return false;
    });
}

// The scan's decisions from the labels the index offers, in pool order. An
// erase touches only the label at hand, so the later candidates are the ones
// the scan would have come to. A new label with no open customer visited may
// be dominated by any pooled label: the pool is scanned.
bool indexedCheck(const Fresh& fresh, LabelPool& pool, const LabelStore& store,
                  const DominanceRules& rules, std::vector<uint32_t>& dropped) {
    const PoolIndex& index = pool.index();
    const PoolIndex::Range dear =
        index.shortestThrough(fresh.side.words, fresh.reach.data(), fresh.words);
    if (dear.bucket == nullptr)
        return scanCheck(fresh, pool, store, rules, dropped);
    std::vector<uint32_t>& offered = pool.scratch();
    offered.clear();
    const std::size_t stride = pool.stride();
    index.forEachCheapSubmask(
        index.keyOf(fresh.side.words), fresh.costs.victimCost,
        [&](const PoolIndex::Range& cheap) { rangeCandidates(fresh, cheap, stride, offered); });
    rangeCandidates(fresh, dear, stride, offered);
    std::sort(offered.begin(), offered.end());
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    for (const uint32_t m : offered) {
        if (settlePair(fresh, m, pool, store, rules, dropped))
            return true;
    }
    return false;
}

}  // namespace

bool dominates(const Label& a, const Label& b, const DominanceRules& rules, double raiseA) {
    if (!lighterOrEqual(a.load, b.load, rules.model.epsilon))
        return false;
    const WordRow& reach = (*rules.reach)[a.lastCustomer()];
    const std::size_t words = std::min({a.visited.size(), b.visited.size(), reach.size()});
    if (!noneOpenOnlyToB(a.visited.data(), b.visited.data(), reach, words))
        return false;
    // Over one visited set the full rows count alike; rows of a limited
    // memory may not, so then the charges A may still pay count here too.
    if (rules.subsetRows != nullptr && rules.subsetRows->limitedMemory)
        raiseA += subsetRowMargin(rules, oneOfRowsOf(a, rules), oneOfRowsOf(b, rules),
                                  rules.reachIsTransitive ? reach.data() : nullptr, a, b);
    return costDominates(a, curveKeyOf(a), b, curveKeyOf(b), rules.model, rules.farkas, raiseA);
}

PoolKeys poolKeysOf(const Label& label, const DominanceRules& rules) {
    const CurveKey key = curveKeyOf(label);
    return PoolKeys{key, costKeysOf(key, rules.farkas), oneOfRowsOf(label, rules)};
}

void addToPool(uint32_t slot, const Label& label, const PoolKeys& keys, LabelPool& pool) {
    pool.add(slot, label, keys.curve, keys.costs, keys.ones);
}

void addToPool(uint32_t slot, const Label& label, LabelPool& pool, const DominanceRules& rules) {
    addToPool(slot, label, poolKeysOf(label, rules), pool);
}

bool checkDominance(const Label& label, LabelPool& pool, const LabelStore& store,
                    const DominanceRules& rules, std::vector<uint32_t>& dropped, PoolKeys* keys) {
    // Every label here ends at the new label's last customer: one row for all.
    const WordRow& reach = (*rules.reach)[label.lastCustomer()];
    const CurveKey newKey = curveKeyOf(label);
    const uint64_t* newWords = label.visited.data();
    const uint64_t newOnes = oneOfRowsOf(label, rules);
    const Fresh fresh{
        Side{label, newKey, newWords, newOnes, label.load}, costKeysOf(newKey, rules.farkas), reach,
        std::min(pool.stride(), reach.size()), rules.reachIsTransitive ? reach.data() : nullptr};
    if (keys != nullptr)
        *keys = PoolKeys{newKey, fresh.costs, newOnes};
    if (useIndex(fresh, pool, rules))
        return indexedCheck(fresh, pool, store, rules, dropped);
    return scanCheck(fresh, pool, store, rules, dropped);
}

}  // namespace fleet
