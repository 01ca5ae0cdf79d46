#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "labelling/LabellingFixtures.h"
#include "labelling/SearchFixtures.h"

namespace fleet {
namespace {

using testing::dualsOf;
using testing::pathIds;
using testing::readGenerated;
using testing::searchHow;
using testing::searchInputFor;
using testing::searchRoutes;

InstanceData roadInstance(int customers, uint32_t seed = 7) {
    GeneratorOptions o;
    o.seed = seed;
    o.customers = customers;
    return readGenerated(generateInstance(o), Fleet::Road);
}

struct Search {
    // The search as first built unless asked otherwise: these tests pin its
    // order of labels and its clock.
    explicit Search(const InstanceData& data, double timeLimit = 1e9,
                    SearchMethod method = SearchMethod::Basic)
        : input(searchInputFor(data, Fleet::Road, {clockMilliseconds(), timeLimit})),
          n(static_cast<int>(data.customers.size())) {
        input.method = method;
    }

    bool run(const std::vector<double>& pi, double fleetDual, bool farkas = false) {
        graph = buildPricingGraph(input.feasibleArcs, pi, fleetDual, n, decisions, input.model);
        routes.clear();
        return searchRoutes(input, graph, dualsOf(pi, fleetDual, farkas), routes, decisions,
                            searchHow(true, false));
    }

    SearchInput input;
    int n;
    ArcDecisions decisions;  // none: the root
    BitMatrix graph;
    RouteList routes;
};

TEST(GenerateRoutes, NoAttractiveDualsGiveNoRoutes) {
    Search s(roadInstance(6));
    EXPECT_TRUE(s.run(std::vector<double>(6, 0.0), 0.0));
    EXPECT_TRUE(s.routes.empty());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::none_of(s.graph[i].begin(), s.graph[i].end(), [](bool b) { return b; }));
    }
}

TEST(GenerateRoutes, RoutesAreNegativeSortedAndAtMostTheCap) {
    Search s(roadInstance(8));
    ASSERT_TRUE(s.run(std::vector<double>(8, -400.0), 0.0));
    ASSERT_EQ(static_cast<int>(s.routes.size()), s.input.maxRoutesPerCall);
    for (std::size_t k = 0; k < s.routes.size(); ++k) {
        EXPECT_LT(s.routes[k].reducedCost, -s.input.model.epsilon);
        if (k > 0) {
            EXPECT_LE(s.routes[k - 1].reducedCost, s.routes[k].reducedCost);
        }
    }
}

TEST(GenerateRoutes, LabelsAreNumberedInSearchOrder) {
    // Three customers, every arc open, duals that make every route pay. Labels
    // are expanded first in, first out and successors taken in ascending id,
    // so the numbers follow the order below. No label of one or two customers
    // can dominate another (each has visited a customer still open to the
    // other), so every one of them is expanded and numbered.
    Search s(roadInstance(3));
    for (const auto& row : s.input.feasibleArcs) {
        ASSERT_TRUE(std::all_of(row.begin(), row.end(), [](bool b) { return b; }));
    }
    s.input.maxRoutesPerCall = 100;
    const std::vector<double> pi(3, -1000.0);
    s.graph = buildPricingGraph(s.input.feasibleArcs, pi, 0.0, 3, {}, s.input.model);
    ASSERT_TRUE(searchRoutes(s.input, s.graph, dualsOf(pi), s.routes));
    const std::vector<std::vector<int32_t>> order = {
        {0},    {1},       {2},       {0, 1},    {0, 2},    {1, 0},    {1, 2},   {2, 0},
        {2, 1}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    ASSERT_GE(s.routes.size(), 9u);
    for (const Label& r : s.routes) {
        const auto at = std::find(order.begin(), order.end(), pathIds(r));
        ASSERT_NE(at, order.end());
        EXPECT_EQ(r.labelId, at - order.begin() + 1) << r.labelId;
    }
}

TEST(GenerateRoutes, PositiveFleetDualKeepsOnlyTheOneCustomerRoute) {
    // Customer 2 has no attractive dual; a large fleet dual makes every
    // one-customer route pay, but no route through 2 has more than 2 in it.
    Search s(roadInstance(6));
    std::vector<double> pi(6, -30.0);
    pi[2] = 0.0;
    s.input.maxRoutesPerCall = 100000;
    ASSERT_TRUE(s.run(pi, 1000.0));
    bool single = false;
    for (const Label& r : s.routes) {
        const auto ids = pathIds(r);
        const bool hasTwo = std::find(ids.begin(), ids.end(), 2) != ids.end();
        if (hasTwo) {
            EXPECT_EQ(ids, (std::vector<int32_t>{2}));
        }
        single = single || (hasTwo && ids.size() == 1);
    }
    EXPECT_TRUE(single);
}

TEST(GenerateRoutes, ForcingConstraintShapesEveryRoute) {
    Search s(roadInstance(7));
    const SearchInput& p = s.input;
    int from = -1, to = -1;
    for (int i = 0; i < 7 && from < 0; ++i) {
        for (int j = 0; j < 7; ++j) {
            if (i != j && p.feasibleArcs[i][j]) {
                from = i;
                to = j;
                break;
            }
        }
    }
    ASSERT_GE(from, 0);
    s.decisions = {{from, to, true}};
    s.input.maxRoutesPerCall = 1000;
    ASSERT_TRUE(s.run(std::vector<double>(7, -300.0), 0.0));
    ASSERT_FALSE(s.routes.empty());
    bool usesArc = false;
    for (const Label& r : s.routes) {
        const auto ids = pathIds(r);
        EXPECT_NE(ids.front(), to);   // no route starts with the arc's end
        EXPECT_NE(ids.back(), from);  // nor ends at its start
        const auto at = std::find(ids.begin(), ids.end(), from);
        if (at != ids.end()) {
            ASSERT_NE(at + 1, ids.end());
            EXPECT_EQ(*(at + 1), to);
            usesArc = true;
        }
    }
    EXPECT_TRUE(usesArc);
    EXPECT_FALSE(s.graph[to][to]);
}

TEST(GenerateRoutes, CustomerAboveCapacityIsNeverVisited) {
    InstanceData data = roadInstance(6);
    data.customers[3].demand = data.vehicleCapacity + 1;
    Search s(data);
    s.input.maxRoutesPerCall = 1000;
    ASSERT_TRUE(s.run(std::vector<double>(6, -300.0), 0.0));
    ASSERT_FALSE(s.routes.empty());
    for (const Label& r : s.routes) {
        const auto ids = pathIds(r);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), 3), ids.end());
    }
}

