#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cuts/RouteCuts.h"

namespace fleet {
namespace {

ArcFlows flowsOf(int n, const std::vector<std::pair<std::vector<int>, double>>& routes) {
    ArcFlows flows;
    flows.n = n;
    flows.values.assign(static_cast<std::size_t>(n + 1) * (n + 1), 0.0);
    for (const auto& [ids, value] : routes)
        addRouteFlow(flows, ids, value);
    return flows;
}

TEST(CapacityCuts, EntriesCountEveryStretchInsideTheSet) {
    const std::vector<uint8_t> set = {1, 1, 0, 1, 0};
    struct Case {
        std::vector<int> route;
        int entries;
    };
    for (const Case& c : {Case{{2, 4}, 0}, Case{{0, 1, 3}, 1}, Case{{2, 0, 1}, 1},
                          Case{{0, 2, 3}, 2}, Case{{3, 4, 0, 2, 1}, 3}, Case{{}, 0}}) {
        EXPECT_EQ(entriesInto(set, c.route), c.entries);
    }
}

// Three customers of 5 in vehicles of 10, each pair on half a route: every
// customer is served, every route fits, and the three together are entered
// 1.5 times where two vehicles must enter them. The fourth, alone on its
// route, is in no violated set; no pair is violated.
TEST(CapacityCuts, FindsTheSetThatHalfRoutesServeWithTooFewVehicles) {
    const ArcFlows flows = flowsOf(4, {{{0, 1}, 0.5}, {{1, 2}, 0.5}, {{2, 0}, 0.5}, {{3}, 1.0}});
    EXPECT_DOUBLE_EQ(flows.at(-1, 0), 0.5);
    EXPECT_DOUBLE_EQ(flows.at(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(flows.at(2, 1), 0.0);
    EXPECT_DOUBLE_EQ(flows.at(3, -1), 1.0);
    const std::vector<CapacitySet> sets = findCapacitySets(flows, {5, 5, 5, 5}, 10, 10, 0.05);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].members, (std::vector<uint8_t>{1, 1, 1, 0}));
    EXPECT_EQ(sets[0].vehicles, 2);
    EXPECT_NEAR(sets[0].violation, 0.5, 1e-12);

    // An integral solution that respects capacity violates none.
    EXPECT_TRUE(
        findCapacitySets(flowsOf(4, {{{0, 1}, 1.0}, {{2, 3}, 1.0}}), {5, 5, 5, 5}, 10, 10, 0.05)
            .empty());
    // Below the violation asked for, none either; with no capacity, none.
    EXPECT_TRUE(findCapacitySets(flows, {5, 5, 5, 5}, 10, 10, 0.6).empty());
    EXPECT_TRUE(findCapacitySets(flows, {5, 5, 5, 5}, 0, 10, 0.05).empty());
}

TEST(SubsetRows, FoundWhereHalfRoutesServeTwoOfThreeTooOften) {
    const std::vector<std::vector<int>> ids = {{0, 1}, {1, 2}, {2, 0}, {3}};
    std::vector<ValuedRoute> routes;
    for (std::size_t r = 0; r < ids.size(); ++r)
        routes.push_back({&ids[r], r < 3 ? 0.5 : 1.0});
    const std::vector<SubsetRow> rows = findSubsetRows(4, routes, 10, 0.05);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].members, (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_NEAR(rows[0].violation, 0.5, 1e-12);
    EXPECT_TRUE(findSubsetRows(4, routes, 10, 0.6).empty());

    // A route pays a row once, from its second customer of the three on.
    const std::array<int32_t, 3> triple = {0, 1, 2};
    EXPECT_EQ(subsetRowCoefficient(triple, {3, 0}), 0);
    EXPECT_EQ(subsetRowCoefficient(triple, {1, 3, 0}), 1);
    EXPECT_EQ(subsetRowCoefficient(triple, {2, 1, 0}), 1);
    CutDuals duals;
    duals.n = 4;
    duals.addSubsetRow(triple, 2.0);
    duals.addSubsetRow({1, 2, 3}, 0.5);
    duals.addSubsetRow({0, 2, 3}, -1.0);  // a dual of the wrong sign charges nothing
    const std::vector<Stop> path = {{2}, {3}, {0}};
    EXPECT_DOUBLE_EQ(duals.subsetRowCharge(path), 2.0 + 0.5);
    const uint64_t visited = 0b1101;  // customers 0, 2 and 3
    EXPECT_EQ(duals.visitedOfRow(0, &visited), 2);
    EXPECT_EQ(duals.visitedOfRow(1, &visited), 2);
}

// A route that comes back to a customer (an ng-route) counts every visit: a
// capacity cut each arc by which it enters the set, a subset row every visit
// of its customers, and the prices of a search charge the same.
TEST(RouteCuts, RepeatedVisitsCountInTheCoefficientsAsInThePrices) {
    const std::vector<uint8_t> set = {1, 0, 0, 1};  // customers 0 and 3
    const std::array<int32_t, 3> triple = {0, 1, 2};
    CutDuals duals;
    duals.n = 4;
    duals.addCapacitySet(set, 1.0);
    duals.addSubsetRow(triple, 1.0);
    struct Case {
        std::vector<int> route;
        int entries;
        int subsetRow;
    };
    for (const Case& c :
         {Case{{0, 1, 0}, 2, 1}, Case{{0, 3, 0}, 1, 1}, Case{{3, 2, 3}, 2, 0},
          Case{{1, 3, 1, 3}, 2, 1}, Case{{0, 1, 0, 1, 0}, 3, 1}, Case{{3, 1, 3}, 2, 0}}) {
        EXPECT_EQ(entriesInto(set, c.route), c.entries);
        EXPECT_EQ(subsetRowCoefficient(triple, c.route), c.subsetRow);
        std::vector<Stop> path;
        double arcTerms = 0.0;
        for (std::size_t k = 0; k < c.route.size(); ++k) {
            path.push_back({c.route[k]});
            arcTerms += duals.at(k == 0 ? -1 : c.route[k - 1], c.route[k]);
        }
        EXPECT_DOUBLE_EQ(arcTerms, -1.0 * c.entries);
        EXPECT_DOUBLE_EQ(duals.subsetRowCharge(path), 1.0 * c.subsetRow);
    }
    // The separation counts the visits too: 0 3 0 makes two visits to the
    // row of 0, 1 and 2, and with 1 2 it takes 1.2 of it.
    const std::vector<std::vector<int>> ids = {{0, 3, 0}, {1, 2}};
    const std::vector<ValuedRoute> routes = {{&ids[0], 0.6}, {&ids[1], 0.6}};
    const std::vector<SubsetRow> rows = findSubsetRows(4, routes, 10, 0.05);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].members, triple);
    EXPECT_NEAR(rows[0].violation, 0.2, 1e-12);
    EXPECT_TRUE(repeatsCustomer(ids[0]));
    EXPECT_FALSE(repeatsCustomer(ids[1]));
}

