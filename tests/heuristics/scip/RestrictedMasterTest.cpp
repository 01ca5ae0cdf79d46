#include <gtest/gtest.h>

#include <vector>

#include "heuristics/scip/RestrictedMaster.h"

namespace fleet {
namespace {

// Four customers; the cheapest pair of routes is {1 0} and {2 3}.
const std::vector<MasterColumn> kColumns = {
    {{0, 1}, 10.0}, {{2, 3}, 10.0}, {{0}, 6.0},           {{1}, 6.0},
    {{2}, 6.0},     {{3}, 6.0},     {{0, 1, 2, 3}, 15.0}, {{1, 0}, 9.0},
};

double costOf(const std::vector<int>& chosen) {
    double total = 0.0;
    for (int c : chosen)
        total += kColumns[c].cost;
    return total;
}

struct RestrictedCase {
    int vehicles;
    ArcDecisions decisions;
    double cutoff;
    double expected;  // 0: no solution
};

TEST(RestrictedMaster, BestPartitionOverTheColumnsWithTheNodesArcDecisions) {
    const double none = 1e20;
    const RestrictedCase cases[] = {
        {2, {}, none, 19.0},
        {1, {}, none, 15.0},
        {3, {}, none, 21.0},               // {1 0} and two single customers
        {2, {{1, 0, false}}, none, 20.0},  // arc 1 -> 0 forbidden
        {1, {{1, 0, true}}, none, 0.0},    // forced, but the one long route lacks it
        {2, {{0, 1, true}}, none, 20.0},   // arc 0 -> 1 forced
        {2, {}, 19.0, 0.0},                // nothing cheaper than the incumbent
        {2, {}, 19.5, 19.0},
        {5, {}, none, 0.0},  // more routes than the columns allow
    };
    for (const RestrictedCase& c : cases) {
        std::vector<int> chosen;
        ASSERT_EQ(solveRestrictedMaster(kColumns, 4, FleetSize::exactly(c.vehicles), c.decisions,
                                        10.0, c.cutoff, chosen),
                  SCIP_OKAY);
        if (c.expected == 0.0) {
            EXPECT_TRUE(chosen.empty()) << c.vehicles << " routes, cost " << costOf(chosen);
        } else {
            EXPECT_EQ(static_cast<int>(chosen.size()), c.vehicles);
            EXPECT_DOUBLE_EQ(costOf(chosen), c.expected) << c.vehicles << " routes";
        }
    }
}

TEST(RestrictedMaster, NothingToSolveGivesNoSolution) {
    std::vector<int> chosen;
    // Customer 4 is on no column; no time; no columns.
    EXPECT_EQ(solveRestrictedMaster(kColumns, 5, FleetSize::exactly(2), {}, 10.0, 1e20, chosen),
              SCIP_OKAY);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(solveRestrictedMaster(kColumns, 4, FleetSize::exactly(2), {}, 0.0, 1e20, chosen),
              SCIP_OKAY);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(solveRestrictedMaster({}, 4, FleetSize::exactly(2), {}, 10.0, 1e20, chosen),
              SCIP_OKAY);
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace fleet
