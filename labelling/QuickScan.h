#pragma once

#include <cstddef>
#include <cstdint>

namespace fleet {

// The pooled labels that pass the load, open-customer and cost-key tests of
// one direction or the other, when one word holds every customer: a pooled
// label may dominate the new one when it is no heavier, has visited none of
// the new label's open customers and costs no more than the new victim cost;
// it may be dominated when it is no lighter, has visited every customer the
// new label has among the open ones and its victim cost is not below the new
// cost.
struct QuickScan {
    const int32_t* loads;
    const uint64_t* words;
    const double* costs;
    const double* victimCosts;
    std::size_t size;
    int32_t load;           // the new label's
    uint64_t openToNew;     // reachable customers the new label has not visited
    uint64_t openToPooled;  // reachable customers it has visited
    double cost;            // the new label's cost keys
    double victimCost;
};

// Whether the label at m passes the tests of one direction or the other, as
// 0 or 1.
inline uint64_t passes(const QuickScan& q, std::size_t m) {
    const uint64_t pooledWord = q.words[m];
    const int64_t pooledLoad = q.loads[m];
    const int64_t load = q.load;
    return (static_cast<uint64_t>(pooledLoad <= load) &
            static_cast<uint64_t>((pooledWord & q.openToNew) == 0) &
            static_cast<uint64_t>(!(q.costs[m] > q.victimCost))) |
           (static_cast<uint64_t>(load <= pooledLoad) &
            static_cast<uint64_t>((q.openToPooled & ~pooledWord) == 0) &
            static_cast<uint64_t>(!(q.cost > q.victimCosts[m])));
}

// One bit per position from m on (bit k for m + k, at most `width`
// positions, none past the size) for the labels that pass them, one label at a
// time.
uint64_t candidateMaskPlain(const QuickScan& q, std::size_t m, std::size_t width);

// The first block of up to eight positions from m on that holds a label that
// passes them: its first position and its bits as `candidateMaskPlain` gives
// them; no bits once the positions run out. The positions from m to `at`
// hold none.
struct CandidateBlock {
    std::size_t at;
    uint64_t bits;
};
CandidateBlock nextCandidateBlock(const QuickScan& q, std::size_t m);

// Calls `visit(m)` for each position that passes them, in order, until it
// returns true; true then. A visit may change the label at hand: the bits of
// the other positions stand, so each block is tested once.
template <typename Visit>
bool forEachCandidate(const QuickScan& q, Visit&& visit) {
    for (std::size_t m = 0; m < q.size;) {
        const CandidateBlock block = nextCandidateBlock(q, m);
        if (block.bits == 0)
            return false;
        for (uint64_t bits = block.bits; bits != 0; bits &= bits - 1) {
            if (visit(block.at + static_cast<std::size_t>(__builtin_ctzll(bits))))
                return true;
        }
        m = block.at + 8;
    }
    return false;
}

}  // namespace fleet
