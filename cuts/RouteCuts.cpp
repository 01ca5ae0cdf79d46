/*
 * Finds cuts that a fractional set of routes violates. Routes are first summed into arc flows with
 * addRouteFlow, and findCapacitySets grows customer sets over those flows; findSubsetRows works on
 * the valued routes directly and tests triples of customers. subsetRowMemory then takes one triple
 * and the routes and marks the customers its row has to remember. Customer ids index the vectors
 * directly, so they must lie in 0 to n - 1.
 */
#include "cuts/RouteCuts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace fleet {

// The id -1 is the depot at both ends. Route 4, 2 adds its value to depot-4, 4-2 and 2-depot; the
// flow matrix must already have its full size.
void addRouteFlow(ArcFlows& flows, const std::vector<int>& ids, double value) {
    int from = -1;
    for (int id : ids) {
        flows.at(from, id) += value;
        from = id;
    }
    // Without this test an empty route would add flow from the depot to itself.
    if (!ids.empty())
        flows.at(from, -1) += value;
}

std::vector<CapacitySet> findCapacitySets(const ArcFlows& flows,
                                          const std::vector<int32_t>& demands, int32_t capacity,
                                          int maxSets, double minViolation) {
    const int n = flows.n;
    std::vector<CapacitySet> found;
    if (n < 2 || capacity <= 0)
        return found;
    // Different seeds can grow into the same set, so recorded sets are remembered.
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
        // Growth ends at n - 1 members, so the set of all customers is never tested.
        while (next >= 0 && size < n - 1) {
            members[next] = 1;
            ++size;
            demand += std::max<int32_t>(demands[next], 0);
            // tie[next] must be read before the loop below updates it: it now holds exactly the
            // flow between the newcomer and the earlier members.
            inside += tie[next];
            for (int j = 0; j < n; ++j)
                tie[j] += flows.at(next, j) + flows.at(j, next);
            // Every customer is entered once in all, so the set is entered
            // size - inside times.
            const auto vehicles = static_cast<int32_t>((demand + capacity - 1) / capacity);
            // Three customers with 1.5 units of flow inside are entered 1.5 times; if they need 2
            // vehicles, the violation is 0.5.
            const double violation = static_cast<double>(vehicles) - (size - inside);
            if (size >= 2 && violation > minViolation && seen.insert(members).second)
                found.push_back({members, vehicles, violation});
            next = -1;
            // Weaker ties count as none. If no outside customer exceeds this, next stays -1 and
            // the growth from this seed ends.
            double strongest = 1e-6;
            for (int j = 0; j < n; ++j) {
                if (!members[j] && tie[j] > strongest) {
                    strongest = tie[j];
                    next = j;
                }
            }
        }
    }
    // A stable sort keeps equally violated sets in the order they were found, so the cut at
    // maxSets is repeatable.
    std::stable_sort(found.begin(), found.end(), [](const CapacitySet& a, const CapacitySet& b) {
        return a.violation > b.violation;
    });
    if (static_cast<int>(found.size()) > maxSets)
        found.resize(std::max(maxSets, 0));
    return found;
}

std::vector<SubsetRow> findSubsetRows(int n, const std::vector<ValuedRoute>& routes, int maxRows,
                                      double minViolation) {
    std::vector<SubsetRow> found;
    if (n < 3)
        return found;
    // What the routes through both of two customers take: the row of a
    // triple takes at most the sum over its three pairs, and half what the
    // routes that come back to one of its customers take (the diagonal).
    std::vector<double> pairs(static_cast<std::size_t>(n) * n, 0.0);
    std::vector<std::vector<uint8_t>> on(routes.size(), std::vector<uint8_t>(n, 0));
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const std::vector<int>& ids = *routes[r].ids;
        // Visits are capped at 2, which already meets the test below and keeps the byte from
        // overflowing.
        for (int id : ids)
            on[r][id] = static_cast<uint8_t>(std::min(on[r][id] + 1, 2));
        for (std::size_t a = 0; a < ids.size(); ++a) {
            for (std::size_t b = a + 1; b < ids.size(); ++b) {
                // For a customer visited twice both lines hit the same diagonal cell: value 0.4 is
                // stored as 0.8, hence the halving in the bound.
                pairs[static_cast<std::size_t>(ids[a]) * n + ids[b]] += routes[r].value;
                pairs[static_cast<std::size_t>(ids[b]) * n + ids[a]] += routes[r].value;
            }
        }
    }
    auto pair = [&](int a, int b) { return pairs[static_cast<std::size_t>(a) * n + b]; };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const double ij = pair(i, j) + 0.5 * (pair(i, i) + pair(j, j));
            for (int k = j + 1; k < n; ++k) {
                // With non-negative values this bound is never below the exact sum, so skipping
                // here loses no violated triple and saves the scan over all routes.
                if (ij + pair(i, k) + pair(j, k) + 0.5 * pair(k, k) <= 1.0 + minViolation)
                    continue;
                // The exact sum counts a route once even if it visits all three. Three routes at
                // 0.5, each serving a different pair, take 1.5 and violate the row by 0.5.
                double taken = 0.0;
                for (std::size_t r = 0; r < routes.size(); ++r) {
                    if (on[r][i] + on[r][j] + on[r][k] >= 2)
                        taken += routes[r].value;
                }
                if (taken > 1.0 + minViolation)
                    found.push_back({{i, j, k}, taken - 1.0});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const SubsetRow& a, const SubsetRow& b) {
        return a.violation > b.violation;
    });
    if (static_cast<int>(found.size()) > maxRows)
        found.resize(std::max(maxRows, 0));
    return found;
}

std::vector<uint8_t> subsetRowMemory(int n, const std::array<int32_t, 3>& members,
                                     const std::vector<ValuedRoute>& routes) {
    std::vector<uint8_t> memory(static_cast<std::size_t>(n), 0);
    for (int32_t c : members)
        memory[c] = 1;
    const auto member = [&](int id) {
        return id == members[0] || id == members[1] || id == members[2];
    };
    for (const ValuedRoute& route : routes) {
        const std::vector<int>& ids = *route.ids;
        const auto first = std::find_if(ids.begin(), ids.end(), member);
        if (first == ids.end())
            continue;
        // The second visit may be to the same customer again, since any member matches.
        const auto second = std::find_if(first + 1, ids.end(), member);
        if (second == ids.end())
            continue;
        // For members 1, 2, 3 and route 7, 1, 4, 5, 2, 9 this marks 4 and 5; customers before the
        // first visit or after the second are not added by this route.
        for (auto it = first + 1; it != second; ++it)
            memory[*it] = 1;
    }
    return memory;
}

}  // namespace fleet