// A row with a memory counts two visits only with nothing but its memory's
// customers between them; the master's coefficient and the pricing's charge
// agree on every route, repeated visits too. A full row (no memory) is the
// row as before.
TEST(SubsetRows, AMemoryForgetsAVisitOutsideItAndPricesAsItCounts) {
    const std::array<int32_t, 3> triple = {0, 1, 2};
    const std::vector<uint8_t> memory = {1, 1, 1, 1, 0, 0};  // 4 and 5 outside
    CutDuals limited;
    limited.n = 6;
    limited.addSubsetRow(triple, 2.0, memory);
    CutDuals full;
    full.n = 6;
    full.addSubsetRow(triple, 2.0);
    EXPECT_TRUE(limited.limitedMemory);
    EXPECT_FALSE(full.limitedMemory);
    struct Case {
        std::vector<int> route;
        int withMemory;
        int withoutMemory;
        bool oneVisitAtTheEnd;  // with the memory
    };
    for (const Case& c : {Case{{0, 3, 1}, 1, 1, false}, Case{{0, 4, 1}, 0, 1, true},
                          Case{{0, 4, 1, 2}, 1, 1, false}, Case{{0, 1}, 1, 1, false},
                          Case{{3, 0, 5, 4, 2}, 0, 1, true}, Case{{0, 4, 0}, 0, 1, true},
                          Case{{0, 3, 0}, 1, 1, false}, Case{{0, 4}, 0, 0, false},
                          Case{{4, 5, 3}, 0, 0, false}, Case{{0, 1, 4, 2}, 1, 1, false}}) {
        std::vector<Stop> path;
        for (int id : c.route)
            path.push_back({id});
        EXPECT_EQ(subsetRowCoefficient(triple, c.route, memory), c.withMemory);
        EXPECT_EQ(subsetRowCoefficient(triple, c.route), c.withoutMemory);
        EXPECT_DOUBLE_EQ(limited.subsetRowCharge(path), 2.0 * c.withMemory);
        EXPECT_DOUBLE_EQ(full.subsetRowCharge(path), 2.0 * c.withoutMemory);
        EXPECT_EQ(limited.oneOfRowsOnPath(path), c.oneVisitAtTheEnd ? 1u : 0u);
    }
}

