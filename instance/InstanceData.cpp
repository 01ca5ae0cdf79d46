#include "instance/InstanceData.h"

#include <iostream>
#include <string>

#include "instance/ReaderSupport.h"

namespace fleet {

InstanceData prepareInstanceData(int nodes) {
    InstanceData data;
    if (nodes > 0) {
        data.distanceMatrix.assign(nodes, std::vector<int32_t>(nodes, 0));
    }
    return data;
}

void reportMissingInstance() {
    std::cout << "Unable to open instance, please check path." << std::endl;
    // The run waits for Enter so that a console window opened for it stays readable.
    std::string ignored;
    std::getline(std::cin, ignored);
}

void reportUnreadableInstance(const std::string& path, const std::string& where,
                              const std::string& what) {
    std::cerr << "Unreadable instance file " << path << ": " << where << ": " << what << std::endl;
}

std::vector<Customer> buildCustomers(const InstanceData& data, int n, const NodeValues& values,
                                     bool depotDistancesFromRow) {
    std::vector<Customer> customers;
    customers.reserve(n);
    for (int k = 1; k <= n; ++k) {
        const auto& row = data.distanceMatrix[k];
        Customer c;
        c.id = k - 1;
        c.demand = values.demand[k];
        c.readyTime = static_cast<double>(values.readyTime[k]);
        c.dueTime = static_cast<double>(values.dueTime[k]);
        c.serviceTime = values.serviceTime[k];
        c.distances = DistanceRow(std::vector<int32_t>(row.begin() + 1, row.begin() + 1 + n));
        c.distanceToDepot = row[0];
        c.distanceFromDepot = depotDistancesFromRow ? row[0] : data.distanceMatrix[0][k];
        customers.push_back(std::move(c));
    }
    return customers;
}

}  // namespace fleet
