/*
 * Checks two lookups: the feasible-arc matrix that PricerState packs into 64-bit words, read back
 * bit by bit, and the arc branching records, found by arc or by node number.
 */
#include "pricing/PricerState.h"

#include <gtest/gtest.h>

#include "branching/ArcBranchingRecords.h"

namespace fleet {
namespace {

// The feasible-arc word rows that the dominance test reads.
TEST(PricerState, FeasibleArcWordsMirrorTheMatrix) {
    // Sizes on both sides of a word boundary: 63 and 64 need one word per row, 65 needs two, and
    // 130 needs (130 + 63) / 64 = 3.
    for (int n : {1, 63, 64, 65, 130}) {
        BitMatrix feasible(n, std::vector<bool>(n, false));
        for (int i = 0; i < n; ++i) {
            feasible[i][i] = true;
            // A second, scattered entry per row, so that a shifted or transposed copy does not
            // pass on the diagonal alone.
            feasible[i][(i * 7 + 3) % n] = true;
        }
        ArcConstraintMatrix upper = makeArcConstraintMatrix(n);
        ArcConstraintMatrix lower = makeArcConstraintMatrix(n);
        NodeRecords nodes;
        const PricerState p(Fleet::Road, n, 1.0, 2.0, 3.0, {}, feasible, feasible,
                            std::vector<SCIP_CONS*>(n, nullptr), nullptr, 1e-5, 1, upper, lower,
                            nodes, 0.6, 10, 0.0, 0, 1.0);
        ASSERT_EQ(p.wordsPerRow, (n + 63) / 64) << n;
        ASSERT_EQ(p.feasibleArcWords.size(), static_cast<std::size_t>(n));
        EXPECT_TRUE(p.columns.empty());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(p.feasibleArcWords[i].size(), static_cast<std::size_t>(p.wordsPerRow));
            // Runs to the end of the last word, not to n: for n = 65 the bits 65 to 127 must be 0.
            // Testing j < n first keeps the matrix from being read out of range.
            for (int j = 0; j < 64 * p.wordsPerRow; ++j) {
                const bool bit = (p.feasibleArcWords[i][j / 64] >> (j % 64)) & 1;
                EXPECT_EQ(bit, j < n && feasible[i][j]) << n << ": " << i << " " << j;
            }
        }
    }
}

TEST(ArcBranchingRecords, EmptyEntriesAndNodeLookup) {
    ArcConstraintMatrix m = makeArcConstraintMatrix(3);
    EXPECT_EQ(m[1][2].getIdStartCustomer(), -1);
    EXPECT_EQ(m[1][2].getIdEndCustomer(), -1);
    EXPECT_EQ(m[1][2].constraint, nullptr);
    EXPECT_FALSE(m[1][2].isUpper);
    storeArcConstraint(m, {1, 2, true, nullptr});
    EXPECT_EQ(m[1][2].getIdStartCustomer(), 1);
    EXPECT_EQ(m[2][1].getIdStartCustomer(), -1);  // the reverse arc is another entry

    // Node 4 appears twice, with one arc and then with none, so a size of 1 shows which entry was
    // found.
    NodeRecords records = {{1, {}}, {4, {{0, 1, false, nullptr}}}, {4, {}}};
    ASSERT_NE(findNodeRecord(records, 4), nullptr);
    EXPECT_EQ(findNodeRecord(records, 4)->arcConstraints.size(), 1u);  // the first match
    EXPECT_EQ(findNodeRecord(records, 7), nullptr);
}

}  // namespace
}  // namespace fleet