// The memory a separated row gets keeps what the LP's routes take of it:
// each route that pays the full row pays the limited one.
TEST(SubsetRows, TheSeparatedMemoryKeepsTheViolation) {
    const std::vector<std::vector<int>> ids = {{0, 3, 1, 6}, {1, 4, 5, 2}, {0, 7, 2}, {8, 9}};
    const std::vector<ValuedRoute> routes = {
        {&ids[0], 0.5}, {&ids[1], 0.5}, {&ids[2], 0.5}, {&ids[3], 1.0}};
    const std::vector<SubsetRow> rows = findSubsetRows(10, routes, 10, 0.05);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].members, (std::array<int32_t, 3>{0, 1, 2}));
    const std::vector<uint8_t> memory = subsetRowMemory(10, rows[0].members, routes);
    EXPECT_EQ(memory, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 1, 0, 0}));
    double taken = 0.0;
    for (const ValuedRoute& route : routes)
        taken += route.value * subsetRowCoefficient(rows[0].members, *route.ids, memory);
    EXPECT_NEAR(taken - 1.0, rows[0].violation, 1e-12);
}

TEST(CapacityCuts, DualsCreditEveryArcIntoTheSetAndNoOther) {
    CutDuals duals;
    duals.n = 3;
    duals.addCapacitySet({1, 0, 1}, 2.0);
    duals.addCapacitySet({0, 1, 0}, 0.5);
    // From the depot into the set, from outside into it; not within it.
    EXPECT_DOUBLE_EQ(duals.at(-1, 0), -2.0);
    EXPECT_DOUBLE_EQ(duals.at(-1, 1), -0.5);
    EXPECT_DOUBLE_EQ(duals.at(1, 2), -2.0);
    EXPECT_DOUBLE_EQ(duals.at(0, 2), 0.0);
    EXPECT_DOUBLE_EQ(duals.at(0, 1), -0.5);
    EXPECT_DOUBLE_EQ(duals.at(2, 1), -0.5);

    // A customer stays open while the credits on its arcs can pay for it.
    const std::vector<double> closing = closingDuals({1.0, 1.0, 1.0}, duals);
    EXPECT_DOUBLE_EQ(closing[0], 1.0 - 2.0 - 0.5);
    EXPECT_DOUBLE_EQ(closing[1], 1.0 - 0.5 - 2.0);
    EXPECT_DOUBLE_EQ(closing[2], 1.0 - 2.0 - 0.5);
    EXPECT_EQ(closingDuals({1.0, 2.0}, CutDuals{}), (std::vector<double>{1.0, 2.0}));
}

}  // namespace
}  // namespace fleet
