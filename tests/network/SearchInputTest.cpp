/*
 * Checks that packArcWords turns the boolean arc matrix into rows of 64-bit words, where arc i to
 * j is bit j % 64 of word j / 64.
 */
#include "network/SearchInput.h"

#include <gtest/gtest.h>

namespace fleet {
namespace {

// The feasible-arc word rows that the dominance test reads.
TEST(SearchInput, FeasibleArcWordsMirrorTheMatrix) {
    // Sizes on both sides of a word edge: 63 and 64 need one word, 65 needs two, 130 needs three.
    for (int n : {1, 63, 64, 65, 130}) {
        SearchInput input;
        input.numCustomers = n;
        input.feasibleArcs.assign(n, std::vector<bool>(n, false));
        for (int i = 0; i < n; ++i) {
            input.feasibleArcs[i][i] = true;
            input.feasibleArcs[i][(i * 7 + 3) % n] = true;
        }
        packArcWords(input);
        ASSERT_EQ(input.wordsPerRow, (n + 63) / 64) << n;
        ASSERT_EQ(input.feasibleArcWords.size(), static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(input.feasibleArcWords[i].size(),
                      static_cast<std::size_t>(input.wordsPerRow));
            // Runs past n to the end of the last word, so the padding bits must be zero too.
            for (int j = 0; j < 64 * input.wordsPerRow; ++j) {
                const bool bit = (input.feasibleArcWords[i][j / 64] >> (j % 64)) & 1;
                EXPECT_EQ(bit, j < n && input.feasibleArcs[i][j]) << n << ": " << i << " " << j;
            }
        }
    }
}

}  // namespace
}  // namespace fleet
