#pragma once

#include <string>
#include <vector>

#include "instance/InstanceData.h"

namespace fleet {

// Per-node values of a file, indexed by node (0 = depot).
struct NodeValues {
    std::vector<int32_t> demand;
    std::vector<int32_t> readyTime;
    std::vector<int32_t> dueTime;
    std::vector<int32_t> serviceTime;

    explicit NodeValues(int nodes)
        : demand(nodes, 0), readyTime(nodes, 0), dueTime(nodes, 0), serviceTime(nodes, 0) {}
};

// "Unable to open instance, please check path." on standard output, then a wait for Enter.
void reportMissingInstance();
// A file that does not describe the instance asked for: file, place and reason on standard error.
void reportUnreadableInstance(const std::string& path, const std::string& where,
                              const std::string& what);

// Customers 1..n from the matrix and the node values. At sea both depot
// distances come from the customer's own row.
std::vector<Customer> buildCustomers(const InstanceData& data, int n, const NodeValues& values,
                                     bool depotDistancesFromRow);

}  // namespace fleet
