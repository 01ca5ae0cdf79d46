#include "labelling/Dominance.h"

#include <gtest/gtest.h>

#include "labelling/CostCurve.h"
#include "labelling/Extension.h"
#include "labelling/LabellingFixtures.h"

namespace fleet {
namespace {

using testing::fullMatrix;
using testing::makeCustomer;

constexpr int kN = 3;

// Labels ending at customer 0. Customer 1 is the one visited by A only,
// customer 2 is never visited.
Label atCustomerZero(int32_t id, std::vector<int> visited, int32_t load) {
    Label l(id, 0, std::vector<bool>(kN, false));
    l.visitedWords.assign(1, 0);
    for (int v : visited) {
        l.visited[v] = true;
        l.visitedWords[0] |= uint64_t{1} << v;
    }
    l.path = {makeCustomer(0, 0.0, 1e5, 1, 0, {0, 1, 1}, 1, 1)};
    l.load = load;
    return l;
}

// A curve of one breakpoint: time and cost (which is also fuelReducedCost).
Label point(int32_t id, double time, double cost, int32_t load = 10,
            std::vector<int> visited = {0}) {
    Label l = atCustomerZero(id, std::move(visited), load);
    l.curve = {{.speed = 20.0, .time = time, .distance = 0, .cost = cost}};
    l.fuelReducedCost = cost;
    l.dualCost = cost;
    return l;
}

// A real road curve: one customer 10 km out, window [0, 2000], reached at the
// lower speed (652 s) and sped up to 25 m/s (400 s). `shift` lowers every cost.
Label curved(int32_t id, double shift = 0.0) {
    const CostModel model = roadCostModel();
    Label l = atCustomerZero(id, {0}, 0);
    l.path.clear();
    const BitMatrix none = fullMatrix(kN, false);
    const BitMatrix all = fullMatrix(kN, true);
    const std::vector<double> pi(kN, -1.0);
    extendLabel(l, makeCustomer(0, 0.0, 2000.0, 10, 0, {0, 1, 1}, 10000, 10000), pi, 0.0, model,
                none, all, false, 100.0);
    buildCostCurve(l, model, false);
    for (Breakpoint& point : l.curve)
        point.cost -= shift;
    l.fuelReducedCost -= shift;
    return l;
}

class Dominance : public ::testing::Test {
  protected:
    bool dom(const Label& a, const Label& b, bool farkas = false, bool isRoot = true,
             bool heuristic = false) {
        return dominates(a, b, model, feasible, pricing, farkas, isRoot, heuristic);
    }
    CostModel model = roadCostModel();
    WordRows feasible = WordRows(kN, WordRow(1, 0b111));
    WordRows pricing = WordRows(kN, WordRow(1, 0b111));
};

TEST_F(Dominance, HeavierLabelNeverDominates) {
    EXPECT_FALSE(dom(point(1, 100.0, -50.0, 11), point(2, 200.0, 0.0, 10)));
    EXPECT_TRUE(dom(point(1, 100.0, -50.0, 10), point(2, 200.0, 0.0, 10)));
    EXPECT_FALSE(dom(point(1, 100.0, -50.0, 11), point(2, 200.0, 0.0, 10), true));
}

TEST_F(Dominance, CustomerVisitedOnlyByTheDominatorMattersWhenReachable) {
    const Label a = point(1, 100.0, -50.0, 10, {0, 1});
    const Label b = point(2, 200.0, 0.0, 10, {0});
    EXPECT_FALSE(dom(a, b));
    pricing[0][0] = 0b101;  // 1 not reachable from 0 in the search's graph
    EXPECT_TRUE(dom(a, b, false, true, false));
    EXPECT_TRUE(dom(a, b, false, false, true));
    // Away from the root the exact search asks the unreduced arc set.
    EXPECT_FALSE(dom(a, b, false, false, false));
    feasible[0][0] = 0b101;
    EXPECT_TRUE(dom(a, b, false, false, false));
    // A customer visited by both, or by B only, is no obstacle.
    EXPECT_TRUE(dom(point(1, 100.0, -50.0, 10, {0}), point(2, 200.0, 0.0, 10, {0, 1})));
}

TEST_F(Dominance, FarkasComparesDualCostAndTimeWithEquality) {
    struct Case {
        double dualA, timeA;
        bool expected;
    } cases[] = {
        {-5.0, 100.0, true},  {-4.0, 100.0, true},  // equal values dominate
        {-3.0, 100.0, false}, {-4.0, 101.0, false}, {-9.0, 90.0, true},
    };
    const Label b = point(2, 100.0, -4.0);
    for (const Case& c : cases) {
        EXPECT_EQ(dom(point(1, c.timeA, c.dualA), b, true), c.expected)
            << c.dualA << " " << c.timeA;
    }
}

TEST_F(Dominance, SingleBreakpoints) {
    // Equal time and cost: each dominates the other.
    EXPECT_TRUE(dom(point(1, 100.0, -4.0), point(2, 100.0, -4.0)));
    // A earlier waits until B's time and pays the driver for it.
    const double wait = 50.0 * model.driverCostPerSecond;
    EXPECT_TRUE(dom(point(1, 50.0, -4.0 - wait - 1e-9), point(2, 100.0, -4.0)));
    EXPECT_FALSE(dom(point(1, 50.0, -4.0 - wait + 1e-3), point(2, 100.0, -4.0)));
    EXPECT_FALSE(dom(point(1, 101.0, -9.0), point(2, 100.0, -4.0)));
}

TEST_F(Dominance, OneSidedBreakpoints) {
    const Label b = curved(2);
    ASSERT_GE(b.curve.size(), 2u);
    // A of one breakpoint must be no later than B's first and cheaper by the wait.
    EXPECT_TRUE(dom(point(1, b.curve[0].time, b.fuelReducedCost), b));
    EXPECT_FALSE(dom(point(1, b.curve[0].time + 1.0, b.fuelReducedCost - 10.0), b));
    // B of one breakpoint: A's first breakpoint no later than B, waiting to it.
    const Label a = curved(1);
    const double late = a.curve[0].time + 10.0;
    const double waitCost = 10.0 * model.driverCostPerSecond;
    EXPECT_TRUE(dom(a, point(2, late, a.curve[0].cost + waitCost + 1e-9)));
    EXPECT_FALSE(dom(a, point(2, late, a.curve[0].cost + waitCost - 1e-3)));
    // Between A's breakpoints: A reaches B's time only by its second breakpoint.
    const double between = (a.curve[0].time + a.curve[1].time) / 2.0;
    const double fromSecond = (between - a.curve[1].time) * model.driverCostPerSecond;
    EXPECT_TRUE(dom(a, point(2, between, a.curve[1].cost + fromSecond + 1e-9)));
    EXPECT_FALSE(dom(a, point(2, between, a.curve[1].cost + fromSecond - 1e-3)));
    EXPECT_FALSE(dom(a, point(2, a.curve.back().time - 1.0, 1e6)));
}

TEST_F(Dominance, CurvesOfSeveralBreakpoints) {
    const Label b = curved(2);
    ASSERT_GE(b.curve.size(), 2u);
    // Identical curves: neither dominates the other.
    EXPECT_FALSE(dom(curved(1), b));
    EXPECT_FALSE(dom(b, curved(1)));
    // Cheaper everywhere by a constant: dominates, and not the other way.
    EXPECT_TRUE(dom(curved(1, 0.5), b));
    EXPECT_FALSE(dom(b, curved(1, 0.5)));
    // Cheaper but unable to get as early as B.
    Label late = curved(1, 0.5);
    late.curve.back().time += 1.0;
    EXPECT_FALSE(dom(late, b));
}

TEST_F(Dominance, SeaCurvesOfSeveralBreakpoints) {
    model = seaCostModel(20.0);
    Label b = atCustomerZero(2, {0}, 0);
    b.path.clear();
    const std::vector<double> pi(kN, -100.0);
    extendLabel(b, makeCustomer(0, 0.0, 100.0, 10, 0, {0, 1, 1}, 500, 500), pi, 0.0, model,
                fullMatrix(kN, false), fullMatrix(kN, true), false, 100.0);
    buildCostCurve(b, model, false);
    ASSERT_GE(b.curve.size(), 2u);
    Label a = b;
    a.labelId = 1;
    EXPECT_FALSE(dom(a, b));
    for (Breakpoint& point : a.curve)
        point.cost -= 0.5;
    a.fuelReducedCost -= 0.5;
    EXPECT_TRUE(dom(a, b));
    EXPECT_FALSE(dom(b, a));
}

// The search's side of dominance: pool, alive flags and route list.
class Pool : public ::testing::Test {
  protected:
    void SetUp() override {
        state.model = roadCostModel();
        state.feasibleArcWords = &words;
        state.pricingArcWords = words;
        state.isRoot = true;
        state.aliveFlags.assign(10, 1);
        state.routeList = &routes;
        state.maxRoutesPerCall = 3;
        state.forcedStartFlags.assign(kN, false);
    }
    std::vector<int32_t> ids(const std::vector<Label>& labels) {
        std::vector<int32_t> v;
        for (const Label& l : labels)
            v.push_back(l.labelId);
        return v;
    }
    Label route(int32_t id, double reducedCost) {
        Label l = point(id, 100.0, reducedCost);
        l.reducedCost = reducedCost;
        return l;
    }

