/*
 * Builders that let a test spell out customers, arc matrices and a cost model by hand, and read a
 * finished path back as plain ids. In the tests a customer's id is also its position in the
 * customer vector, and its distances follow the same order.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/Label.h"

namespace fleet::testing {

// A customer record as a reader would make it.
inline Customer makeCustomer(int32_t id, double readyTime, double dueTime, int32_t demand,
                             int32_t serviceTime, std::vector<int32_t> distances,
                             int32_t distanceFromDepot, int32_t distanceToDepot) {
    Customer c;
    c.id = id;
    c.readyTime = readyTime;
    c.dueTime = dueTime;
    c.demand = demand;
    c.serviceTime = serviceTime;
    c.distances = DistanceRow(std::move(distances));
    c.distanceFromDepot = distanceFromDepot;
    c.distanceToDepot = distanceToDepot;
    return c;
}

// The rows are separate copies, so a test can flip one entry, such as waits[0][1], without
// touching another row.
inline BitMatrix fullMatrix(int n, bool value) { return BitMatrix(n, std::vector<bool>(n, value)); }

// Round speeds keep hand-checked schedules exact: lower 10, upper 30.
inline CostModel handModel() {
    // Only the two speeds change; the rest stays as in the road model.
    CostModel m = roadCostModel();
    m.lowerSpeed = 10.0;
    m.upperSpeed = 30.0;
    return m;
}

inline std::vector<int32_t> pathIds(const Label& label) {
    std::vector<int32_t> ids;
    for (const Stop& stop : label.path)
        ids.push_back(stop.customer);
    return ids;
}

}  // namespace fleet::testing
