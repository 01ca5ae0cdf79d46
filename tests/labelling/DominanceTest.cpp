#include "labelling/Dominance.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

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
    Label l;
    l.labelId = id;
    l.visited.assign(1, 0);
    for (int v : visited)
        setBit(l.visited.data(), v);
    l.path = {Stop{0}};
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
    const std::vector<Customer> customers = {
        makeCustomer(0, 0.0, 2000.0, 10, 0, {0, 1, 1}, 10000, 10000)};
    const BitMatrix none = fullMatrix(kN, false);
    const BitMatrix all = fullMatrix(kN, true);
    PricingDuals duals = PricingDuals::none(kN);
    duals.pi.assign(kN, -1.0);
    const LabelMaker maker(customers, model, none, all, 100.0);
    Label l;
    l.labelId = id;
    maker.root(0, duals, l);
    maker.price(l, false);
    for (Breakpoint& point : l.curve)
        point.cost -= shift;
    l.fuelReducedCost -= shift;
    return l;
}

// The search's own graph (`pricing`) decides which customers are open at the
// root and in the heuristic search; the exact search away from the root asks
// the unreduced arc set (`feasible`).
class Dominance : public ::testing::Test {
  protected:
    bool dom(const Label& a, const Label& b, bool farkas = false) {
        return domOver(pricing, a, b, farkas);
    }
    bool domOver(const WordRows& reach, const Label& a, const Label& b, bool farkas = false) {
        DominanceRules rules;
        rules.model = model;
        rules.reach = &reach;
        rules.farkas = farkas;
        return dominates(a, b, rules);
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
    EXPECT_TRUE(domOver(pricing, a, b));
    // Away from the root the exact search asks the unreduced arc set.
    EXPECT_FALSE(domOver(feasible, a, b));
    feasible[0][0] = 0b101;
    EXPECT_TRUE(domOver(feasible, a, b));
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
    const std::vector<Customer> customers = {
        makeCustomer(0, 0.0, 100.0, 10, 0, {0, 1, 1}, 500, 500)};
    const BitMatrix none = fullMatrix(kN, false);
    const BitMatrix all = fullMatrix(kN, true);
    PricingDuals duals = PricingDuals::none(kN);
    duals.pi.assign(kN, -100.0);
    const LabelMaker maker(customers, model, none, all, 100.0);
    Label b;
    b.labelId = 2;
    maker.root(0, duals, b);
    maker.price(b, false);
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

// The search's side of dominance: the pool of one customer, the labels that
// leave it and the route list.
class Pool : public ::testing::Test {
  protected:
    void SetUp() override {
        rules.model = roadCostModel();
        rules.reach = &words;
        pool.reset(1);
    }
    uint32_t store(const Label& l) {
        const uint32_t slot = labels.take();
        labels.at(slot) = l;
        return slot;
    }
    void fill(const std::vector<Label>& pooled) {
        for (const Label& l : pooled) {
            const uint32_t slot = store(l);
            addToPool(slot, labels.at(slot), pool, rules);
        }
    }
    bool check(const Label& l) { return checkDominance(l, pool, labels, rules, dropped); }
    std::vector<int32_t> ids(const LabelPool& p) {
        std::vector<int32_t> v;
        for (std::size_t m = 0; m < p.size(); ++m) {
            if (!p.erased(m))
                v.push_back(labels.at(p.slot(m)).labelId);
        }
        return v;
    }
    std::vector<int32_t> ids(const std::vector<uint32_t>& slots) {
        std::vector<int32_t> v;
        for (const uint32_t slot : slots)
            v.push_back(labels.at(slot).labelId);
        return v;
    }
    std::vector<int32_t> ids(const RouteList& routes) {
        std::vector<int32_t> v;
        for (const Label& l : routes)
            v.push_back(l.labelId);
        return v;
    }
    Label route(int32_t id, double reducedCost) {
        Label l = point(id, 100.0, reducedCost);
        l.reducedCost = reducedCost;
        return l;
    }

    WordRows words = WordRows(kN, WordRow(1, 0b111));
    DominanceRules rules;
    LabelStore labels;
    LabelPool pool;
    std::vector<uint32_t> dropped;
};

TEST_F(Pool, DominatedNewLabelLeavesThePoolAsItIs) {
    fill({point(1, 100.0, -10.0), point(2, 50.0, -1.0)});
    EXPECT_TRUE(check(point(3, 150.0, -5.0)));
    EXPECT_EQ(ids(pool), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(dropped.empty());
}

TEST_F(Pool, MutualDominanceKeepsThePooledLabel) {
    fill({point(1, 100.0, -4.0)});
    EXPECT_TRUE(check(point(2, 100.0, -4.0)));
    EXPECT_EQ(ids(pool), (std::vector<int32_t>{1}));
    EXPECT_TRUE(dropped.empty());
}

TEST_F(Pool, DominatedPooledLabelsLeaveThePoolAndAreReported) {
    // 1 and 3 are dominated by the new label 5; 2 is not (earlier).
    std::vector<Label> pooled = {route(1, -1.0), route(2, -2.0), route(3, -3.0)};
    pooled[1].curve[0].time = 10.0;
    fill(pooled);
    EXPECT_FALSE(check(route(5, -6.0)));
    EXPECT_EQ(ids(pool), (std::vector<int32_t>{2}));
    EXPECT_EQ(ids(dropped), (std::vector<int32_t>{1, 3}));
}

TEST_F(Pool, OpenCustomersAreJudgedByTheSearchGraphInTheHeuristicSearch) {
    // The pooled label has visited customer 1, which the search's graph does
    // not lead to from customer 0, but the unreduced arc set does. Away from
    // the root the heuristic search judges by its graph, the exact search by
    // the unreduced arc set.
    WordRows searchGraph = words;
    searchGraph[0][0] = 0b101;
    const Label pooled = point(1, 100.0, -50.0, 10, {0, 1});
    for (bool heuristic : {false, true}) {
        rules.reach = heuristic ? &searchGraph : &words;
        pool.reset(1);
        fill({pooled});
        EXPECT_EQ(check(point(2, 200.0, 0.0, 10, {0})), heuristic);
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
        rules.subsetRows = &duals;
        pool.reset(1);
        fill({point(1, 200.0, 0.0, 10, {0, 1})});
        EXPECT_FALSE(check(point(2, 100.0, -50.0, 10, {0})));
        EXPECT_EQ(pool.live(), charge > 50.0 ? 1u : 0u) << charge;
    }
    // Where customers 1 and 2 cannot be reached at all (the bounded search
    // knows), neither label pays again: the cheaper one dominates.
    const WordRows reachable(kN, WordRow(1, 0b001));
    rules.reach = &reachable;
    rules.reachIsTransitive = true;
    CutDuals duals;
    duals.n = kN;
    duals.addSubsetRow({0, 1, 2}, 60.0);
    rules.subsetRows = &duals;
    pool.reset(1);
    fill({point(1, 200.0, 0.0, 10, {0, 1})});
    EXPECT_FALSE(check(point(2, 100.0, -50.0, 10, {0})));
    EXPECT_TRUE(pool.empty());
}

// Two orders of customers 1 and 2 before 0, and a subset row over 1, 3 and 4
// whose memory leaves customer 2 out. 2, 1, 0 keeps its visit of 1 and pays
// the row at 3 or 4; 1, 2, 0 has forgotten it and pays only at both. Over the
// same customers the two count the row differently, so the first dominates
// the second only when it is cheaper by the charge it may still pay.
TEST(DominanceWithMemory, AVisitStillCountedIsAChargeStillToCome) {
    const int n = 5;
    const WordRows reach(n, WordRow(1, 0b11111));
    auto ending = [](std::vector<int> order, double cost) {
        Label l = point(1, 100.0, cost, 10, {0, 1, 2});
        l.path.clear();
        for (int c : order)
            l.path.push_back(Stop{c});
        return l;
    };
    const Label keeps = ending({2, 1, 0}, 100.0);
    const Label forgot = ending({1, 2, 0}, 140.0);
    for (const double charge : {60.0, 30.0}) {
        CutDuals duals;
        duals.n = n;
        duals.addSubsetRow({1, 3, 4}, charge, {1, 1, 0, 1, 1});
        EXPECT_EQ(duals.oneOfRowsOnPath(keeps.path), 1u);
        EXPECT_EQ(duals.oneOfRowsOnPath(forgot.path), 0u);
        DominanceRules rules;
        rules.model = roadCostModel();
        rules.reach = &reach;
        rules.subsetRows = &duals;
        EXPECT_EQ(dominates(keeps, forgot, rules), charge < 40.0) << charge;
        // The other way round the forgetful one pays no more than the other.
        EXPECT_FALSE(dominates(forgot, keeps, rules));
    }
}

TEST_F(Pool, RouteListKeepsTheBestInOrder) {
    const double eps = rules.model.epsilon;
    RouteList given;
    RouteCollector routes(given, 3, eps);
    RouteList written;
    auto offer = [&](int32_t id, double reducedCost) {
        const Label l = route(id, reducedCost);
        routes.offer(l, store(l));
        routes.write(labels, written);
        return ids(written);
    };
    offer(1, -eps);  // not below -epsilon
    offer(2, -2.0);
    offer(3, -1.0);
    EXPECT_EQ(offer(4, -3.0), (std::vector<int32_t>{4, 2, 3}));
    // Full: equal to the last is not enough.
    EXPECT_EQ(offer(5, -1.0), (std::vector<int32_t>{4, 2, 3}));
    // Strictly better: the last leaves.
    EXPECT_EQ(offer(6, -2.5), (std::vector<int32_t>{4, 6, 2}));
    EXPECT_EQ(offer(7, -2.0 * eps), (std::vector<int32_t>{4, 6, 2}));
    // A route whose label is dominated leaves the list.
    routes.remove(6);
    routes.write(labels, written);
    EXPECT_EQ(ids(written), (std::vector<int32_t>{4, 2}));
}

}  // namespace
}  // namespace fleet
