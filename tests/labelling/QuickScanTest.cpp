// The quick scan's blocks against its one-label test, on columns with erased
// entries, ties, costs that are not numbers and every length up to 140.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "labelling/QuickScan.h"

namespace fleet {
namespace {

// Parallel columns: index m in all four describes the same label, so every branch that fills them
// must push to each one exactly once.
struct Columns {
    std::vector<int32_t> loads;
    std::vector<uint64_t> words;
    std::vector<double> costs;
    std::vector<double> victimCosts;
};

// Few distinct loads, words and costs, so that ties with the new label are
// common; erased entries as the pool marks them.
Columns randomColumns(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> pick(0, 9);
    const double costOf[] = {-3.0, -1.0, 0.0, 1.0, 2.0};
    Columns c;
    for (std::size_t m = 0; m < size; ++m) {
        // One entry in ten is erased (kind 0), one has NaN in both cost columns (kind 1), and one
        // keeps a finite cost beside an infinite victim cost (kind 2). The rest hold the same cost
        // in both columns.
        const int kind = pick(random);
        if (kind == 0) {
            c.loads.push_back(std::numeric_limits<int32_t>::max());
            c.words.push_back(0);
            c.costs.push_back(HUGE_VAL);
            c.victimCosts.push_back(-HUGE_VAL);
            continue;
        }
        c.loads.push_back(pick(random) % 4);
        c.words.push_back(static_cast<uint64_t>(pick(random) % 8));
        const double cost = kind == 1 ? std::nan("") : costOf[pick(random) % 5];
        c.costs.push_back(cost);
        c.victimCosts.push_back(kind == 2 ? HUGE_VAL : cost);
    }
    return c;
}

TEST(QuickScan, BlocksMatchTheOneLabelTestAtEveryLengthAndStart) {
    // The fixed seed repeats the engine's raw numbers, but the standard leaves the distribution's
    // mapping to the library, so the columns may differ between platforms.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pick(0, 7);
    int candidates = 0;
    for (std::size_t size = 0; size <= 140; ++size) {
        // Draws 0 to 3 use an ordinary cost from -2 to 2; draw 4 makes only the last cost field
        // infinite, and draw 5 makes both cost fields NaN.
        for (int draw = 0; draw < 6; ++draw) {
            const Columns c = randomColumns(random, size);
            const uint64_t visited = static_cast<uint64_t>(pick(random));
            // Bit 0 keeps the reach from being empty. The query splits it into two disjoint masks:
            // visited 5 and reach 3 give 2 unvisited and 1 visited.
            const uint64_t reach = static_cast<uint64_t>(pick(random)) | 1u;
            const double newCost = draw == 5 ? std::nan("") : pick(random) % 5 - 2.0;
            const QuickScan q{c.loads.data(),
                              c.words.data(),
                              c.costs.data(),
                              c.victimCosts.data(),
                              size,
                              pick(random) % 4,
                              reach & ~visited,
                              reach & visited,
                              newCost,
                              draw == 4 ? HUGE_VAL : newCost};
            // Steps of 1 to 8 make the starts fall at varying offsets, and the blocks found from
            // them may overlap.
            for (std::size_t m = 0; m < size; m += 1 + static_cast<std::size_t>(pick(random))) {
                // The reference answer: the first entry from m on that passes the one-label test,
                // or size when there is none.
                std::size_t first = m;
                while (first < size && passes(q, first) == 0)
                    ++first;
                const CandidateBlock block = nextCandidateBlock(q, m);
                if (first == size) {
                    ASSERT_EQ(block.bits, 0u) << "size " << size << " from " << m;
                    continue;
                }
                // The block may start anywhere from m up to the first passing entry, provided that
                // entry lies within its eight. With m = 0 and first = 13, starts 6 to 13 are
                // accepted.
                ASSERT_GE(block.at, m);
                ASSERT_LE(block.at, first) << "size " << size << " from " << m;
                ASSERT_LT(first, block.at + 8);
                ASSERT_EQ(block.bits, candidateMaskPlain(q, block.at, 8))
                    << "size " << size << " from " << m;
                candidates += __builtin_popcountll(block.bits);
            }
            std::vector<std::size_t> visits;
            forEachCandidate(q, [&](std::size_t m) {
                visits.push_back(m);
                return false;
            });
            std::vector<std::size_t> passing;
            for (std::size_t m = 0; m < size; ++m) {
                if (passes(q, m) != 0)
                    passing.push_back(m);
            }
            // Comparing whole vectors also catches entries visited twice or out of order.
            ASSERT_EQ(visits, passing) << "size " << size;
        }
    }
    // The draws make both outcomes common.
    EXPECT_GT(candidates, 2000);
}

TEST(QuickScan, VisitingStopsAtTheFirstTrue) {
    // All entries are alike and pass, so candidates also follow entry 70. Stopping there means 71
    // visits, 0 to 70; one visit too many would show.
    const std::vector<int32_t> loads(100, 1);
    const std::vector<uint64_t> words(100, 0);
    const std::vector<double> costs(100, 0.0);
    const QuickScan q{loads.data(), words.data(), costs.data(), costs.data(), 100, 1, 0, 0,
                      0.0,          0.0};
    std::vector<std::size_t> visits;
    EXPECT_TRUE(forEachCandidate(q, [&](std::size_t m) {
        visits.push_back(m);
        return m == 70;
    }));
    EXPECT_EQ(visits.size(), 71u);
    EXPECT_EQ(visits.back(), 70u);
}

}  // namespace
}  // namespace fleet
