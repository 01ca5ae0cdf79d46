#pragma once

#include <cstdint>

namespace fleet {

// xorshift32: the same seed sets and tie-breaks on every machine.
inline uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace fleet
