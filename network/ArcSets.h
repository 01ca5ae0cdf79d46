#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fleet {

// Sets of arcs and customers. A bit matrix has n rows of n bits, row = tail
// customer; bit (j, j) stands for the arc from the depot to j. Word rows hold
// the same sets as ceil(n / 64) words, customer id at bit id % 64 of word id / 64.
using BitMatrix = std::vector<std::vector<bool>>;
using WordRow = std::vector<uint64_t>;
using WordRows = std::vector<WordRow>;

inline int wordsForCustomers(int n) { return (n + 63) / 64; }

inline bool hasBit(const uint64_t* words, int id) { return (words[id / 64] >> (id % 64) & 1) != 0; }
inline void setBit(uint64_t* words, int id) { words[id / 64] |= uint64_t{1} << (id % 64); }

// `matrix` as word rows.
WordRows packRows(const BitMatrix& matrix, int n);

// The arcs between customers in `matrix` (the diagonal's depot arcs left out).
std::size_t arcsBetweenCustomers(const BitMatrix& matrix);

}  // namespace fleet
