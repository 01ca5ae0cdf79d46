#include "labelling/Dominance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "labelling/CostCurve.h"

namespace fleet {
namespace {

// True when piece a of A and piece b of B cost the same somewhere in [lo, hi].
bool piecesCross(const CostCurve& a, int pieceA, const CostCurve& b, int pieceB, double lo,
                 double hi, const CostModel& model, double raiseA) {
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
double loadReversalMargin(const SearchState& state, double distanceA, double distanceB,
                          int32_t loadB) {
    if (!state.exactRoadLoad || distanceA <= distanceB)
        return 0.0;
    const double room = static_cast<double>(std::max<int32_t>(state.capacity - loadB, 0));
    return state.loadCostPerUnitDistance * room * (distanceA - distanceB);
}

// A route pays a subset row at its second customer of the row. A label with
// one of them may pay later where the other label pays no more: the other has
// none of them (and needs two more) or has paid. That row's charge is A's
// margin, unless A can reach none of the row's other customers any more.
// `onesA` and `onesB` are the labels' CutDuals::oneOfRows; `reach` the
// customers reachable from where both labels stand, null when not known
// transitively (then every customer counts as reachable).
double subsetRowMargin(const SearchState& state, uint64_t onesA, uint64_t onesB,
                       const uint64_t* reach, const uint64_t* a, const uint64_t* b) {
    const CutDuals* cuts = state.subsetRows;
    if (cuts == nullptr)
        return 0.0;
    const auto stride = static_cast<std::size_t>(cuts->rowWordCount);
    auto mayPay = [&](std::size_t r) {
        if (reach == nullptr)
            return true;
        const uint64_t* row = &cuts->rowWords[r * stride];
        uint64_t open = 0;
        for (std::size_t w = 0; w < stride; ++w)
            open |= row[w] & reach[w] & ~a[w];
        return open != 0;
    };
    double margin = 0.0;
    for (uint64_t m = onesA & ~onesB; m != 0; m &= m - 1) {
        const auto r = static_cast<std::size_t>(__builtin_ctzll(m));
        if (mayPay(r))
            margin += cuts->charges[r];
    }
    // Rows past the masks' 64 bits, one by one.
    for (std::size_t r = 64; r < cuts->subsetRows.size(); ++r) {
        if (cuts->visitedOfRow(r, a) == 1 && cuts->visitedOfRow(r, b) != 1 && mayPay(r))
            margin += cuts->charges[r];
    }
    return margin;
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

}  // namespace

bool dominates(const Label& a, const Label& b, const CostModel& model,
               const WordRows& feasibleArcWords, const WordRows& pricingArcWords, bool farkas,
               bool isRoot, bool heuristic, double raiseA) {
    if (!lighterOrEqual(a.load, b.load, model.epsilon))
        return false;
    const WordRows& rows = (isRoot || heuristic) ? pricingArcWords : feasibleArcWords;
    const WordRow& reach = rows[a.path.back().id];
    const std::size_t words =
        std::min({a.visitedWords.size(), b.visitedWords.size(), reach.size()});
    if (!noneOpenOnlyToB(a.visitedWords.data(), b.visitedWords.data(), reach, words))
        return false;
    return costDominates(a, curveKeyOf(a), b, curveKeyOf(b), model, farkas, raiseA);
}

CurveKey curveKeyOf(const Label& label) {
    CurveKey k;
    const CostCurve& curve = label.curve;
    k.size = curve.size();
    if (!curve.empty()) {
        k.firstTime = curve.front().time;
        k.lastTime = curve.back().time;
        k.minTime = HUGE_VAL;  // a time that is not a number is never the earliest
        for (const Breakpoint& point : curve) {
            if (point.time < k.minTime)
                k.minTime = point.time;
        }
        k.firstCost = curve.front().cost;
    }
    k.fuelReducedCost = label.fuelReducedCost;
    k.dualCost = label.dualCost;
    k.prefixDistance = label.prefixDistance;
    return k;
}

namespace {

// The pooled labels that pass the load, open-customer and cost-key tests of
// one direction or the other, when one word holds every customer.
struct QuickScan {
    const int32_t* loads;
    const uint64_t* words;
    const double* costs;
    const double* victimCosts;
    std::size_t size;
    int32_t load;           // the new label's
    uint64_t openToNew;     // reachable customers the new label has not visited
    uint64_t openToPooled;  // reachable customers it has visited
    double cost;            // the new label's cost keys
    double victimCost;
};

// The first position from m on that passes them, or the pool's size. Blocks
// without a branch per label, which the compiler vectorises (wider where the
// processor can); the block that holds a candidate is walked one by one.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
std::size_t nextCandidate(const QuickScan& q, std::size_t m) {
    constexpr std::size_t kBlock = 8;
    while (m + kBlock <= q.size) {
        unsigned candidates = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            const uint64_t pooledWord = q.words[m + k];
            const int32_t pooledLoad = q.loads[m + k];
            candidates |= static_cast<unsigned>(pooledLoad <= q.load) &
                          static_cast<unsigned>((pooledWord & q.openToNew) == 0) &
                          static_cast<unsigned>(!(q.costs[m + k] > q.victimCost));
            candidates |= static_cast<unsigned>(q.load <= pooledLoad) &
                          static_cast<unsigned>((q.openToPooled & ~pooledWord) == 0) &
                          static_cast<unsigned>(!(q.cost > q.victimCosts[m + k]));
        }
        if (candidates != 0)
            break;
        m += kBlock;
    }
    for (; m < q.size; ++m) {
        const uint64_t pooledWord = q.words[m];
        const bool mayDominateNew =
            q.loads[m] <= q.load && (pooledWord & q.openToNew) == 0 && !(q.costs[m] > q.victimCost);
        const bool mayBeDominated = q.load <= q.loads[m] && (q.openToPooled & ~pooledWord) == 0 &&
                                    !(q.cost > q.victimCosts[m]);
        if (mayDominateNew || mayBeDominated)
            break;
    }
    return m;
}

}  // namespace

CostKeys costKeysOf(const CurveKey& key, bool farkas) {
    CostKeys k;
    k.cost = farkas ? key.dualCost : key.fuelReducedCost;
    k.victimCost = !farkas && key.size == 1 ? HUGE_VAL : k.cost;
    return k;
}

bool checkDominance(const Label& label, std::vector<Label>& pool, SearchState& state) {
    const int customer = label.lastCustomer;
    const bool forcedStart = state.hasForcedArcs && customer >= 0 &&
                             static_cast<std::size_t>(customer) < state.forcedStartFlags.size() &&
                             state.forcedStartFlags[customer];
    if (forcedStart)
        return false;
    const double eps = state.model.epsilon;
    // Every label here ends at the new label's last customer: one row for all.
    const WordRows& rows = state.openRows != nullptr           ? *state.openRows
                           : (state.isRoot || state.heuristic) ? state.pricingArcWords
                                                               : *state.feasibleArcWords;
    const WordRow& reach = rows[label.path.back().id];
    PoolKeys* keys = static_cast<std::size_t>(customer) < state.poolKeys.size() &&
                             state.poolKeys[customer].loads.size() == pool.size()
                         ? &state.poolKeys[customer]
                         : nullptr;
    const std::size_t stride = static_cast<std::size_t>(state.wordsPerLabel);
    const CurveKey newKey = curveKeyOf(label);
    const CostKeys newCosts = costKeysOf(newKey, state.farkas);
    const uint64_t newOnes =
        state.subsetRows == nullptr ? 0 : state.subsetRows->oneOfRows(label.visitedWords.data());
    const uint64_t* transitive = state.openRows != nullptr ? reach.data() : nullptr;
    // Most pooled labels fail the load and open-customer tests both ways. With
    // one word of customers and a tolerance below one unit of load (loads are
    // whole units), those tests are two integer comparisons and two masks:
    // skip such labels in a tight loop before the full steps below.
    const bool quickSkip = keys != nullptr && stride == 1 && reach.size() >= 1 &&
                           !label.visitedWords.empty() && eps < 1.0;
    const uint64_t newWord = quickSkip ? label.visitedWords[0] : 0;
    const uint64_t reachWord = quickSkip ? reach[0] : 0;
    std::size_t m = 0;
    while (m < pool.size()) {
        if (quickSkip) {
            const std::size_t size = pool.size();
            m = nextCandidate(
                QuickScan{keys->loads.data(), keys->words.data(), keys->costs.data(),
                          keys->victimCosts.data(), size, label.load, ~newWord & reachWord,
                          newWord & reachWord, newCosts.cost, newCosts.victimCost},
                m);
            if (m >= size)
                break;
        }
        const Label& pooled = pool[m];
        const int32_t pooledLoad = keys ? keys->loads[m] : pooled.load;
        const uint64_t* pooledWords = keys ? &keys->words[m * stride] : pooled.visitedWords.data();
        const std::size_t words =
            keys ? std::min(stride, reach.size())
                 : std::min({pooled.visitedWords.size(), label.visitedWords.size(), reach.size()});
        const uint64_t* newWords = label.visitedWords.data();
        const CostKeys pooledCosts = keys ? CostKeys{keys->costs[m], keys->victimCosts[m]}
                                          : costKeysOf(curveKeyOf(pooled), state.farkas);
        const bool mayDominateNew = lighterOrEqual(pooledLoad, label.load, eps) &&
                                    !(pooledCosts.cost > newCosts.victimCost) &&
                                    noneOpenOnlyToB(pooledWords, newWords, reach, words);
        const bool mayBeDominated = lighterOrEqual(label.load, pooledLoad, eps) &&
                                    !(newCosts.cost > pooledCosts.victimCost) &&
                                    noneOpenOnlyToB(newWords, pooledWords, reach, words);
        if (!mayDominateNew && !mayBeDominated) {
            ++m;
            continue;
        }
        const CurveKey pooledKey = keys ? keys->curves[m] : curveKeyOf(pooled);
        const uint64_t pooledOnes = state.subsetRows == nullptr ? 0
                                    : keys
                                        ? keys->ones[m]
                                        : state.subsetRows->oneOfRows(pooled.visitedWords.data());
        if (mayDominateNew) {
            const double load = loadReversalMargin(state, pooledKey.prefixDistance,
                                                   newKey.prefixDistance, label.load);
            if (costMayDominate(pooledKey, newKey, state.model, state.farkas, load) &&
                costDominates(pooled, pooledKey, label, newKey, state.model, state.farkas,
                              load + subsetRowMargin(state, pooledOnes, newOnes, transitive,
                                                     pooledWords, newWords))) {
                return true;
            }
        }
        const double load = mayBeDominated
                                ? loadReversalMargin(state, newKey.prefixDistance,
                                                     pooledKey.prefixDistance, pooledLoad)
                                : 0.0;
        if (mayBeDominated && costMayDominate(newKey, pooledKey, state.model, state.farkas, load) &&
            costDominates(label, newKey, pooled, pooledKey, state.model, state.farkas,
                          load + subsetRowMargin(state, newOnes, pooledOnes, transitive, newWords,
                                                 pooledWords))) {
            const int32_t id = pooled.labelId;
            if (id >= 0 && static_cast<std::size_t>(id) < state.aliveFlags.size()) {
                state.aliveFlags[id] = 0;
            }
            RouteList& routes = *state.routeList;
            const auto listed = std::find_if(routes.begin(), routes.end(),
                                             [id](const Label& r) { return r.labelId == id; });
            if (listed != routes.end())
                routes.erase(listed);
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(m));
            if (keys) {
                keys->loads.erase(keys->loads.begin() + static_cast<std::ptrdiff_t>(m));
                const auto first = keys->words.begin() + static_cast<std::ptrdiff_t>(m * stride);
                keys->words.erase(first, first + static_cast<std::ptrdiff_t>(stride));
                keys->curves.erase(keys->curves.begin() + static_cast<std::ptrdiff_t>(m));
                keys->ones.erase(keys->ones.begin() + static_cast<std::ptrdiff_t>(m));
                keys->costs.erase(keys->costs.begin() + static_cast<std::ptrdiff_t>(m));
                keys->victimCosts.erase(keys->victimCosts.begin() + static_cast<std::ptrdiff_t>(m));
            }
            continue;
        }
        ++m;
    }
    return false;
}

void addToPool(const Label& label, std::vector<Label>& pool, SearchState& state) {
    const int customer = label.lastCustomer;
    if (customer >= 0 && static_cast<std::size_t>(customer) < state.poolKeys.size()) {
        PoolKeys& keys = state.poolKeys[customer];
        if (keys.loads.size() == pool.size()) {
            keys.loads.push_back(label.load);
            keys.curves.push_back(curveKeyOf(label));
            const CostKeys costs = costKeysOf(keys.curves.back(), state.farkas);
            keys.costs.push_back(costs.cost);
            keys.victimCosts.push_back(costs.victimCost);
            keys.ones.push_back(state.subsetRows == nullptr
                                    ? 0
                                    : state.subsetRows->oneOfRows(label.visitedWords.data()));
            for (int w = 0; w < state.wordsPerLabel; ++w) {
                keys.words.push_back(static_cast<std::size_t>(w) < label.visitedWords.size()
                                         ? label.visitedWords[w]
                                         : 0);
            }
        }
    }
    pool.push_back(label);
}

void collectRoute(const Label& label, SearchState& state) {
    RouteList& routes = *state.routeList;
    const double eps = state.model.epsilon;
    if (!(label.reducedCost < -eps))
        return;
    const bool hasRoom = static_cast<int>(routes.size()) < state.maxRoutesPerCall;
    if (!hasRoom && (routes.empty() || !(label.reducedCost < routes.back().reducedCost)))
        return;
    // Inserting behind its equals keeps the list in route order, as sorting would.
    const auto at = std::upper_bound(routes.begin(), routes.end(), label, routeBefore);
    routes.insert(at, label);
    if (!hasRoom)
        routes.pop_back();
}

}  // namespace fleet