TEST(GenerateRoutes, FarkasRoutesAreRankedByDualCost) {
    Search s(roadInstance(6));
    std::vector<double> pi = {-1.0, -2.0, -3.0, -4.0, -5.0, -6.0};
    ASSERT_TRUE(s.run(pi, -0.5, true));
    ASSERT_FALSE(s.routes.empty());
    for (const Label& r : s.routes)
        EXPECT_EQ(r.reducedCost, r.dualCost);
}

TEST(GenerateRoutes, PassedTimeLimitStopsOnlyAtTheLabelCheck) {
    // The limit has passed before the search starts. A small search never
    // reaches the 100000th label and runs to its end.
    Search small(roadInstance(6), -1.0);
    EXPECT_TRUE(small.run(std::vector<double>(6, -300.0), 0.0));
    EXPECT_FALSE(small.routes.empty());

    // Windows that never close and a ring where each customer leads to the next
    // two: the customer sets differ, few labels dominate each other, and each
    // expansion hands out at most two numbers, so the count lands on 100000.
    const GeneratorOptions o = testing::openWindows(2, 18);
    Search large(readGenerated(generateInstance(o), Fleet::Road), -1.0);
    BitMatrix ring(18, std::vector<bool>(18, false));
    for (int i = 0; i < 18; ++i) {
        ring[i][i] = ring[i][(i + 1) % 18] = ring[i][(i + 2) % 18] = true;
    }
    const std::vector<double> pi(18, -300.0);
    SearchStatistics stats;
    EXPECT_FALSE(searchRoutes(large.input, ring, dualsOf(pi), large.routes, {}, {}, &stats));
    EXPECT_EQ(stats.labelsCreated, 99999);  // stopped at the first check that came due
    EXPECT_FALSE(large.routes.empty());     // what was found stays
}

TEST(GenerateRoutes, PassedTimeLimitStopsWhenExpansionsStepOverTheMultiple) {
    // Every arc open: one expansion hands out up to 17 numbers, so the label
    // count jumps over 100000 rather than landing on it. The first expansion
    // that ends past it reads the clock.
    const GeneratorOptions o = testing::openWindows(4, 18);
    const InstanceData data = readGenerated(generateInstance(o), Fleet::Road);
    for (SearchMethod method : {SearchMethod::Basic, SearchMethod::Bounded}) {
        Search s(data, -1.0, method);
        const std::vector<double> pi(18, -300.0);
        BitMatrix all(18, std::vector<bool>(18, true));
        SearchStatistics stats;
        EXPECT_FALSE(searchRoutes(s.input, all, dualsOf(pi), s.routes, {}, {}, &stats));
        EXPECT_GE(stats.labelsCreated, 99999);
        EXPECT_LT(stats.labelsCreated, 99999 + 18);
        EXPECT_FALSE(s.routes.empty());
    }
}

}  // namespace
}  // namespace fleet
