#pragma once

#include <vector>

#include "instance/InstanceData.h"

namespace fleet::testing {

// What reading only the first k customers of an instance must give: the
// matrix's top-left (k + 1) x (k + 1) block and the first k customers, each
// with its distances to those k.
inline InstanceData frontOf(const InstanceData& full, int k) {
    InstanceData front = full;
    front.distanceMatrix.resize(k + 1);
    for (auto& row : front.distanceMatrix)
        row.resize(k + 1);
    front.customers.resize(k);
    for (Customer& c : front.customers) {
        c.distances =
            DistanceRow(std::vector<int32_t>(c.distances.begin(), c.distances.begin() + k));
    }
    return front;
}

}  // namespace fleet::testing
