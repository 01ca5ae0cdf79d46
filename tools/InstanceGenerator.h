#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fleet {

// Random instances for examples, tests and benchmarks. Points are drawn
// uniformly in a square with the depot at its centre; distances are Euclidean,
// rounded to whole units and stretched by up to 3 % per direction so that the
// matrix is asymmetric; each window opens at a random time and is at least as
// late as a direct trip from the depot at the top speed allows. The same
// options give the same instance on every machine (own generator, no library
// distributions).
struct GeneratorOptions {
    uint32_t seed = 1;
    int customers = 8;
    int capacity = 3650;
    int minDemand = 100;
    int maxDemand = 800;
    int serviceFactor = 2;  // service time = factor x demand
    int horizon = 32400;    // depot window [0, horizon]
    int minWidth = 18000;   // time-window widths
    int maxWidth = 22000;
    int area = 100000;       // side of the square
    double topSpeed = 25.0;  // used to keep every customer reachable
    int speedLimit = 0;      // written as the maritime speed limit
};

// Options for a maritime instance (units: nautical miles, hours, knots).
GeneratorOptions maritimeOptions(uint32_t seed, int customers);

struct GeneratedInstance {
    int capacity = 0;
    int speedLimit = 0;
    std::vector<std::vector<int32_t>> distances;                   // node 0 = depot
    std::vector<int32_t> demand, readyTime, dueTime, serviceTime;  // per node
};

GeneratedInstance generateInstance(const GeneratorOptions& options);
std::string roadFormat(const GeneratedInstance& instance);
std::string maritimeFormat(const GeneratedInstance& instance);

}  // namespace fleet
