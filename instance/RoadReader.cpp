#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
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

// Every maximal run of ASCII digits, as non-negative integers. False when a
// run does not fit a 32-bit integer.
bool digitRuns(const std::string& line, std::vector<int32_t>& runs) {
    runs.clear();
    int64_t value = 0;
    bool inRun = false;
    for (char ch : line) {
        if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
            if (value > std::numeric_limits<int32_t>::max())
                return false;
            inRun = true;
        } else if (inRun) {
            runs.push_back(static_cast<int32_t>(value));
            value = 0;
            inRun = false;
        }
    }
    if (inRun)
        runs.push_back(static_cast<int32_t>(value));
    return true;
}

std::string lineAt(int number) { return "line " + std::to_string(number); }

}  // namespace

bool readRoadInstance(const std::string& path, int nodeCount, InstanceData& data) {
    std::ifstream file(path);
    if (!file) {
        reportMissingInstance();
        return false;
    }
    const int n = nodeCount - 1;
    if (n < 0) {
        reportUnreadableInstance(path, "command line", "the number of customers is negative");
        return false;
    }
    if (static_cast<int>(data.distanceMatrix.size()) != nodeCount) {
        data.distanceMatrix.assign(nodeCount, std::vector<int32_t>(nodeCount, 0));
    }
    LineReader lines(file);
    auto fail = [&](const std::string& where, const std::string& what) {
        reportUnreadableInstance(path, where, what);
        return false;
    };
    auto endOfFile = [&](const std::string& expected) {
        return fail(lineAt(lines.number() + 1), "the file ends here, " + expected + " expected");
    };

    for (int skipped = 0; skipped < 2; ++skipped) {
        if (!lines.next())
            return endOfFile("the header");
    }
    auto header = lines.next();
    if (!header)
        return endOfFile("the line with the vehicle capacity");
    {
        std::istringstream in(*header);
        int32_t first = 0, capacity = 0;
        if (!(in >> first >> capacity)) {
            return fail(lineAt(lines.number()),
                        "two integers expected (the second is the capacity)");
        }
        data.vehicleCapacity = capacity;
    }
    for (int skipped = 0; skipped < 3; ++skipped) {
        if (!lines.next())
            return endOfFile("the header");
    }

    for (int i = 0; i < nodeCount; ++i) {
        auto row = lines.next();
        if (!row)
            return endOfFile("row " + std::to_string(i) + " of the distance matrix");
        std::istringstream in(*row);
        for (int j = 0; j < nodeCount; ++j) {
            int32_t value = 0;
            if (!(in >> value)) {
                return fail(lineAt(lines.number()), "row " + std::to_string(i) +
                                                        " of the distance matrix holds " +
                                                        std::to_string(j) + " integers, " +
                                                        std::to_string(nodeCount) + " expected");
            }
            data.distanceMatrix[i][j] = value;
        }
    }

    // Up to two empty lines, then the depot line whatever it holds.
    auto depot = lines.next();
    for (int empties = 0; empties < 2 && depot && depot->empty(); ++empties)
        depot = lines.next();
    if (!depot)
        return endOfFile("the depot line");

    NodeValues values(nodeCount);
    std::vector<int32_t> runs;
    auto readNode = [&](int node, const std::string& line) {
        const std::string what =
            node == 0 ? "the depot line" : "the line of node " + std::to_string(node);
        if (!digitRuns(line, runs)) {
            return fail(lineAt(lines.number()), what + " holds a number too large");
        }
        if (runs.size() < 4) {
            return fail(lineAt(lines.number()),
                        what + " holds " + std::to_string(runs.size()) +
                            " integers, at least 4 expected (demand, ready, due, service)");
        }
        const std::size_t last = runs.size() - 4;
        values.demand[node] = runs[last];
        values.readyTime[node] = runs[last + 1];
        values.dueTime[node] = runs[last + 2];
        values.serviceTime[node] = runs[last + 3];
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
    file.close();

    data.customers = buildCustomers(data, n, values, false);
    return true;
}

}  // namespace fleet
