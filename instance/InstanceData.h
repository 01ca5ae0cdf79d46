#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "instance/Customer.h"
#include "instance/VehicleProfile.h"

namespace fleet {

// A customer as its file names it.
struct CustomerIdentity {
    std::string id;           // as written; a number in decimal digits
    bool idIsNumber = false;  // a node number, or a JSON number rather than a string
    std::string name;         // empty when the file gives none
};

struct InstanceData {
    std::vector<Customer> customers;                   // position = id
    std::vector<std::vector<int32_t>> distanceMatrix;  // node 0 = depot, node k = customer k-1
    int32_t vehicleCapacity = 0;
    int32_t upperSpeed = 0;  // maritime instances only

    // The depot's window as the file gives it: every format has one, but only
    // in a JSON instance is it meant as the depot's opening hours.
    double depotReadyTime = 0.0;
    std::optional<double> depotDueTime;  // none: the depot never closes
    // The due time is the depot's closing time, by which every route must be
    // back: always in a JSON instance, in a benchmark file when asked for.
    bool depotDueBinds = false;
    // Names and ids as written (road and JSON files; a maritime file has none).
    std::string depotName;
    std::vector<CustomerIdentity> identities;  // by customer id, or empty
    // A JSON instance's vehicle or one given apart; none: the program's own.
    std::optional<VehicleProfile> vehicle;
};

// The demand of the first `n` customers.
int64_t totalDemand(const std::vector<Customer>& customers, int n);

// The fewest routes that can carry the first `n` customers' demand: the total
// divided by the capacity, rounded up, and at least 1.
int fleetDemandBound(const std::vector<Customer>& customers, int n, int32_t capacity);

// The instance data as the driver prepares it for a reader: `nodes` rows of
// `nodes` zeros, header members zero, no customers.
InstanceData prepareInstanceData(int nodes);

// What `path` names when it is no file to read data from: "a directory" or
// "a device"; empty for anything else (a missing path too).
std::string nonFileKind(const std::string& path);

// Road instance file (line-oriented). `nodeCount` is n + 1; the first n
// customers of the file are read (line 1 tells how many it describes). Returns
// false when the file cannot be opened (after the message and, at a terminal,
// the wait for Enter) or when it does not describe at least n customers with
// sound values (after naming the file, the line and the fault on standard error).
bool readRoadInstance(const std::string& path, int nodeCount, InstanceData& data);

// Maritime instance file (bracketed lists). `customerCount` is n; the first
// n + 1 values of every list are read. Returns false when the file cannot be
// opened, or when a list or row is shorter than needed or holds a value that
// is not a number or out of its range (named on standard error).
bool readMaritimeInstance(const std::string& path, int customerCount, InstanceData& data);

// The same readers on text already open; `path` names it in messages.
bool readRoadInstanceFrom(std::istream& in, const std::string& path, int nodeCount,
                          InstanceData& data);
bool readMaritimeInstanceFrom(std::istream& in, const std::string& path, int customerCount,
                              InstanceData& data);

}  // namespace fleet
