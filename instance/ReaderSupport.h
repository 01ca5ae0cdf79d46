#pragma once

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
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

// "Unable to open instance, please check path." on standard output, then, when
// standard input is a terminal, a wait for Enter.
void reportMissingInstance();
// A file that does not describe the instance asked for: file, place and reason on standard error.
// Without a place (`where` empty) the reason concerns the file as a whole.
void reportUnreadableInstance(const std::string& path, const std::string& where,
                              const std::string& what);

// Opens the instance file. False after "Unable to open instance, please check
// path." when it cannot be opened, and after naming the fault when the path is
// no file to read an instance from (a directory, a device).
bool openInstanceFile(const std::string& path, std::ifstream& file);

// Loads are counted in 32 bits: the demands of the customers read must add up
// to no more than this, so that no load on a route can overflow.
inline constexpr int64_t kMostTotalDemand = std::numeric_limits<int32_t>::max();
// "the customers' demands so far add up to ..., more than ...".
std::string totalDemandProblem(int64_t total);

// How a field of an instance file is read as a number.
enum class NumberRule {
    Whole,          // [+|-]digits
    UnsignedWhole,  // digits only (node numbers, counts)
    // [+|-]digits[.digits]: the maritime format has always cut a decimal
    // fraction off (1.5 reads as 1). An exponent is refused: cutting 1.5e2 at
    // the point would read 1.
    WholePartOfDecimal,
};

struct ParsedNumber {
    bool ok = false;
    int32_t value = 0;
    std::string problem;  // why the field is refused, e.g. "\"nan\" is not a number"
};

// Reads `field` (surrounding white space ignored) as a number that fits 32
// bits. A fitting negative number is ok: the caller decides where that makes sense.
ParsedNumber parseNumber(std::string_view field, NumberRule rule = NumberRule::Whole);

// "1 customer", "2 customers".
std::string counted(int64_t count, const std::string& singular, const std::string& plural);

// The white-space separated fields of a line.
std::vector<std::string_view> splitFields(std::string_view line);

// Customers 1..n from the matrix and the node values. At sea both depot
// distances come from the customer's own row.
std::vector<Customer> buildCustomers(const InstanceData& data, int n, const NodeValues& values,
                                     bool depotDistancesFromRow);

}  // namespace fleet
