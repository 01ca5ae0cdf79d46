#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "instance/InstanceData.h"
#include "support/InstanceFront.h"
#include "tools/InstanceDigest.h"

// Shared by the harnesses. An input is one byte that picks the reader's
// arguments, then the file's text: the harnesses ask for the customer count
// in the low six bits (0 to 63); the arc-matrix harness reads a maritime file
// when the top bit is set.
namespace fleet::fuzz {

constexpr int kCountMask = 0x3f;
constexpr int kSeaBit = 0x80;

// The readers report refused files on std::cerr; millions of those lines
// would only slow the run. Sanitizer reports and the checks below use stderr
// itself and stay visible.
inline void silenceReaderMessages() { std::cerr.rdbuf(nullptr); }

[[noreturn]] inline void fault(const char* what, int n) {
    std::fprintf(stderr, "accepted instance with %d customers: %s\n", n, what);
    std::abort();
}

inline bool readText(bool road, const std::string& text, int n, InstanceData& data) {
    std::istringstream in(text);
    data = prepareInstanceData(n + 1);
    return road ? readRoadInstanceFrom(in, "input", n + 1, data)
                : readMaritimeInstanceFrom(in, "input", n, data);
}

// What every accepted instance guarantees to the rest of the program.
inline void checkAccepted(bool road, const InstanceData& data, int n) {
    if (static_cast<int>(data.customers.size()) != n)
        fault("customer count differs from the one asked", n);
    if (static_cast<int>(data.distanceMatrix.size()) != n + 1)
        fault("matrix has the wrong number of rows", n);
    for (const auto& row : data.distanceMatrix) {
        if (static_cast<int>(row.size()) != n + 1)
            fault("matrix row has the wrong length", n);
        for (int32_t d : row) {
            if (d < 0)
                fault("negative distance", n);
        }
    }
    if (data.vehicleCapacity <= 0)
        fault("capacity not positive", n);
    if (!road && data.upperSpeed <= 0)
        fault("speed limit not positive", n);
    for (int k = 0; k < n; ++k) {
        const Customer& c = data.customers[k];
        if (c.id != k || static_cast<int>(c.distances.size()) != n)
            fault("customer record out of shape", n);
        if (c.demand < 0 || c.serviceTime < 0 || c.readyTime < 0 || c.dueTime < c.readyTime)
            fault("customer value out of range", n);
        if (c.speed != 0 || c.serviceStart != 0)
            fault("path state set by the reader", n);
        const auto& row = data.distanceMatrix[k + 1];
        const int32_t from = road ? data.distanceMatrix[0][k + 1] : row[0];
        if (c.distanceToDepot != row[0] || c.distanceFromDepot != from)
            fault("depot distances not from the matrix", n);
        for (int j = 0; j < n; ++j) {
            if (c.distances[j] != row[j + 1])
                fault("distances not from the matrix", n);
        }
    }
}

// A road file whose first field is a count is read from the front: asking for
// fewer customers reads the front of what the larger count read. (A road file
// without a count must hold exactly the customers asked, so the check does not
// apply to it.)
inline bool statesCount(bool road, const std::string& text) {
    if (!road)
        return true;
    std::size_t k = text.find_first_not_of(" \t\v\f\r");
    const std::size_t start = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9')
        ++k;
    return k > start &&
           (k == text.size() || std::string(" \t\v\f\r\n").find(text[k]) != std::string::npos);
}

inline void checkFront(bool road, const std::string& text, const InstanceData& data, int n) {
    if (n == 0 || !statesCount(road, text))
        return;
    const int k = n / 2;
    InstanceData front;
    if (!readText(road, text, k, front))
        fault("fewer customers of an accepted file refused", n);
    if (instanceDigest(front) != instanceDigest(testing::frontOf(data, k)))
        fault("fewer customers read other data than the front", n);
}

// One input of a reader harness: the first byte is the count of customers
// asked, the rest the file. Faults abort.
inline int fuzzReader(bool road, const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const int n = bytes[0] & kCountMask;
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    InstanceData data;
    if (readText(road, text, n, data)) {
        checkAccepted(road, data, n);
        checkFront(road, text, data, n);
    }
    return 0;
}

}  // namespace fleet::fuzz
