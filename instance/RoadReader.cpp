#include <algorithm>
#include <cstdint>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instance/InstanceData.h"
#include "instance/ReaderSupport.h"

namespace fleet {
namespace {

class LineReader {
  public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // The next line without its line end (LF or CR LF); nullopt past the end.
    std::optional<std::string> next() {
        std::string line;
        if (!std::getline(in_, line))
            return std::nullopt;
        ++number_;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    int number() const { return number_; }

  private:
    std::istream& in_;
    int number_ = 0;
};

std::string lineAt(int number) { return "line " + std::to_string(number); }

// The customer count on line 1, when the line starts with a whole number.
// Files without one are taken to describe exactly the customers asked for.
std::optional<int32_t> statedCustomers(const std::string& line, std::string& problem) {
    const auto fields = splitFields(line);
    if (fields.empty())
        return std::nullopt;
    const ParsedNumber count = parseNumber(fields[0], NumberRule::UnsignedWhole);
    if (count.ok)
        return count.value;
    const std::string_view first = fields[0];
    if (first.find_first_not_of("0123456789") == std::string_view::npos)
        problem = count.problem;  // digits only, but too many of them
    return std::nullopt;
}

}  // namespace

bool readRoadInstanceFrom(std::istream& in, const std::string& path, int nodeCount,
                          InstanceData& data) {
    const int n = nodeCount - 1;
    auto fail = [&](const std::string& where, const std::string& what) {
        reportUnreadableInstance(path, where, what);
        return false;
    };
    if (n < 0)
        return fail("command line", "the number of customers is negative");
    LineReader lines(in);
    auto endOfFile = [&](const std::string& expected) {
        return fail(lineAt(lines.number() + 1), "the file ends here, " + expected + " expected");
    };

    // Line 1: how many customers the file describes; the matrix and the node
    // lines are found from it, and only the first n customers are read.
    auto first = lines.next();
    if (!first)
        return endOfFile("the header");
    std::string problem;
    const std::optional<int32_t> stated = statedCustomers(*first, problem);
    if (!problem.empty())
        return fail(lineAt(1), "the number of customers: " + problem);
    const int fileCustomers = stated ? *stated : n;
    if (fileCustomers < n) {
        return fail(lineAt(1), "the file describes " +
                                   counted(fileCustomers, "customer", "customers") + ", " +
                                   std::to_string(n) + " asked");
    }
    const int64_t fileNodes = int64_t{fileCustomers} + 1;

    if (!lines.next())
        return endOfFile("the header");
    auto header = lines.next();
    if (!header)
        return endOfFile("the line with the vehicle capacity");
    {
        const auto fields = splitFields(*header);
        if (fields.size() < 2) {
            return fail(lineAt(lines.number()),
                        "two numbers expected (curb weight and vehicle capacity)");
        }
        const ParsedNumber weight = parseNumber(fields[0]);
        if (!weight.ok)
            return fail(lineAt(lines.number()), "the curb weight: " + weight.problem);
        const ParsedNumber capacity = parseNumber(fields[1]);
        if (!capacity.ok)
            return fail(lineAt(lines.number()), "the vehicle capacity: " + capacity.problem);
        if (capacity.value <= 0) {
            return fail(lineAt(lines.number()), "the vehicle capacity must be positive, found " +
                                                    std::to_string(capacity.value));
        }
        data.vehicleCapacity = capacity.value;
    }
    for (int skipped = 0; skipped < 3; ++skipped) {
        if (!lines.next())
            return endOfFile("the header");
    }

    // Every row of the file's matrix is checked, also those of customers not
    // read: a row of the wrong length shows a count on line 1 that is wrong.
    // Rows are kept only once they are known to hold enough numbers, so that
    // a large count asked of a small file allocates nothing large.
    std::vector<std::vector<int32_t>> matrix;
    for (int64_t i = 0; i < fileNodes; ++i) {
        auto row = [&] { return "row " + std::to_string(i) + " of the distance matrix"; };
        auto line = lines.next();
        if (!line)
            return endOfFile(row());
        const auto fields = splitFields(*line);
        const int64_t present = std::min<int64_t>(fields.size(), fileNodes);
        std::vector<int32_t>* kept = nullptr;
        if (i < nodeCount && present == fileNodes)
            kept = &matrix.emplace_back(nodeCount, 0);
        for (int64_t j = 0; j < present; ++j) {
            const ParsedNumber d = parseNumber(fields[j]);
            auto entry = [&] { return row() + ", column " + std::to_string(j); };
            if (!d.ok)
                return fail(lineAt(lines.number()), entry() + ": " + d.problem);
            if (d.value < 0) {
                return fail(lineAt(lines.number()),
                            entry() + ": the distance " + std::to_string(d.value) + " is negative");
            }
            if (kept && j < nodeCount)
                (*kept)[j] = d.value;
        }
        if (present < fileNodes) {
            return fail(lineAt(lines.number()), row() + " holds " +
                                                    counted(present, "integer", "integers") + ", " +
                                                    std::to_string(fileNodes) + " expected");
        }
    }

    // Up to two empty lines, then the depot line whatever it holds.
    auto depot = lines.next();
    for (int empties = 0; empties < 2 && depot && depot->empty(); ++empties)
        depot = lines.next();
    if (!depot)
        return endOfFile("the depot line");

    // A node line: node number, any name, then demand, ready, due and service
    // time as fields of their own.
    NodeValues values(nodeCount);
    std::vector<CustomerIdentity> identities(nodeCount);
    auto readNode = [&](int node, const std::string& line) {
        const std::string where = lineAt(lines.number());
        const std::string what =
            node == 0 ? "the depot line" : "the line of node " + std::to_string(node);
        const auto fields = splitFields(line);
        if (fields.size() < 5) {
            return fail(where, what + " holds " + counted(fields.size(), "field", "fields") +
                                   ", expected are the node number, a name if any, "
                                   "demand, ready time, due time and service time");
        }
        const ParsedNumber number = parseNumber(fields[0], NumberRule::UnsignedWhole);
        if (!number.ok)
            return fail(where, what + ": the node number " + number.problem);
        identities[node].id = std::to_string(number.value);
        identities[node].idIsNumber = true;
        for (std::size_t k = 1; k + 4 < fields.size(); ++k) {
            identities[node].name += k == 1 ? "" : " ";
            identities[node].name += fields[k];
        }
        static const char* const kNames[] = {"demand", "ready time", "due time", "service time"};
        int32_t* const targets[] = {&values.demand[node], &values.readyTime[node],
                                    &values.dueTime[node], &values.serviceTime[node]};
        const std::size_t last = fields.size() - 4;
        for (int k = 0; k < 4; ++k) {
            const ParsedNumber v = parseNumber(fields[last + k]);
            if (!v.ok)
                return fail(where, what + ": " + kNames[k] + " " + v.problem);
            if (v.value < 0) {
                return fail(where, what + ": " + kNames[k] + " " + std::to_string(v.value) +
                                       " is negative");
            }
            *targets[k] = v.value;
        }
        if (values.dueTime[node] < values.readyTime[node]) {
            return fail(where, what + ": due time " + std::to_string(values.dueTime[node]) +
                                   " is before ready time " +
                                   std::to_string(values.readyTime[node]));
        }
        return true;
    };
    if (!readNode(0, *depot))
        return false;
    if (n > 0 && !lines.next())
        return endOfFile("the line after the depot line");
    for (int node = 1; node < nodeCount; ++node) {
        auto line = lines.next();
        if (!line)
            return endOfFile("the line of node " + std::to_string(node));
        if (!readNode(node, *line))
            return false;
    }

    data.distanceMatrix = std::move(matrix);
    data.customers = buildCustomers(data, n, values, false);
    data.depotName = identities[0].name;
    data.depotReadyTime = values.readyTime[0];
    data.depotDueTime = values.dueTime[0];
    data.identities.assign(identities.begin() + 1, identities.end());
    return true;
}

bool readRoadInstance(const std::string& path, int nodeCount, InstanceData& data) {
    std::ifstream file(path);
    if (!file) {
        reportMissingInstance();
        return false;
    }
    return readRoadInstanceFrom(file, path, nodeCount, data);
}

}  // namespace fleet
