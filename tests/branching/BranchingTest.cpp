#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "branching/Branching.h"
#include "pricing/Pricer.h"
#include "pricing/ScriptedMaster.h"

namespace fleet {
namespace {

using testing::coefficientOf;
using testing::routeThrough;
using testing::ScriptedMaster;
using testing::ScriptedPricer;
using testing::termsIn;

PricedColumn column(const std::vector<int>& ids) { return {nullptr, ids}; }

BitMatrix allArcs(int n) { return BitMatrix(n, std::vector<bool>(n, true)); }

std::vector<double> flowsOf(const std::vector<PricedColumn>& columns,
                            const std::vector<double>& values, const BitMatrix& arcs, int n) {
    std::vector<double> flow;
    accumulateArcFlows(columns, arcs, n, values, flow);
    return flow;
}

TEST(ArcFlow, ColumnsSharingAnArcAddUpAndOnlyFeasibleCustomerArcsCount) {
    const int n = 4;
    const std::vector<PricedColumn> columns = {column({0, 1, 2}), column({3, 0, 1}), column({2}),
                                               column({1, 3})};
    const std::vector<double> values = {0.5, 0.5, 0.7, 0.25};
    BitMatrix arcs = allArcs(n);
    arcs[1][3] = false;
    const std::vector<double> flow = flowsOf(columns, values, arcs, n);
    auto at = [&](int i, int j) { return flow[i * n + j]; };
    EXPECT_EQ(at(0, 1), 1.0);
    EXPECT_EQ(at(1, 2), 0.5);
    EXPECT_EQ(at(3, 0), 0.5);
    EXPECT_EQ(at(1, 3), 0.0);  // not a feasible arc
    double total = 0.0;
    for (double f : flow)
        total += f;
    EXPECT_EQ(total, 2.0);  // the one-customer column has no arc

    // (0, 1) carries 1.0 and is no candidate; (1, 2) comes before (3, 0).
    const BranchingArc arc = arcClosestToHalf(flow, n, 1e-5);
    EXPECT_EQ(arc.start, 1);
    EXPECT_EQ(arc.end, 2);
}

TEST(ArcFlow, IntegralFlowsGiveNoCandidate) {
    // Two copies of one customer sequence at 0.5 each: the LP is fractional
    // but every arc carries 0 or 1.
    const int n = 3;
    const std::vector<double> flow =
        flowsOf({column({0, 1, 2}), column({0, 1, 2})}, {0.5, 0.5}, allArcs(n), n);
    const BranchingArc arc = arcClosestToHalf(flow, n, 1e-5);
    EXPECT_EQ(arc.start, -1);
    EXPECT_EQ(arc.end, -1);
}

TEST(ArcChoice, ClosestToHalfFirstInRowMajorOrderOnTies) {
    const int n = 3;
    struct Case {
        std::vector<std::pair<std::pair<int, int>, double>> flows;
        int start, end;
    } cases[] = {
        {{{{2, 0}, 0.25}, {{0, 2}, 0.75}}, 0, 2},  // equal distance: row 0 first
        {{{{2, 0}, 0.75}, {{1, 2}, 0.25}}, 1, 2},
        {{{{0, 1}, 0.5}, {{1, 0}, 0.5}}, 0, 1},  // exact 0.5 twice: the first
        {{{{0, 1}, 0.3}, {{2, 1}, 0.5}}, 2, 1},  // a strictly closer later arc wins
        {{{{0, 1}, 0.7}, {{1, 2}, 0.2}}, 0, 1},  // above and below half alike
        {{{{0, 0}, 0.5}, {{1, 2}, 0.2}}, 1, 2},  // the diagonal is never a candidate
    };
    for (const auto& c : cases) {
        std::vector<double> flow(n * n, 0.0);
        for (const auto& [arc, f] : c.flows)
            flow[arc.first * n + arc.second] = f;
        const BranchingArc arc = arcClosestToHalf(flow, n, 1e-5);
        EXPECT_EQ(arc.start, c.start);
        EXPECT_EQ(arc.end, c.end);
    }
}

TEST(ArcChoice, CandidateFlowsLieInEpsilonToOneMinusEpsilon) {
    const double road = 1e-5;
    const double sea = 1e-6;
    struct Case {
        const char* what;
        double epsilon;
        double flow;
        bool candidate;
    } cases[] = {
        {"road: epsilon", road, road, true},
        {"road: below epsilon", road, std::nextafter(road, 0.0), false},
        {"road: 1 - epsilon", road, 1 - road, true},
        {"road: above 1 - epsilon", road, std::nextafter(1 - road, 2.0), false},
        {"road: between the programs' bounds", road, 1 - 5e-6, false},
        {"sea: between the programs' bounds", sea, 1 - 5e-6, true},
        {"sea: epsilon", sea, sea, true},
        {"sea: below epsilon", sea, std::nextafter(sea, 0.0), false},
        {"sea: 1 - epsilon", sea, 1 - sea, true},
        {"sea: above 1 - epsilon", sea, std::nextafter(1 - sea, 2.0), false},
        {"sea: 5e-6 is a flow at sea", sea, 5e-6, true},
        {"road: 5e-6 is no flow on the road", road, 5e-6, false},
        {"one", road, 1.0, false},
        {"more than one", road, 1.5, false},
    };
    for (const auto& c : cases) {
        const int n = 2;
        const std::vector<double> flow = flowsOf({column({1, 0})}, {c.flow}, allArcs(n), n);
        const BranchingArc arc = arcClosestToHalf(flow, n, c.epsilon);
        EXPECT_EQ(arc.start == 1 && arc.end == 0, c.candidate) << c.what;
    }
}

// Two groups of customers {0,1,2} and {3,4,5}; pairs inside a group and single
// customers. R0 = 3.5 has no integral solution, so every LP of the tree is
// fractional or infeasible and the rule is asked at every feasible node. The
// cheap pairs 0-1, 1-2, 2-0 are taken at 0.5 each at the root.
std::vector<Route> twoGroups() {
    return {routeThrough({0, 1}, 1.0),    routeThrough({1, 2}, 1.0),   routeThrough({2, 0}, 1.0),
            routeThrough({1, 0}, 1.1),    routeThrough({2, 1}, 1.1),   routeThrough({0, 2}, 1.1),
            routeThrough({3, 4}, 1.0),    routeThrough({4, 5}, 1.0),   routeThrough({5, 3}, 1.0),
            routeThrough({4, 3}, 1.1),    routeThrough({5, 4}, 1.1),   routeThrough({3, 5}, 1.1),
            routeThrough({0}, 3.0),       routeThrough({1}, 3.0),      routeThrough({2}, 3.0),
            routeThrough({3}, 2.0),       routeThrough({4}, 2.0),      routeThrough({5}, 2.0),
            routeThrough({0, 2, 1}, 9.0), routeThrough({5, 3, 4}, 9.0)};
}

struct Tree {
    explicit Tree(long long nodeLimit, int copies = 1) : master(6, 3.5) {
        EXPECT_EQ(SCIPsetLongintParam(master.scip, "limits/nodes", nodeLimit), SCIP_OKAY);
        // Nodes in creation order, so both children of the root are processed.
        EXPECT_EQ(SCIPsetIntParam(master.scip, "nodeselection/breadthfirst/stdpriority", 1000000),
                  SCIP_OKAY);
        ScriptedPricer::include(
            master.scip, *master.state, [this, copies](SCIP* scip, long long node, bool) {
                if (findNodeRecord(master.records.nodeRecords, int32_t(node)) == nullptr) {
                    unrecorded.push_back(node);
                }
                if (!seeded) {
                    seeded = true;
                    for (int copy = 0; copy < copies; ++copy) {
                        for (const Route& route : twoGroups()) {
                            ASSERT_EQ(addRouteColumn(scip, *master.state, route), SCIP_OKAY);
                        }
                    }
                }
                if (afterPricing)
                    afterPricing();
            });
    }
    SCIP_VAR* variableOf(const std::vector<int>& ids) const {
        for (const PricedColumn& c : master.state->columns) {
            if (c.customerIds == ids)
                return c.variable;
        }
        return nullptr;
    }
    // The record whose entries are exactly these, as (start, end, forcing).
    const NodeBranchingRecord* recordWith(
        const std::vector<std::tuple<int, int, bool>>& entries) const {
        for (const NodeBranchingRecord& record : master.records.nodeRecords) {
            if (record.arcConstraints.size() != entries.size())
                continue;
            bool same = true;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                const ArcBranchingConstraint& e = record.arcConstraints[k];
                same = same && e.idStartCustomer == std::get<0>(entries[k]) &&
                       e.idEndCustomer == std::get<1>(entries[k]) &&
                       e.isUpper == std::get<2>(entries[k]);
            }
            if (same)
                return &record;
        }
        return nullptr;
    }
    ScriptedMaster master;
    bool seeded = false;
    std::vector<long long> unrecorded;  // nodes priced without a record
    std::function<void()> afterPricing;
};

TEST(BranchOnArc, RootBranchOnTheArcClosestToHalf) {
    Tree tree(1);
    PricerState& state = *tree.master.state;
    Branching branching(tree.master.scip, state, 1e-5);
    ASSERT_EQ(includeArcBranchingRule(tree.master.scip), SCIP_OKAY);
    SCIP_CONS* forcing = nullptr;
    SCIP_CONS* forbidding = nullptr;
    ASSERT_EQ(SCIPsolve(tree.master.scip), SCIP_OKAY);
    EXPECT_EQ(branching.branchStartCustomer, 0);
    EXPECT_EQ(branching.branchEndCustomer, 1);

    // Root record, then the forcing child, then the forbidding child.
    ASSERT_EQ(state.nodeRecords.size(), 3u);
    EXPECT_EQ(state.nodeRecords[0].nodeNumber, 1);
    EXPECT_TRUE(state.nodeRecords[0].arcConstraints.empty());
    EXPECT_EQ(state.nodeRecords[1].nodeNumber, 2);
    EXPECT_EQ(state.nodeRecords[2].nodeNumber, 3);
    ASSERT_EQ(state.nodeRecords[1].arcConstraints.size(), 1u);
    ASSERT_EQ(state.nodeRecords[2].arcConstraints.size(), 1u);
    const ArcBranchingConstraint& up = state.nodeRecords[1].arcConstraints[0];
    const ArcBranchingConstraint& low = state.nodeRecords[2].arcConstraints[0];
    EXPECT_TRUE(up.isUpper);
    EXPECT_FALSE(low.isUpper);
    EXPECT_EQ(up.getIdStartCustomer(), 0);
    EXPECT_EQ(up.getIdEndCustomer(), 1);
    EXPECT_EQ(low.getIdStartCustomer(), 0);
    EXPECT_EQ(low.getIdEndCustomer(), 1);
    forcing = state.upperArcBranchingConstraints[0][1].constraint;
    forbidding = state.lowerArcBranchingConstarints[0][1].constraint;
    EXPECT_EQ(up.constraint, forcing);
    EXPECT_EQ(low.constraint, forbidding);
    EXPECT_STREQ(SCIPconsGetName(forcing), "arc_u_0_1");
    EXPECT_STREQ(SCIPconsGetName(forbidding), "arc_l_0_1");
    EXPECT_STREQ(SCIPconshdlrGetName(SCIPconsGetHdlr(forcing)), "setppc");
    EXPECT_EQ(SCIPgetTypeSetppc(tree.master.scip, forcing), SCIP_SETPPCTYPE_COVERING);
    EXPECT_TRUE(SCIPconsIsLocal(forcing));
    EXPECT_TRUE(SCIPconsIsModifiable(forcing));
    EXPECT_TRUE(SCIPconsIsLocal(forbidding));
    EXPECT_TRUE(SCIPconsIsModifiable(forbidding));
    EXPECT_EQ(SCIPgetLhsLinear(tree.master.scip, forbidding), 0.0);
    EXPECT_TRUE(SCIPisInfinity(tree.master.scip, SCIPgetRhsLinear(tree.master.scip, forbidding)));
    // Only the column going from 0 straight to 1; not 1-0, not 0-2-1.
    EXPECT_EQ(termsIn(tree.master.scip, forcing), 1);
    EXPECT_EQ(termsIn(tree.master.scip, forbidding), 1);
    EXPECT_EQ(coefficientOf(tree.master.scip, forcing, tree.variableOf({0, 1})), 1.0);
    EXPECT_EQ(coefficientOf(tree.master.scip, forbidding, tree.variableOf({0, 1})), -1.0);
    // No other arc has been branched on.
    int inUse = 0;
    for (const auto& row : state.upperArcBranchingConstraints) {
        for (const auto& e : row)
            inUse += e.inUse();
    }
    EXPECT_EQ(inUse, 1);
}

// A rule that branches where the test says: (0, 1) at the root, then (3, 4)
// in both subtrees, then whatever the real selection picks.
SCIP_DECL_BRANCHEXECLP(scriptedBranchExecLp) {
    (void)branchrule;
    (void)allowaddcons;
    Branching& branching = *currentBranching;
    const auto node = int32_t(SCIPnodeGetNumber(SCIPgetCurrentNode(scip)));
    const NodeBranchingRecord* record = findNodeRecord(branching.pricer.nodeRecords, node);
    if (record == nullptr)
        return SCIP_ERROR;
    if (record->arcConstraints.empty()) {
        branching.branchStartCustomer = 0;
        branching.branchEndCustomer = 1;
    } else if (record->arcConstraints.size() == 1) {
        branching.branchStartCustomer = 3;
        branching.branchEndCustomer = 4;
    } else if (!branching.selectBranchingArc()) {
        return SCIP_ERROR;
    }
    SCIP_CALL(branching.branchOnArc(scip));
    *result = SCIP_BRANCHED;
    return SCIP_OKAY;
}

TEST(BranchOnArc, SecondBranchBelowAndTheSameArcInAnotherSubtree) {
    Tree tree(3);
    PricerState& state = *tree.master.state;
    Branching branching(tree.master.scip, state, 1e-5);
    SCIP_BRANCHRULE* rule = nullptr;
    ASSERT_EQ(SCIPincludeBranchruleBasic(tree.master.scip, &rule, "scripted", "test", 200000, -1,
                                         1.0, nullptr),
              SCIP_OKAY);
    ASSERT_EQ(SCIPsetBranchruleExecLp(tree.master.scip, rule, scriptedBranchExecLp), SCIP_OKAY);
    ASSERT_EQ(SCIPsolve(tree.master.scip), SCIP_OKAY);
    SCIP* scip = tree.master.scip;

    // Root, its two children, and two children of each of them.
    EXPECT_EQ(state.nodeRecords.size(), 7u);
    const NodeBranchingRecord* records[] = {
        tree.recordWith({{0, 1, true}, {3, 4, true}}),
        tree.recordWith({{0, 1, true}, {3, 4, false}}),
        tree.recordWith({{0, 1, false}, {3, 4, true}}),
        tree.recordWith({{0, 1, false}, {3, 4, false}}),
    };
    for (const NodeBranchingRecord* record : records)
        ASSERT_NE(record, nullptr);
    // Parent's entry first, and the same SCIP constraints in both subtrees.
    const ArcBranchingConstraint& forcing = state.upperArcBranchingConstraints[3][4];
    const ArcBranchingConstraint& forbidding = state.lowerArcBranchingConstarints[3][4];
    EXPECT_EQ(records[0]->arcConstraints[0].constraint,
              state.upperArcBranchingConstraints[0][1].constraint);
    EXPECT_EQ(records[2]->arcConstraints[0].constraint,
              state.lowerArcBranchingConstarints[0][1].constraint);
    EXPECT_EQ(records[0]->arcConstraints[1].constraint, forcing.constraint);
    EXPECT_EQ(records[2]->arcConstraints[1].constraint, forcing.constraint);
    EXPECT_EQ(records[1]->arcConstraints[1].constraint, forbidding.constraint);
    EXPECT_EQ(records[3]->arcConstraints[1].constraint, forbidding.constraint);
    // Children are numbered as SCIP numbers them, the forcing child first.
    EXPECT_EQ(records[1]->nodeNumber, records[0]->nodeNumber + 1);
    EXPECT_EQ(records[3]->nodeNumber, records[2]->nodeNumber + 1);

    // Arc (3, 4) and (4, 3) are different arcs; only (3, 4) was branched on.
    EXPECT_FALSE(state.upperArcBranchingConstraints[4][3].inUse());
    EXPECT_EQ(termsIn(scip, forcing.constraint), 2);
    EXPECT_EQ(coefficientOf(scip, forcing.constraint, tree.variableOf({3, 4})), 1.0);
    EXPECT_EQ(coefficientOf(scip, forcing.constraint, tree.variableOf({5, 3, 4})), 1.0);
    EXPECT_EQ(coefficientOf(scip, forbidding.constraint, tree.variableOf({5, 3, 4})), -1.0);
    EXPECT_EQ(coefficientOf(scip, forcing.constraint, tree.variableOf({4, 3})), 0.0);
    // Only one constraint of each kind per arc exists in the problem.
    int named = 0;
    for (int k = 0; k < SCIPgetNConss(scip); ++k) {
        named += std::string(SCIPconsGetName(SCIPgetConss(scip)[k])) == "arc_u_3_4";
    }
    EXPECT_LE(named, 1);
}

TEST(BranchOnArc, ExploresTheWholeTreeWhenNoSolutionExists) {
    Tree tree(-1);
    PricerState& state = *tree.master.state;
    Branching branching(tree.master.scip, state, 1e-5);
    ASSERT_EQ(includeArcBranchingRule(tree.master.scip), SCIP_OKAY);
    ASSERT_EQ(SCIPsolve(tree.master.scip), SCIP_OKAY);
    EXPECT_EQ(SCIPgetStatus(tree.master.scip), SCIP_STATUS_INFEASIBLE);
    // Every node priced had its record, and each record belongs to one node.
    EXPECT_TRUE(tree.unrecorded.empty());
    EXPECT_GT(state.nodeRecords.size(), 3u);
    std::set<int32_t> numbers;
    for (const NodeBranchingRecord& record : state.nodeRecords)
        numbers.insert(record.nodeNumber);
    EXPECT_EQ(numbers.size(), state.nodeRecords.size());
    EXPECT_EQ(static_cast<long long>(state.nodeRecords.size()),
              SCIPgetNTotalNodes(tree.master.scip));
}

TEST(BranchOnArc, NodeWithoutRecordStopsTheSolveNamingTheNode) {
    Tree tree(-1);
    PricerState& state = *tree.master.state;
    Branching branching(tree.master.scip, state, 1e-5);
    ASSERT_EQ(includeArcBranchingRule(tree.master.scip), SCIP_OKAY);
    // As if the root had been made without its record.
    tree.afterPricing = [&] { state.nodeRecords.clear(); };
    ::testing::internal::CaptureStderr();
    const SCIP_RETCODE solved = SCIPsolve(tree.master.scip);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(solved, SCIP_OKAY);
    EXPECT_NE(out.find("No branching record for node 1\n"), std::string::npos) << out;
}

// This build of SCIP does not track its block memory, so the columns' captures
// are checked by what stays in use once the transformed problem is gone: a
// variable left captured keeps well over a kilobyte, while ten times the
// columns otherwise leave little more behind.
long long leftoverAfterTheSolve(int copies, std::size_t& columns) {
    Tree tree(1, copies);
    Branching branching(tree.master.scip, *tree.master.state, 1e-5);
    EXPECT_EQ(includeArcBranchingRule(tree.master.scip), SCIP_OKAY);
    EXPECT_EQ(SCIPsolve(tree.master.scip), SCIP_OKAY);
    columns = tree.master.state->columns.size();
    EXPECT_EQ(SCIPfreeTransform(tree.master.scip), SCIP_OKAY);
    return SCIPgetMemUsed(tree.master.scip);
}

TEST(Captures, ColumnsLiveOnlyAsLongAsTheTransformedProblem) {
    std::size_t few = 0;
    std::size_t many = 0;
    const long long fewLeft = leftoverAfterTheSolve(1, few);
    const long long manyLeft = leftoverAfterTheSolve(10, many);
    ASSERT_EQ(many, 10 * few);
    EXPECT_LT(manyLeft - fewLeft, 400LL * static_cast<long long>(many - few));
}

}  // namespace
}  // namespace fleet
