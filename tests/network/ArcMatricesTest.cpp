#include "network/ArcMatrices.h"

#include <gtest/gtest.h>

#include "labelling/LabellingFixtures.h"

namespace fleet {
namespace {

using testing::makeCustomer;

constexpr double kEps = 1e-5;

// A top speed of 25 and the tolerance kEps, in either program.
CostModel model(Fleet fleet) {
    CostModel m = fleet == Fleet::Road ? roadCostModel() : seaCostModel(25.0);
    m.upperSpeed = 25.0;
    m.epsilon = kEps;
    return m;
}

// Two customers 250 apart: 10 s at 25 m/s, 25 s at 10 m/s.
std::vector<Customer> pair(double readyA, double dueA, int32_t serviceA, double readyB,
                           double dueB) {
    return {makeCustomer(0, readyA, dueA, 1, serviceA, {0, 250}, 100, 100),
            makeCustomer(1, readyB, dueB, 1, 0, {250, 0}, 100, 100)};
}

struct FeasibleCase {
    const char* name;
    double dueB;
    int32_t serviceA;
    Fleet fleet;
    bool expected;
};

TEST(FeasibleArcs, ArrivalAgainstDueTimeWithTolerance) {
    // Serving customer 0 from time 0, the earliest arrival at 1 is
    // serviceA + 10 on the road and 10 at sea.
    const FeasibleCase cases[] = {
        {"road on time", 20.0, 10, Fleet::Road, true},
        {"road late by the tolerance", 20.0 - kEps, 10, Fleet::Road, true},
        {"road late by more", 20.0 - 2 * kEps, 10, Fleet::Road, false},
        {"road counts the service", 19.0, 10, Fleet::Road, false},
        {"sea ignores a long service", 10.0, 5000, Fleet::Sea, true},
        {"sea late by more", 10.0 - 2 * kEps, 0, Fleet::Sea, false},
    };
    for (const FeasibleCase& c : cases) {
        const auto arcs =
            buildFeasibleArcs(pair(0.0, 1000.0, c.serviceA, 0.0, c.dueB), 2, model(c.fleet));
        EXPECT_EQ(arcs[0][1], c.expected) << c.name;
    }
}

TEST(FeasibleArcs, DiagonalAlwaysSetAndDirectionsIndependent) {
    // Customer 1 is out of reach from 0 (due 5), customer 0 from 1 is fine;
    // impossible windows do not clear the diagonal.
    auto customers = pair(0.0, 1000.0, 0, 0.0, 5.0);
    customers[1].readyTime = 900.0;  // window closes before it opens
    const auto arcs = buildFeasibleArcs(customers, 2, model(Fleet::Road));
    EXPECT_TRUE(arcs[0][0]);
    EXPECT_TRUE(arcs[1][1]);
    EXPECT_FALSE(arcs[0][1]);
    customers[1].readyTime = 0.0;
    EXPECT_TRUE(buildFeasibleArcs(customers, 2, model(Fleet::Road))[1][0]);
}

TEST(LowerSpeedArcs, LatestDepartureAtLowerSpeedStillWaits) {
    // Leaving 0 at its due time 100 after 20 s of service, at 10 m/s: arrival 145.
    struct Case {
        const char* name;
        double readyB;
        bool expected;
    } cases[] = {
        {"opens after the arrival", 200.0, true},
        {"opens at the arrival", 145.0, true},
        {"arrival within tolerance after", 145.0 - kEps, true},
        {"opens before the arrival", 145.0 - 2 * kEps, false},
    };
    for (const Case& c : cases) {
        const auto arcs =
            buildLowerSpeedArcs(pair(0.0, 100.0, 20, c.readyB, 1000.0), 10.0, 2, kEps);
        EXPECT_EQ(arcs[0][1], c.expected) << c.name;
    }
}

TEST(LowerSpeedArcs, DiagonalIsTheArcFromTheDepot) {
    std::vector<Customer> customers = {
        makeCustomer(0, 0.0, 100.0, 1, 0, {0, 1, 1}, 0, 0),     // at the depot, opens at 0
        makeCustomer(1, 0.0, 100.0, 1, 0, {1, 0, 1}, 1, 1),     // 0.1 s away, opens at 0
        makeCustomer(2, 10.0, 100.0, 1, 0, {1, 1, 0}, 100, 1),  // 10 s away, opens at 10
    };
    const auto arcs = buildLowerSpeedArcs(customers, 10.0, 3, kEps);
    EXPECT_TRUE(arcs[0][0]);
    EXPECT_FALSE(arcs[1][1]);
    EXPECT_TRUE(arcs[2][2]);
}

TEST(ArcMatrices, NoCustomersGiveEmptyMatrices) {
    EXPECT_TRUE(buildFeasibleArcs({}, 0, model(Fleet::Road)).empty());
    EXPECT_TRUE(buildLowerSpeedArcs({}, 10.0, 0, kEps).empty());
}

}  // namespace
}  // namespace fleet
