/*
 * Checks the bookkeeping that branching and pricing share: the matrix of arc constraints indexed
 * by start and end customer, the list of node records, and the decisions read out of a record.
 * Null constraint pointers suffice, as no solver is involved. PricerState refers to the records it
 * is given, so they must outlive it.
 */
#include "pricing/PricerState.h"

#include <gtest/gtest.h>

#include "pricing/ArcBranchingRecords.h"

namespace fleet {
namespace {

TEST(ArcBranchingRecords, EmptyEntriesAndNodeLookup) {
    ArcConstraintMatrix m = makeArcConstraintMatrix(3);
    // An id of -1 marks an entry that holds no constraint.
    EXPECT_EQ(m[1][2].getIdStartCustomer(), -1);
    EXPECT_EQ(m[1][2].getIdEndCustomer(), -1);
    EXPECT_EQ(m[1][2].constraint, nullptr);
    EXPECT_FALSE(m[1][2].isUpper);
    storeArcConstraint(m, {1, 2, true, nullptr});
    EXPECT_EQ(m[1][2].getIdStartCustomer(), 1);
    EXPECT_EQ(m[2][1].getIdStartCustomer(), -1);  // the reverse arc is another entry

    // Two records share number 4 with different contents, so the size shows which one was found.
    NodeRecords records = {{1, {}}, {4, {{0, 1, false, nullptr}}}, {4, {}}};
    ASSERT_NE(findNodeRecord(records, 4), nullptr);
    EXPECT_EQ(findNodeRecord(records, 4)->arcConstraints.size(), 1u);  // the first match
    EXPECT_EQ(findNodeRecord(records, 7), nullptr);
}

// Order matters here: the forced arc 2 to 0 is stored first and must come out first.
TEST(ArcBranchingRecords, DecisionsOfANodeInItsOrder) {
    const NodeBranchingRecord node{5, {{2, 0, true, nullptr}, {1, 3, false, nullptr}}};
    const ArcDecisions decisions = arcDecisionsOf(node);
    ASSERT_EQ(decisions.size(), 2u);
    EXPECT_EQ(decisions[0].start, 2);
    EXPECT_EQ(decisions[0].end, 0);
    EXPECT_TRUE(decisions[0].forced);
    EXPECT_EQ(decisions[1].start, 1);
    EXPECT_EQ(decisions[1].end, 3);
    EXPECT_FALSE(decisions[1].forced);
}

TEST(PricerState, StartsWithoutColumnsAndSharesTheRecords) {
    BranchingRecords records = makeBranchingRecords(2);
    SearchInput input;
    input.numCustomers = 2;
    PricerState state(input, {nullptr, nullptr}, nullptr, records);
    EXPECT_TRUE(state.columns.empty());
    // Written through the state and read from `records`: a copy would leave the size at 0.
    state.nodeRecords.push_back({1, {}});
    EXPECT_EQ(records.nodeRecords.size(), 1u);
    EXPECT_EQ(&state.upperArcBranchingConstraints, &records.upperArcBranchingConstraints);
}

}  // namespace
}  // namespace fleet
