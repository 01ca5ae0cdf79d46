/*
 * Packs the arc matrix into 64-bit words, one bit per arc.
 */
#include "labelling/SearchInput.h"

#include <cassert>

namespace fleet {

void packArcWords(SearchInput& input) {
    const int n = input.numCustomers;
    assert(static_cast<int>(input.feasibleArcs.size()) == n);
    input.wordsPerRow = wordsForCustomers(n);
    // Zeroing every row lets a repeated call drop old arcs, since the loop only sets bits.
    input.feasibleArcWords.assign(n, WordRow(input.wordsPerRow, 0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Arc to customer 70 is bit 6 of word 1.
            if (input.feasibleArcs[i][j])
                input.feasibleArcWords[i][j / 64] |= uint64_t{1} << (j % 64);
        }
    }
}

}  // namespace fleet
