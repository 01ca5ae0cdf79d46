#pragma once

// Every elementary route (or every ng-route, given each customer's memory)
// over a set of arcs that some schedule can drive within the windows and the
// capacity, as a tree of prefixes in depth-first
// order (a node's extensions follow it), each node with the cost of the route
// that returns from it: the upper end of the oracle's bracket
// (support/SpeedOracle.h), the cost of a schedule the model allows, which the
// least cost does not exceed and a fine grid approaches to second order.
// Reduced costs under any duals follow from the tree without pricing a route
// again.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "network/ArcSets.h"
#include "support/SpeedOracle.h"

namespace fleet::testing {

struct RouteNode {
    int32_t customer = 0;
    int32_t parent = -1;  // -1 at a route's first customer
    double cost = 0.0;
};

struct RouteTree {
    std::vector<RouteNode> nodes;
    bool complete = true;  // false when the node limit cut the enumeration short

    // The customers of node i's route, in visiting order.
    std::vector<int> idsOf(int32_t i) const {
        std::vector<int> ids;
        for (; i >= 0; i = nodes[i].parent)
            ids.push_back(nodes[i].customer);
        std::reverse(ids.begin(), ids.end());
        return ids;
    }
};

inline OracleStop oracleStopOf(const Customer& c, int32_t distanceIn) {
    return {c.readyTime, c.dueTime, static_cast<double>(c.serviceTime), c.demand, distanceIn};
}

// The routes over `arcs` (a route may start at j when (j, j) is set) whose
// load stays within `capacity`, on a grid of `step`; at most `maxNodes`.
// With `memory` (row j: the customers j remembers) a route may come back to a
// customer that every customer since has forgotten.
inline RouteTree enumerateRoutes(const std::vector<Customer>& customers, const BitMatrix& arcs,
                                 int32_t capacity, const CostModel& model, double step,
                                 std::size_t maxNodes, const WordRows* memory = nullptr) {
    const OracleModel m = oracleModelOf(model);
    const int n = static_cast<int>(customers.size());
    RouteTree tree;
    std::vector<OraclePrefix> depth{oracleDepot()};
    // What the path at each depth may not visit again: all of it when elementary.
    std::vector<std::vector<uint8_t>> barred{std::vector<uint8_t>(n, 0)};
    auto grow = [&](auto& self, int32_t parent, int j, int32_t distanceIn) -> void {
        const OraclePrefix& before = depth.back();
        if (barred.back()[j] || before.load + customers[j].demand > capacity)
            return;
        OraclePrefix here = oracleExtend(before, oracleStopOf(customers[j], distanceIn), m, step,
                                         OracleSearch::Split, OracleEnds::UpperOnly);
        if (!here.feasible())
            return;
        if (tree.nodes.size() >= maxNodes) {
            tree.complete = false;
            return;
        }
        const OracleBracket b = oracleFinish(here, customers[j].distanceToDepot, m);
        const auto at = static_cast<int32_t>(tree.nodes.size());
        tree.nodes.push_back({j, parent, b.upper});
        depth.push_back(std::move(here));
        std::vector<uint8_t> next = barred.back();
        for (int k = 0; k < n; ++k) {
            if (memory != nullptr && !hasBit((*memory)[j].data(), k))
                next[k] = 0;
        }
        next[j] = 1;
        barred.push_back(std::move(next));
        for (int k = 0; k < n; ++k) {
            if (k != j && arcs[j][k])
                self(self, at, k, customers[j].distances[k]);
        }
        barred.pop_back();
        depth.pop_back();
    };
    for (int j = 0; j < n; ++j) {
        if (arcs[j][j])
            grow(grow, -1, j, customers[j].distanceFromDepot);
    }
    return tree;
}

// The terms a route's reduced cost adds to its cost, written out apart from
// the program's pricing: pi of each customer, the cut duals of each arc the
// route enters a customer by (the depot's row for the first), each subset
// row's charge once the route has two of its customers, minus the fleet dual.
struct DualTerms {
    std::vector<double> pi;
    double fleetDual = 0.0;
    bool farkas = false;
    // Arc terms by (tail, head), tail n for the depot; empty when none.
    std::vector<std::vector<double>> arc;
    std::vector<std::array<int32_t, 3>> subsetRows;
    std::vector<double> charges;
    // By row, by customer: the row's memory; an empty one (or none) holds
    // every customer. A visit to a customer outside it forgets the row's count.
    std::vector<std::vector<uint8_t>> memories;

    double arcTerm(int from, int to) const {
        if (arc.empty())
            return 0.0;
        return arc[from < 0 ? arc.size() - 1 : static_cast<std::size_t>(from)][to];
    }
    double of(const std::vector<int>& ids) const {
        double total = -fleetDual;
        int before = -1;
        for (int id : ids) {
            total += pi[id] + arcTerm(before, id);
            before = id;
        }
        for (std::size_t r = 0; r < subsetRows.size(); ++r) {
            const bool limited = r < memories.size() && !memories[r].empty();
            int visits = 0;
            bool paid = false;
            for (int id : ids) {
                if (std::count(subsetRows[r].begin(), subsetRows[r].end(), id) > 0)
                    paid = paid || ++visits >= 2;
                else if (limited && memories[r][id] == 0)
                    visits = 0;
            }
            if (paid)
                total += charges[r];
        }
        return total;
    }
};

}  // namespace fleet::testing
