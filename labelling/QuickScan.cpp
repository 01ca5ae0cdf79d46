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

// Eight labels a step (wider vectors where the processor has them); a last
// part block is read as the eight labels that end with it, its bits for the
// labels already read dropped.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
uint64_t candidateMask(const QuickScan& scan, std::size_t m) {
    const QuickScan q = scan;  // held in registers across the blocks
    const std::size_t end = std::min(q.size, m + 64);
    if (end < 8)
        return candidateMaskPlain(q, m);
    uint64_t candidates = 0;
    std::size_t k = 0;
    for (; m + k + 8 <= end; k += 8)
        candidates |= blockBits(q, m + k) << k;
    if (m + k < end)
        candidates |= (blockBits(q, end - 8) >> (m + k - (end - 8))) << k;
    return candidates;
}

uint64_t candidateMaskPlain(const QuickScan& q, std::size_t m) {
    const std::size_t end = std::min(q.size, m + 64);
    uint64_t candidates = 0;
    for (std::size_t k = 0; m + k < end; ++k)
        candidates |= passes(q, m + k) << k;
    return candidates;
}

}  // namespace fleet
