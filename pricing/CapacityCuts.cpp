/*
 * Finds customer sets that the LP's arc flow enters less often than their demand requires, and
 * prices the rows made from them. Routes are first summed into arc flows by addRouteFlow;
 * findCapacitySets then grows sets along the strongest flows. For a route, a set counts by its
 * number of entries, and addCutDuals charges the dual on the same entering arcs.
 */
#include "pricing/CapacityCuts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace fleet {

// Index -1 is both ends of the route: ids {4, 7} add value to the arcs (-1, 4), (4, 7) and (7,
// -1). An empty route adds nothing.
void addRouteFlow(ArcFlows& flows, const std::vector<int>& ids, double value) {
    int from = -1;
    for (int id : ids) {
        flows.at(from, id) += value;
        from = id;
    }
    if (!ids.empty())
        flows.at(from, -1) += value;
}

// Counts changes from outside to inside, not visits: with members {1, 2}, the route 1, 2, 5, 1
// gives 2.
int32_t entriesInto(const std::vector<uint8_t>& members, const std::vector<int>& ids) {
    int32_t entries = 0;
    bool inside = false;
    for (int id : ids) {
        const bool member = members[id] != 0;
        if (member && !inside)
            ++entries;
        inside = member;
    }
    return entries;
}

std::vector<CapacitySet> findCapacitySets(const ArcFlows& flows,
                                          const std::vector<int32_t>& demands, int32_t capacity,
                                          int maxSets, double minViolation) {
    const int n = flows.n;
    std::vector<CapacitySet> found;
    if (n < 2 || capacity <= 0)
        return found;
    std::set<std::vector<uint8_t>> seen;
    std::vector<uint8_t> members(n);
    std::vector<double> tie(n);  // flow between a customer and the set, both ways
    for (int seed = 0; seed < n; ++seed) {
        std::fill(members.begin(), members.end(), 0);
        std::fill(tie.begin(), tie.end(), 0.0);
        int64_t demand = 0;
        double inside = 0.0;  // flow on arcs within the set
        int size = 0;
        int next = seed;
        // The set stops one short of all customers.
        while (next >= 0 && size < n - 1) {
            members[next] = 1;
            ++size;
            demand += std::max<int32_t>(demands[next], 0);
            // tie[next] still holds only the flow shared with earlier members, so each inner arc
            // counts once.
            inside += tie[next];
            for (int j = 0; j < n; ++j)
                tie[j] += flows.at(next, j) + flows.at(j, next);
            // Every customer is entered once in all, so the set is entered
            // size - inside times.
            const auto vehicles = static_cast<int32_t>((demand + capacity - 1) / capacity);
            // With capacity 10, demand 25 needs 3 vehicles; 3 customers with inside 1.5 are
            // entered 1.5 times, a violation of 1.5.
            const double violation = static_cast<double>(vehicles) - (size - inside);
            // Different seeds can grow into the same set, which is kept once.
            if (size >= 2 && violation > minViolation && seen.insert(members).second)
                found.push_back({members, vehicles, violation});
            next = -1;
            double strongest = 1e-6;
            for (int j = 0; j < n; ++j) {
                if (!members[j] && tie[j] > strongest) {
                    strongest = tie[j];
                    next = j;
                }
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const CapacitySet& a, const CapacitySet& b) {
        return a.violation > b.violation;
    });
    // Cutting after the sort keeps the most violated sets.
    if (static_cast<int>(found.size()) > maxSets)
        found.resize(std::max(maxSets, 0));
    return found;
}

void addCutDuals(ArcDuals& arcDuals, const std::vector<uint8_t>& members, double dual) {
    const int n = arcDuals.n;
    if (arcDuals.values.empty())
        arcDuals.values.assign(static_cast<std::size_t>(n + 1) * n, 0.0);
    // Row n has no membership entry and always counts as outside.
    for (int from = 0; from <= n; ++from) {
        if (from < n && members[from])
            continue;
        double* row = &arcDuals.values[static_cast<std::size_t>(from) * n];
        for (int to = 0; to < n; ++to) {
            if (members[to])
                row[to] -= dual;
        }
    }
}

}  // namespace fleet
