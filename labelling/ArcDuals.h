#pragma once

#include <cstddef>
#include <vector>

namespace fleet {

// Reduced-cost terms that belong to arcs rather than to customers: the master's
// cut rows charge (or credit) every arc that enters a cut's set. `values` holds
// n + 1 rows of n heads; tail n, reached with from = -1, is the depot. Empty
// when the master has no cuts.
struct ArcDuals {
    int n = 0;
    std::vector<double> values;

    bool empty() const { return values.empty(); }
    double at(int from, int to) const {
        return values.empty() ? 0.0
                              : values[static_cast<std::size_t>(from < 0 ? n : from) * n + to];
    }
};

// pi with the least arc terms into and out of each customer added: what the
// arc reductions may compare with their threshold to drop a customer.
std::vector<double> closingDuals(const std::vector<double>& pi, const ArcDuals& arcDuals);

}  // namespace fleet
