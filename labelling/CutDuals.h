#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "labelling/Label.h"

namespace fleet {

// Reduced-cost terms of the master's cut rows.
//
// Capacity cuts belong to arcs: each charges (or credits) every arc that
// enters its set. `values` holds n + 1 rows of n heads; tail n, reached with
// from = -1, is the depot; empty when there are none.
//
// Subset-row cuts over three customers belong to the route: it pays the row's
// `charges` entry (never negative) once it has visited two of the three. A
// row with a limited memory forgets a visit when the route passes a customer
// outside the memory before the next one; then a label's count of a row is
// no longer a function of its visited set and is read off its path.
struct CutDuals {
    int n = 0;
    std::vector<double> values;
    std::vector<std::array<int32_t, 3>> subsetRows;
    std::vector<double> charges;               // by subset row
    std::vector<std::vector<int32_t>> rowsOf;  // by customer: the subset rows it is in
    // The customers of each subset row as visited words, rowWordCount words
    // per row: the dominance step's reach test for a row is a few masks.
    int rowWordCount = 0;
    std::vector<uint64_t> rowWords;
    // Each row's memory as words of the same layout (every customer when
    // the row has none), and whether any row's memory leaves a customer out.
    std::vector<uint64_t> memoryWords;
    bool limitedMemory = false;

    bool empty() const { return values.empty() && subsetRows.empty(); }
    double at(int from, int to) const {
        return values.empty() ? 0.0
                              : values[static_cast<std::size_t>(from < 0 ? n : from) * n + to];
    }
    // The arc terms of a capacity cut's dual: an arc into the set (by customer
    // id) from outside it or from the depot is charged minus the dual.
    void addCapacitySet(const std::vector<uint8_t>& members, double dual);
    // Adds a subset row over customers below n (set n first); a negative
    // charge counts as none. `memory` is by customer id; empty: every customer.
    void addSubsetRow(const std::array<int32_t, 3>& members, double charge,
                      const std::vector<uint8_t>& memory = {});
    // What the subset rows charge a route through these customers.
    double subsetRowCharge(const std::vector<Stop>& path) const;
    // Each row's count of visits along the path (2: paid), into `out`.
    void rowCountsOnPath(const std::vector<Stop>& path, std::vector<uint8_t>& out) const;
    // Bit r (r < 64): the path's count of row r is one visit.
    uint64_t oneOfRowsOnPath(const std::vector<Stop>& path) const;
    // Bit r (r < 64): the visited words hold exactly one of row r's customers.
    uint64_t oneOfRows(const uint64_t* visitedWords) const {
        uint64_t mask = 0;
        const std::size_t rows = std::min<std::size_t>(subsetRows.size(), 64);
        for (std::size_t r = 0; r < rows; ++r)
            mask |= static_cast<uint64_t>(visitedOfRow(r, visitedWords) == 1) << r;
        return mask;
    }
    // How many of row r's customers the visited words hold.
    int visitedOfRow(std::size_t r, const uint64_t* visitedWords) const {
        int count = 0;
        for (int32_t c : subsetRows[r])
            count += static_cast<int>(visitedWords[c / 64] >> (c % 64) & 1);
        return count;
    }
};

// pi with the least arc terms into and out of each customer added, and less
// the charges of the rows whose memory leaves the customer out: what the arc
// reductions may compare with their threshold to drop a customer (a full
// subset row only ever charges a visit, so it need not count).
std::vector<double> closingDuals(const std::vector<double>& pi, const CutDuals& cutDuals);

}  // namespace fleet