    WordRows words = WordRows(kN, WordRow(1, 0b111));
    RouteList routes;
    SearchState state;
};

TEST_F(Pool, DominatedNewLabelLeavesThePoolAsItIs) {
    std::vector<Label> pool = {point(1, 100.0, -10.0), point(2, 50.0, -1.0)};
    EXPECT_TRUE(checkDominance(point(3, 150.0, -5.0), pool, state));
    EXPECT_EQ(ids(pool), (std::vector<int32_t>{1, 2}));
}

TEST_F(Pool, MutualDominanceKeepsThePooledLabel) {
    std::vector<Label> pool = {point(1, 100.0, -4.0)};
    EXPECT_TRUE(checkDominance(point(2, 100.0, -4.0), pool, state));
    EXPECT_EQ(ids(pool), (std::vector<int32_t>{1}));
    EXPECT_EQ(state.aliveFlags[1], 1);
}

TEST_F(Pool, DominatedPooledLabelsLeavePoolListAndAliveSet) {
    // 1 and 3 are dominated by the new label 5; 2 is not (earlier).
    std::vector<Label> pool = {route(1, -1.0), route(2, -2.0), route(3, -3.0)};
    pool[1].curve[0].time = 10.0;
    routes = {route(3, -3.0), route(2, -2.0), route(1, -1.0)};
    EXPECT_FALSE(checkDominance(route(5, -6.0), pool, state));
    EXPECT_EQ(ids(pool), (std::vector<int32_t>{2}));
    EXPECT_EQ(ids(routes), (std::vector<int32_t>{2}));
    EXPECT_EQ(state.aliveFlags[1], 0);
    EXPECT_EQ(state.aliveFlags[2], 1);
    EXPECT_EQ(state.aliveFlags[3], 0);
}

TEST_F(Pool, OpenCustomersAreJudgedByTheSearchGraphInTheHeuristicSearch) {
    // The pooled label has visited customer 1, which the search's graph does
    // not lead to from customer 0, but the unreduced arc set does.
    state.pricingArcWords[0][0] = 0b101;
    const Label pooled = point(1, 100.0, -50.0, 10, {0, 1});
    for (bool heuristic : {false, true}) {
        state.isRoot = false;
        state.heuristic = heuristic;
        std::vector<Label> pool = {pooled};
        EXPECT_EQ(checkDominance(point(2, 200.0, 0.0, 10, {0}), pool, state), heuristic);
    }
}

// A subset row over all three customers charges a route at its second of
// them. The new label has one, the pooled label two and has paid: the new one
// pays when it goes on to customer 2 and the pooled one does not, so it
// dominates only when it is cheaper by the charge too.
TEST_F(Pool, SubsetRowChargeStillToComeCountsAgainstTheDominator) {
    for (const double charge : {60.0, 40.0}) {
        CutDuals duals;
        duals.n = kN;
        duals.addSubsetRow({0, 1, 2}, charge);
        state.subsetRows = &duals;
        std::vector<Label> pool = {point(1, 200.0, 0.0, 10, {0, 1})};
        EXPECT_FALSE(checkDominance(point(2, 100.0, -50.0, 10, {0}), pool, state));
        EXPECT_EQ(pool.size(), charge > 50.0 ? 1u : 0u) << charge;
    }
    // Where customers 1 and 2 cannot be reached at all (the bounded search
    // knows), neither label pays again: the cheaper one dominates.
    const WordRows reachable(kN, WordRow(1, 0b001));
    state.openRows = &reachable;
    CutDuals duals;
    duals.n = kN;
    duals.addSubsetRow({0, 1, 2}, 60.0);
    state.subsetRows = &duals;
    std::vector<Label> pool = {point(1, 200.0, 0.0, 10, {0, 1})};
    EXPECT_FALSE(checkDominance(point(2, 100.0, -50.0, 10, {0}), pool, state));
    EXPECT_TRUE(pool.empty());
}

TEST_F(Pool, ForcedStartPoolIsNotTested) {
    state.hasForcedArcs = true;
    state.forcedStartFlags[0] = true;
    std::vector<Label> pool = {point(1, 100.0, -10.0)};
    EXPECT_FALSE(checkDominance(point(2, 150.0, -5.0), pool, state));
    EXPECT_FALSE(checkDominance(point(3, 50.0, -50.0), pool, state));
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(Pool, RouteListKeepsTheBestInOrder) {
    const double eps = state.model.epsilon;
    collectRoute(route(1, -eps), state);  // not below -epsilon
    collectRoute(route(2, -2.0), state);
    collectRoute(route(3, -1.0), state);
    collectRoute(route(4, -3.0), state);
    EXPECT_EQ(ids(routes), (std::vector<int32_t>{4, 2, 3}));
    collectRoute(route(5, -1.0), state);  // full: equal to the last is not enough
    EXPECT_EQ(ids(routes), (std::vector<int32_t>{4, 2, 3}));
    collectRoute(route(6, -2.5), state);  // strictly better: the last leaves
    EXPECT_EQ(ids(routes), (std::vector<int32_t>{4, 6, 2}));
    collectRoute(route(7, -2.0 * eps), state);
    EXPECT_EQ(ids(routes), (std::vector<int32_t>{4, 6, 2}));
}

}  // namespace
}  // namespace fleet
