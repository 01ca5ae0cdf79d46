#include <gtest/gtest.h>

#include "labelling/LabellingFixtures.h"
#include "labelling/Search.h"

namespace fleet {
namespace {

using testing::fullMatrix;
using testing::makeCustomer;

constexpr double kEps = 1e-5;

// The program's model with the tolerance kEps.
CostModel model(Fleet fleet) {
    CostModel m = fleet == Fleet::Road ? roadCostModel() : seaCostModel(25.0);
    m.epsilon = kEps;
    return m;
}

std::vector<std::vector<int>> asInts(const BitMatrix& m) {
    std::vector<std::vector<int>> rows;
    for (const auto& row : m)
        rows.emplace_back(row.begin(), row.end());
    return rows;
}

TEST(PricingGraph, DualFilterClosesCustomersWithoutAttractiveDual) {
    // Customer 1 has pi 0; all arcs are feasible except 2 -> 0.
    BitMatrix feasible = fullMatrix(3, true);
    feasible[2][0] = false;
    const std::vector<double> pi = {-1.0, 0.0, -2.0};
    using Rows = std::vector<std::vector<int>>;
    EXPECT_EQ(asInts(buildPricingGraph(feasible, pi, 0.0, 3, {}, model(Fleet::Road))),
              (Rows{{1, 0, 1}, {0, 0, 0}, {0, 0, 1}}));
    // A positive fleet dual keeps the one-customer route of customer 1.
    EXPECT_EQ(asInts(buildPricingGraph(feasible, pi, 0.5, 3, {}, model(Fleet::Road))),
              (Rows{{1, 0, 1}, {0, 1, 0}, {0, 0, 1}}));
}

TEST(PricingGraph, ThresholdOfEachProgram) {
    const BitMatrix feasible = fullMatrix(2, true);
    const std::vector<double> nearZero = {-1.0, -0.5 * kEps};
    // The road and the heuristic reduction close a customer whose pi is above
    // -epsilon; the exact maritime reduction only one whose pi is not negative.
    EXPECT_FALSE(buildPricingGraph(feasible, nearZero, 0.0, 2, {}, model(Fleet::Road))[0][1]);
    EXPECT_TRUE(buildPricingGraph(feasible, nearZero, 0.0, 2, {}, model(Fleet::Sea))[0][1]);
    EXPECT_FALSE(buildPricingGraph(feasible, {-1.0, 0.0}, 0.0, 2, {}, model(Fleet::Sea))[0][1]);
    const std::vector<Customer> two = {makeCustomer(0, 0.0, 100.0, 1, 0, {0, 10}, 10, 10),
                                       makeCustomer(1, 0.0, 100.0, 1, 0, {10, 0}, 10, 10)};
    EXPECT_FALSE(buildHeuristicPricingGraph(feasible, nearZero, 0.0, 2, {}, kEps, 0.6, two)[0][1]);
}

TEST(PricingGraph, ForcingAndForbiddingConstraints) {
    // Five customers; customer 3 has no attractive dual. Force 1 -> 3, forbid 0 -> 2.
    BitMatrix feasible = fullMatrix(5, true);
    feasible[4][1] = false;
    const std::vector<double> pi = {-1.0, -1.0, -1.0, 0.0, -1.0};
    const ArcDecisions constraints = {{1, 3, true}, {0, 2, false}};
    const BitMatrix g = buildPricingGraph(feasible, pi, 0.0, 5, constraints, model(Fleet::Road));
    using Rows = std::vector<std::vector<int>>;
    // Row 1: only to 3 (and its diagonal). Column 3: only from 1; 3 itself gets
    // its arcs out back from the feasible set, except back to 1. Into 1 as
    // feasible (4 -> 1 is not).
    EXPECT_EQ(
        asInts(g),
        (Rows{
            {1, 1, 0, 0, 1}, {0, 1, 0, 1, 0}, {1, 1, 1, 0, 1}, {1, 0, 1, 1, 1}, {1, 0, 1, 0, 1}}));
}

TEST(PricingGraph, HeuristicKeepsAShareOfEachCustomersBestArcs) {
    // Customer 0 reaches customers 1..10 equally far with equal windows, so
    // its scores are the duals: the four least attractive (1..4) go.
    const int n = 11;
    std::vector<Customer> customers;
    std::vector<double> pi(n);
    for (int k = 0; k < n; ++k) {
        customers.push_back(makeCustomer(k, 0.0, 1000.0, 1, 0, std::vector<int32_t>(n, 100), 0, 0));
        pi[k] = -static_cast<double>(k) - 1.0;
    }
    const BitMatrix feasible = fullMatrix(n, true);
    const BitMatrix g = buildHeuristicPricingGraph(feasible, pi, 0.0, n, {}, kEps, 0.6, customers);
    for (int l = 1; l < n; ++l)
        EXPECT_EQ(g[0][l], l > 4) << l;
    for (int k = 0; k < n; ++k)
        EXPECT_TRUE(g[k][k]) << k;  // diagonal untouched

    // Few candidates: trunc(0.4 c) arcs go, none for one or two, one of three.
    for (int candidates : {1, 2, 3}) {
        BitMatrix few = fullMatrix(n, false);
        for (int l = 1; l <= candidates; ++l)
            few[0][l] = true;
        const BitMatrix h = buildHeuristicPricingGraph(few, pi, 0.0, n, {}, kEps, 0.6, customers);
        int kept = 0;
        for (int l = 1; l < n; ++l)
            kept += h[0][l];
        EXPECT_EQ(kept, candidates == 3 ? 2 : candidates);
        if (candidates == 3) {
            EXPECT_FALSE(h[0][1]);
        }
    }
}

TEST(PricingGraph, HeuristicScoreWeighsDistanceAgainstTheWindow) {
    // Equal duals; arc 0 -> 3 needs the most distance per second of window
    // (ratio 4 against 1 and 2), so it is the one that goes.
    std::vector<Customer> customers = {
        makeCustomer(0, 100.0, 200.0, 1, 0, {0, 100, 400, 800}, 0, 0),
        makeCustomer(1, 0.0, 200.0, 1, 0, {0, 0, 0, 0}, 0, 0),
        makeCustomer(2, 0.0, 300.0, 1, 0, {0, 0, 0, 0}, 0, 0),
        makeCustomer(3, 0.0, 300.0, 1, 0, {0, 0, 0, 0}, 0, 0),
    };
    const std::vector<double> pi(4, -1.0);
    const BitMatrix g =
        buildHeuristicPricingGraph(fullMatrix(4, true), pi, 0.0, 4, {}, kEps, 0.6, customers);
    EXPECT_TRUE(g[0][1]);
    EXPECT_TRUE(g[0][2]);
    EXPECT_FALSE(g[0][3]);
}

}  // namespace
}  // namespace fleet
