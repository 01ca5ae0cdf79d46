/*
 * Drives addRouteColumn from inside a running SCIP solve and checks the variable it makes: name,
 * bounds, objective and coefficients in the customer, fleet and branching rows. Each solving test
 * sets up a ScriptedMaster and registers a callback through ScriptedPricer, which adds routes and
 * inspects state.columns while SCIP is pricing. Flags shared with the callback keep it to one run
 * and let the test prove afterwards that it ran at all. The duplicate tests also watch standard
 * output and the working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "branching/Branching.h"
#include "pricing/Pricer.h"
#include "pricing/ScriptedMaster.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

using testing::coefficientOf;
using testing::routeThrough;
using testing::ScriptedMaster;
using testing::ScriptedPricer;
using testing::termsIn;

// The uncut name, built independently of formatColumnName so that it can serve as the expected
// value.
std::string fullName(const std::vector<int>& ids) {
    std::string name = "x";
    for (int id : ids)
        name += "_" + std::to_string(id);
    return name;
}

// Both ends are included, so 10..93 gives 84 ids.
std::vector<int> idsFrom(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// The cut ignores id borders: for 10..94 the 256 characters lose their last two, so the name ends
// in a bare underscore where 94 stood.
TEST(ColumnName, IsXThenEveryCustomerCutAt254Characters) {
    // 10..91 gives exactly 1 + 82 * 3 = 247 characters, 10..93 gives 253, 10..94 gives 256.
    struct Case {
        std::vector<int> ids;
        std::string expected;
    } cases[] = {
        {{}, "x"},
        {{3, 0, 7}, "x_3_0_7"},
        {{12}, "x_12"},
        {idsFrom(10, 91), fullName(idsFrom(10, 91))},
        {idsFrom(10, 93), fullName(idsFrom(10, 93))},
        {idsFrom(10, 94), fullName(idsFrom(10, 94)).substr(0, 254)},
        {idsFrom(10, 99), fullName(idsFrom(10, 99)).substr(0, 254)},
    };
    for (const auto& c : cases) {
        // Room for the 254 characters and the terminating null.
        char name[255];
        formatColumnName(c.ids, name);
        EXPECT_EQ(std::string(name), c.expected);
        EXPECT_LE(std::string(name).size(), 254u);
    }
}

TEST(ColumnCreation, OneCustomerRouteHasItsRowAndTheFleetRowOnly) {
    ScriptedMaster master(3, 1.0);
    PricerState& state = *master.state;
    bool checked = false;
    ScriptedPricer::include(master.scip, state, [&](SCIP* scip, long long, bool) {
        // SCIP may call the pricer again in later rounds, and a second run would add the column
        // twice. The flag is set before the first ASSERT because a failed ASSERT leaves only the
        // lambda, not the solve.
        if (checked)
            return;
        checked = true;
        ASSERT_EQ(addRouteColumn(scip, state, routeThrough({2}, 5.5)), SCIP_OKAY);
        ASSERT_EQ(state.columns.size(), 1u);
        EXPECT_EQ(state.columns[0].customerIds, std::vector<int>{2});
        SCIP_VAR* var = state.columns[0].variable;
        EXPECT_STREQ(SCIPvarGetName(var), "x_2");
        EXPECT_EQ(SCIPvarGetType(var), SCIP_VARTYPE_BINARY);
        EXPECT_DOUBLE_EQ(SCIPvarGetObj(var), 5.5);
        EXPECT_DOUBLE_EQ(SCIPvarGetLbGlobal(var), 0.0);
        EXPECT_DOUBLE_EQ(SCIPvarGetUbGlobal(var), 1.0);
        // The customer row already keeps the variable at or below 1. A lazy bound stays out of the
        // LP, where its dual would otherwise be missing from the reduced cost of a route.
        EXPECT_DOUBLE_EQ(SCIPvarGetUbLazy(var), 1.0);
        EXPECT_FALSE(SCIPvarIsInitial(var));
        // SCIP may drop removable columns from the LP as they age; this one has to stay.
        EXPECT_FALSE(SCIPvarIsRemovable(var));
        EXPECT_EQ(coefficientOf(scip, state.customerConstraints[2], var), 1.0);
        EXPECT_EQ(termsIn(scip, state.customerConstraints[0]), 0);
        EXPECT_EQ(termsIn(scip, state.customerConstraints[1]), 0);
        EXPECT_EQ(termsIn(scip, state.customerConstraints[2]), 1);
        EXPECT_EQ(coefficientOf(scip, state.fleetConstraint, var), 1.0);
        EXPECT_EQ(termsIn(scip, state.fleetConstraint), 1);
    });
    ASSERT_EQ(SCIPsolve(master.scip), SCIP_OKAY);
    EXPECT_TRUE(checked);
    // Customers 0 and 1 stay uncovered.
    EXPECT_EQ(SCIPgetStatus(master.scip), SCIP_STATUS_INFEASIBLE);
}

// A route that comes back to a customer (an ng-route) has its visits as the
// coefficient in that customer's row, so no integer solution holds it: with
// one vehicle the master must take the elementary route at 30, not the
// repeating one at 1, which would be feasible with a coefficient of 1. Its
// objective is the cost of its whole path.
TEST(ColumnCreation, RepeatedCustomerCountsEveryVisitInItsRow) {
    ScriptedMaster master(2, 1.0);
    PricerState& state = *master.state;
    bool added = false;
    ScriptedPricer::include(master.scip, state, [&](SCIP* scip, long long, bool) {
        if (added)
            return;
        added = true;
        ASSERT_EQ(addRouteColumn(scip, state, routeThrough({0, 1, 0}, 1.0)), SCIP_OKAY);
        ASSERT_EQ(addRouteColumn(scip, state, routeThrough({0, 1}, 30.0)), SCIP_OKAY);
        // Columns are stored in the order of the calls, so index 0 is the repeating route and
        // index 1 the elementary one.
        SCIP_VAR* repeating = state.columns[0].variable;
        EXPECT_STREQ(SCIPvarGetName(repeating), "x_0_1_0");
        EXPECT_DOUBLE_EQ(SCIPvarGetObj(repeating), 1.0);
        EXPECT_EQ(coefficientOf(scip, state.customerConstraints[0], repeating), 2.0);
        EXPECT_EQ(coefficientOf(scip, state.customerConstraints[1], repeating), 1.0);
        // A route takes one vehicle however often it visits a customer.
        EXPECT_EQ(coefficientOf(scip, state.fleetConstraint, repeating), 1.0);
    });
    ASSERT_EQ(SCIPsolve(master.scip), SCIP_OKAY);
    ASSERT_TRUE(added);
    ASSERT_EQ(SCIPgetStatus(master.scip), SCIP_STATUS_OPTIMAL);
    // With x for the repeating route and y for the other, the rows read 2x + y = 1 and x + y = 1,
    // so x = 0 and y = 1 at cost 30. A coefficient of 1 would have let x = 1 win at cost 1.
    EXPECT_DOUBLE_EQ(SCIPgetPrimalbound(master.scip), 30.0);
    SCIP_SOL* best = SCIPgetBestSol(master.scip);
    EXPECT_DOUBLE_EQ(SCIPgetSolVal(master.scip, best, state.columns[0].variable), 0.0);
    EXPECT_DOUBLE_EQ(SCIPgetSolVal(master.scip, best, state.columns[1].variable), 1.0);
}

TEST(ColumnCreation, LongRouteGetsTheCutName) {
    // The ids index the customer rows, so 100 customers are needed for 10..99. Their full name has
    // 1 + 90 * 3 = 271 characters.
    ScriptedMaster master(100, 1.0);
    PricerState& state = *master.state;
    const std::vector<int> ids = idsFrom(10, 99);
    bool added = false;
    ScriptedPricer::include(master.scip, state, [&](SCIP* scip, long long, bool) {
        if (added)
            return;
        added = true;
        ASSERT_EQ(addRouteColumn(scip, state, routeThrough(ids, 1.0)), SCIP_OKAY);
        EXPECT_EQ(std::string(SCIPvarGetName(state.columns[0].variable)),
                  fullName(ids).substr(0, 254));
        // Only the name is cut; the stored route keeps all its customers.
        EXPECT_EQ(state.columns[0].customerIds, ids);
    });
    ASSERT_EQ(SCIPsolve(master.scip), SCIP_OKAY);
    EXPECT_TRUE(added);
}

// Runs `body` with the working directory moved to a fresh folder.
class InTempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    // Runs even after a failed assertion, and before the members are destroyed, so the process has
    // left the folder by the time `dir` goes.
    void TearDown() override { std::filesystem::current_path(previous); }
    testing::TempDir dir;
    std::filesystem::path previous;
};

using DuplicateColumns = InTempDir;

TEST_F(DuplicateColumns, SeaReportsEachEarlierTwinWritesTheProblemAndStillAdds) {
    ScriptedMaster master(3, 1.0, Fleet::Sea, 1e-6);
    PricerState& state = *master.state;
    std::string firstOut, secondOut, thirdOut;
    bool done = false;
    ScriptedPricer::include(master.scip, state, [&](SCIP* scip, long long, bool) {
        if (done)
            return;
        done = true;
        ::testing::internal::CaptureStdout();
        // EXPECT rather than ASSERT while output is captured: an early return would skip the
        // matching GetCapturedStdout.
        EXPECT_EQ(addRouteColumn(scip, state, routeThrough({0, 1}, 1.0)), SCIP_OKAY);
        // Same customers and so the same row coefficients, but another order of visits, which does
        // not make a twin.
        EXPECT_EQ(addRouteColumn(scip, state, routeThrough({1, 0}, 1.0)), SCIP_OKAY);
        firstOut = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(std::filesystem::exists("test.lp"));

        ::testing::internal::CaptureStdout();
        // The cost differs from the first 0-1 route, yet it is still a twin: the objective plays
        // no part in the comparison.
        EXPECT_EQ(addRouteColumn(scip, state, routeThrough({0, 1}, 2.0)), SCIP_OKAY);
        secondOut = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(std::filesystem::exists("test.lp"));

        ::testing::internal::CaptureStdout();
        // Two earlier twins now exist, hence two lines of output for this one call.
        EXPECT_EQ(addRouteColumn(scip, state, routeThrough({0, 1}, 3.0)), SCIP_OKAY);
        thirdOut = ::testing::internal::GetCapturedStdout();

        ASSERT_EQ(state.columns.size(), 4u);
        for (const PricedColumn& column : state.columns) {
            EXPECT_EQ(coefficientOf(scip, state.customerConstraints[0], column.variable), 1.0);
            EXPECT_EQ(coefficientOf(scip, state.customerConstraints[1], column.variable), 1.0);
            EXPECT_EQ(coefficientOf(scip, state.fleetConstraint, column.variable), 1.0);
        }
    });
    ASSERT_EQ(SCIPsolve(master.scip), SCIP_OKAY);
    ASSERT_TRUE(done);
    EXPECT_EQ(firstOut, "");
    EXPECT_EQ(secondOut, "identical vars contained\n");
    EXPECT_EQ(thirdOut, "identical vars contained\nidentical vars contained\n");
    // The file holds the problem with its own names, the last twin included.
    const std::string lp = testing::readFile(dir.file("test.lp"));
    EXPECT_NE(lp.find("x_0_1"), std::string::npos) << lp;
    EXPECT_NE(lp.find("S0"), std::string::npos) << lp;
}

TEST_F(DuplicateColumns, RoadNeitherReportsNorWrites) {
    ScriptedMaster master(3, 1.0);
    PricerState& state = *master.state;
    std::string out;
    bool done = false;
    ScriptedPricer::include(master.scip, state, [&](SCIP* scip, long long, bool) {
        if (done)
            return;
        done = true;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(addRouteColumn(scip, state, routeThrough({0, 1}, 1.0)), SCIP_OKAY);
        // Equal in both path and cost, and still added as a second column on the road.
        EXPECT_EQ(addRouteColumn(scip, state, routeThrough({0, 1}, 1.0)), SCIP_OKAY);
        out = ::testing::internal::GetCapturedStdout();
    });
    ASSERT_EQ(SCIPsolve(master.scip), SCIP_OKAY);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("test.lp")));
    EXPECT_EQ(state.columns.size(), 2u);
}

// Six customers in two groups {0,1,2} and {3,4,5}; columns are pairs inside a
// group and single customers. With R0 = 3.5 no integral solution exists, so
// every LP the tree solves is fractional or infeasible. The cheap pairs 0-1,
// 1-2, 2-0 make the root LP take each at 0.5, so arc (0, 1) is branched first.
std::vector<Route> twoGroups() {
    // The fleet row asks for 3.5 routes. Group {0,1,2} takes 1.5 of them, three pairs at 0.5 for a
    // cost of 1.5; the other group takes 2, one pair's worth and one single's worth, for 1 + 2 =
    // 3. Singles cost 3 in the first group and 2 in the second, so the spare half route goes to
    // the second. The reversed pairs at 1.1 are dearer, which keeps the root from splitting an arc
    // over both directions.
    return {routeThrough({0, 1}, 1.0), routeThrough({1, 2}, 1.0), routeThrough({2, 0}, 1.0),
            routeThrough({1, 0}, 1.1), routeThrough({2, 1}, 1.1), routeThrough({0, 2}, 1.1),
            routeThrough({3, 4}, 1.0), routeThrough({4, 5}, 1.0), routeThrough({5, 3}, 1.0),
            routeThrough({0}, 3.0),    routeThrough({1}, 3.0),    routeThrough({2}, 3.0),
            routeThrough({3}, 2.0),    routeThrough({4}, 2.0),    routeThrough({5}, 2.0)};
}

TEST(ColumnCreation, BranchedArcGetsBothCoefficientsWhicheverSubtreeIsPriced) {
    ScriptedMaster master(6, 3.5);
    PricerState& state = *master.state;
    Branching branching(master.scip, state, 1e-5);
    ASSERT_EQ(includeArcBranchingRule(master.scip), SCIP_OKAY);
    // Room for the root and two more nodes, enough to price a child of the first branching.
    ASSERT_EQ(SCIPsetLongintParam(master.scip, "limits/nodes", 3), SCIP_OKAY);

    bool seeded = false;
    bool checked = false;
    ScriptedPricer::include(master.scip, state, [&](SCIP* scip, long long node, bool) {
        // The first call only seeds the root with the fifteen columns; the checks wait for a later
        // call.
        if (!seeded) {
            seeded = true;
            for (const Route& route : twoGroups()) {
                ASSERT_EQ(addRouteColumn(scip, state, route), SCIP_OKAY);
            }
            return;
        }
        // Node 1 is the root, where no arc has been branched on yet, so its further rounds are
        // passed over.
        if (node == 1 || checked)
            return;
        checked = true;
        const ArcBranchingConstraint& forcing = state.upperArcBranchingConstraints[0][1];
        const ArcBranchingConstraint& forbidding = state.lowerArcBranchingConstarints[0][1];
        ASSERT_TRUE(forcing.inUse());
        ASSERT_TRUE(forbidding.inUse());
        // The node being priced holds one of the two; the other is in force in
        // the sibling's subtree only.
        const NodeBranchingRecord* record = findNodeRecord(state.nodeRecords, int32_t(node));
        ASSERT_NE(record, nullptr);
        // A child of the root carries one decision, the one that made it.
        ASSERT_EQ(record->arcConstraints.size(), 1u);

        // The path 2, 0, 1 runs over arc (0, 1), so it belongs in both branching rows, with
        // opposite signs. This must hold for the sibling's row as well, since the column remains
        // in the problem when that subtree is solved.
        ASSERT_EQ(addRouteColumn(scip, state, routeThrough({2, 0, 1}, 10.0)), SCIP_OKAY);
        SCIP_VAR* late = state.columns.back().variable;
        EXPECT_EQ(coefficientOf(scip, forcing.constraint, late), 1.0);
        EXPECT_EQ(coefficientOf(scip, forbidding.constraint, late), -1.0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(coefficientOf(scip, state.customerConstraints[c], late), 1.0);
        }
        EXPECT_EQ(coefficientOf(scip, state.fleetConstraint, late), 1.0);
        // The pair 0-1 from the root and the late column, nothing else.
        EXPECT_EQ(termsIn(scip, forcing.constraint), 2);
        EXPECT_EQ(termsIn(scip, forbidding.constraint), 2);
        // The first seeded route is the pair 0-1, which existed before the branching rows did. The
        // reversed pair 1-0 does not use arc (0, 1) and has no term in them.
        EXPECT_EQ(coefficientOf(scip, forcing.constraint, state.columns[0].variable), 1.0);
        EXPECT_EQ(coefficientOf(scip, forbidding.constraint, state.columns[0].variable), -1.0);
    });
    ASSERT_EQ(SCIPsolve(master.scip), SCIP_OKAY);
    // Fails if the solve ended without pricing a child, in which case none of the checks above
    // ran.
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace fleet
