#include "labelling/QuickScan.h"

#include <algorithm>

namespace fleet {
namespace {

// The bits of the eight labels from `at` on, without a branch per label, so
// that the compiler vectorises the block.
inline uint64_t blockBits(const QuickScan& q, std::size_t at) {
    uint64_t block = 0;
    for (std::size_t j = 0; j < 8; ++j)
        block |= passes(q, at + j) << j;
    return block;
}

}  // namespace

// Eight labels a step (wider vectors where the processor has them): a block
// without candidates costs its tests and one branch. A last part block is
// read as the eight labels that end with it, its bits for the labels already
// read dropped.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
CandidateBlock nextCandidateBlock(const QuickScan& scan, std::size_t m) {
    const QuickScan q = scan;  // held in registers across the blocks
    if (q.size < 8)
        return {m, candidateMaskPlain(q, m, 8)};
    for (; m + 8 <= q.size; m += 8) {
        const uint64_t bits = blockBits(q, m);
        if (bits != 0)
            return {m, bits};
    }
    if (m < q.size)
        return {m, blockBits(q, q.size - 8) >> (m - (q.size - 8))};
    return {m, 0};
}

uint64_t candidateMaskPlain(const QuickScan& q, std::size_t m, std::size_t width) {
    const std::size_t end = std::min(q.size, m + width);
    uint64_t candidates = 0;
    for (std::size_t k = 0; m + k < end; ++k)
        candidates |= passes(q, m + k) << k;
    return candidates;
}

}  // namespace fleet
