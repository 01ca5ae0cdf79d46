#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "labelling/CutDuals.h"
#include "network/CutSets.h"

namespace fleet {

// Which cuts the master separates at the root.
struct CutSettings {
    bool capacity = true;
    bool subsetRows = true;
};

// A rounded capacity cut: every solution enters the customer set `members`
// at least `vehicles` = ceil(demand of the set / capacity) times, since each
// route that serves part of it enters it once per stretch it spends inside.
struct CapacitySet {
    std::vector<uint8_t> members;  // by customer id
    int32_t vehicles = 0;
    double violation = 0.0;  // by the flows it was found on
};

// Arc flows of a master LP solution: (n + 1) x (n + 1), row = tail, index n
// the depot.
struct ArcFlows {
    int n = 0;
    std::vector<double> values;
    double& at(int from, int to) { return values[index(from, to)]; }
    double at(int from, int to) const { return values[index(from, to)]; }
    std::size_t index(int from, int to) const {
        return static_cast<std::size_t>(from < 0 ? n : from) * (n + 1) + (to < 0 ? n : to);
    }
};

// Adds `value` of the route visiting `ids` (depot excluded) to the flows.
void addRouteFlow(ArcFlows& flows, const std::vector<int>& ids, double value);

// Sets whose capacity cut the flows violate by more than `minViolation`, most
// violated first, at most `maxSets` and none twice. Each customer seeds a set
// that grows by the customer most strongly tied to it; every prefix of the
// growth is a candidate. A heuristic: a violated set may be missed, but every
// set returned is violated.
std::vector<CapacitySet> findCapacitySets(const ArcFlows& flows,
                                          const std::vector<int32_t>& demands, int32_t capacity,
                                          int maxSets, double minViolation);

// A subset-row cut over three customers: no two routes that serve two of them
// each fit in one solution, so those routes take at most 1 in all.
struct SubsetRow {
    std::array<int32_t, 3> members{};
    double violation = 0.0;
};

// Triples whose subset row the routes with their LP values violate by more
// than `minViolation`, most violated first, at most `maxRows`.
struct ValuedRoute {
    const std::vector<int>* ids;
    double value;
};
std::vector<SubsetRow> findSubsetRows(int n, const std::vector<ValuedRoute>& routes, int maxRows,
                                      double minViolation);

// The least memory (by customer id) that keeps the row's violation by these
// routes: the three and every customer that a route paying the row passes
// between its first two visits of them.
std::vector<uint8_t> subsetRowMemory(int n, const std::array<int32_t, 3>& members,
                                     const std::vector<ValuedRoute>& routes);

}  // namespace fleet
