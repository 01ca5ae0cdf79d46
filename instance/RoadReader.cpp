#include <algorithm>
#include <cstdint>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instance/InstanceData.h"
#include "instance/ReaderSupport.h"

namespace fleet {
namespace {

// What a line of a road file can need: a header or node line far less than
// this, a matrix row its numbers (each a field of its own) and as much again
// of whatever follows them. Longer lines are refused before they fill memory.
constexpr std::size_t kLineBytes = std::size_t{1} << 16;
constexpr std::size_t kFieldBytes = 64;

bool isLineEnd(int ch) { return ch == '\n'; }
bool isBlankChar(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Reads the file line by line, or a line field by field, never more of a line
// than the caller allows.
class LineReader {
  public:
    explicit LineReader(std::istream& in) : buffer_(*in.rdbuf()) {}

    // The next line without its line end (LF or CR LF); nullopt past the end
    // of the file, or when the line is longer than `longest` (tooLong()).
    std::optional<std::string> next(std::size_t longest = kLineBytes) {
        if (!startLine())
            return std::nullopt;
        std::string line;
        int ch;
        while ((ch = buffer_.sbumpc()) != EOF && !isLineEnd(ch)) {
            if (line.size() == longest) {
                tooLong_ = longest;
                return std::nullopt;
            }
            line.push_back(static_cast<char>(ch));
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    // Starts the next line for field(); false past the end of the file.
    bool startLine() {
        if (buffer_.sgetc() == EOF)
            return false;
        ++number_;
        lineBytes_ = 0;
        return true;
    }
    // The next field of the line that startLine() began; nullopt at its end,
    // or when the field is longer than kFieldBytes (tooLong()).
    std::optional<std::string> field() {
        int ch;
        while ((ch = buffer_.sgetc()) != EOF && isBlankChar(ch))
            bump();
        std::string text;
        while ((ch = buffer_.sgetc()) != EOF && !isLineEnd(ch) && !isBlankChar(ch)) {
            if (text.size() == kFieldBytes) {
                tooLong_ = kFieldBytes;
                return std::nullopt;
            }
            text.push_back(static_cast<char>(ch));
            bump();
        }
        if (text.empty())
            return std::nullopt;
        return text;
    }
    // Skips the rest of the line; false when that is more than kLineBytes.
    bool skipLine() {
        int ch;
        while ((ch = buffer_.sbumpc()) != EOF && !isLineEnd(ch)) {
            if (++lineBytes_ > kLineBytes) {
                tooLong_ = kLineBytes;
                return false;
            }
        }
        return true;
    }

    int number() const { return number_; }
    // The limit that the last line or field broke; 0 when none.
    std::size_t tooLong() const { return tooLong_; }

  private:
    void bump() {
        buffer_.sbumpc();
        ++lineBytes_;
    }

    std::streambuf& buffer_;
    int number_ = 0;
    std::size_t lineBytes_ = 0;
    std::size_t tooLong_ = 0;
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

// One road file being read: the place of every fault goes with its message.
class RoadFile {
  public:
    RoadFile(std::istream& in, const std::string& path, int nodeCount)
        : lines_(in), path_(path), nodeCount_(nodeCount), n_(nodeCount - 1) {}

    bool read(InstanceData& data) {
        if (n_ < 0)
            return fail("command line", "the number of customers is negative");
        if (!readHeader(data) || !readMatrix())
            return false;
        NodeValues values(nodeCount_);
        identities_.assign(nodeCount_, CustomerIdentity{});
        if (!readNodes(values))
            return false;
        data.distanceMatrix = std::move(matrix_);
        data.customers = buildCustomers(data, n_, values, false);
        data.depotName = identities_[0].name;
        data.depotReadyTime = values.readyTime[0];
        data.depotDueTime = values.dueTime[0];
        data.identities.assign(identities_.begin() + 1, identities_.end());
        return true;
    }

  private:
    bool fail(const std::string& where, const std::string& what) {
        reportUnreadableInstance(path_, where, what);
        return false;
    }
    bool failHere(const std::string& what) { return fail(lineAt(lines_.number()), what); }
    // The next line was not there, or was too long to be what was expected.
    bool missing(const std::string& expected) {
        if (lines_.tooLong() != 0) {
            return failHere("longer than " + std::to_string(lines_.tooLong()) +
                            " bytes, more than " + expected + " can need");
        }
        return fail(lineAt(lines_.number() + 1), "the file ends here, " + expected + " expected");
    }

    bool readHeader(InstanceData& data);
    bool readCapacityLine(InstanceData& data);
    bool readSpeedLine();
    bool readMatrix();
    bool readMatrixRow(int64_t i);
    bool readNodes(NodeValues& values);
    bool readNode(int node, const std::string& line, NodeValues& values);

    LineReader lines_;
    const std::string& path_;
    const int nodeCount_;
    const int n_;
    int64_t fileNodes_ = 0;  // nodes the file describes (line 1)
    std::vector<std::vector<int32_t>> matrix_;
    int64_t demandSoFar_ = 0;
    std::vector<CustomerIdentity> identities_;  // of every node, the depot first
};

// Lines 1 to 6: the customer count, the curb weight and capacity, the speeds.
// Line 1 tells where the matrix and the node lines are; only the first n
// customers are read.
bool RoadFile::readHeader(InstanceData& data) {
    auto first = lines_.next();
    if (!first)
        return missing("the header");
    std::string problem;
    const std::optional<int32_t> stated = statedCustomers(*first, problem);
    if (!problem.empty())
        return failHere("the number of customers: " + problem);
    const int fileCustomers = stated ? *stated : n_;
    if (fileCustomers < n_) {
        return failHere("the file describes " + counted(fileCustomers, "customer", "customers") +
                        ", " + std::to_string(n_) + " asked");
    }
    fileNodes_ = int64_t{fileCustomers} + 1;
    if (!lines_.next())
        return missing("the header");
    if (!readCapacityLine(data))
        return false;
    if (!lines_.next())
        return missing("the header");
    if (!readSpeedLine())
        return false;
    if (!lines_.next())
        return missing("the header");
    return true;
}

// The curb weight is not used (the cost model has its own), but a file that
// states a wrong one is no sound instance either.
bool RoadFile::readCapacityLine(InstanceData& data) {
    auto header = lines_.next();
    if (!header)
        return missing("the line with the vehicle capacity");
    const auto fields = splitFields(*header);
    if (fields.size() < 2)
        return failHere("two numbers expected (curb weight and vehicle capacity)");
    const ParsedNumber weight = parseNumber(fields[0]);
    if (!weight.ok)
        return failHere("the curb weight: " + weight.problem);
    if (weight.value <= 0)
        return failHere("the curb weight must be positive, found " + std::to_string(weight.value));
    const ParsedNumber capacity = parseNumber(fields[1]);
    if (!capacity.ok)
        return failHere("the vehicle capacity: " + capacity.problem);
    if (capacity.value <= 0) {
        return failHere("the vehicle capacity must be positive, found " +
                        std::to_string(capacity.value));
    }
    data.vehicleCapacity = capacity.value;
    return true;
}

// Line 5: the lowest and highest speed (km/h). The programs drive at speeds
// of their own; the line is checked as the others are.
bool RoadFile::readSpeedLine() {
    auto line = lines_.next();
    if (!line)
        return missing("the line with the speeds");
    const auto fields = splitFields(*line);
    if (fields.size() < 2)
        return failHere("two numbers expected (lowest and highest speed)");
    static const char* const kNames[] = {"the lowest speed", "the highest speed"};
    int32_t speeds[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const ParsedNumber speed = parseNumber(fields[k]);
        if (!speed.ok)
            return failHere(std::string(kNames[k]) + ": " + speed.problem);
        if (speed.value <= 0) {
            return failHere(std::string(kNames[k]) + " must be positive, found " +
                            std::to_string(speed.value));
        }
        speeds[k] = speed.value;
    }
    if (speeds[0] > speeds[1]) {
        return failHere("the lowest speed " + std::to_string(speeds[0]) +
                        " is above the highest speed " + std::to_string(speeds[1]));
    }
    return true;
}

// Every row of the file's matrix is checked, also those of customers not
// read: a row of the wrong length shows a count on line 1 that is wrong.
// Rows are read field by field and kept only once they are known to hold
// enough numbers, so that a large count asked of a small file allocates
// nothing large.
bool RoadFile::readMatrix() {
    for (int64_t i = 0; i < fileNodes_; ++i) {
        if (!readMatrixRow(i))
            return false;
    }
    return true;
}

bool RoadFile::readMatrixRow(int64_t i) {
    auto row = [&] { return "row " + std::to_string(i) + " of the distance matrix"; };
    if (!lines_.startLine())
        return missing(row());
    std::vector<int32_t> kept;
    int64_t present = 0;
    for (; present < fileNodes_; ++present) {
        const std::optional<std::string> field = lines_.field();
        auto entry = [&] { return row() + ", column " + std::to_string(present); };
        if (!field && lines_.tooLong() != 0) {
            return failHere(entry() + ": longer than " + std::to_string(kFieldBytes) +
                            " characters, not a distance");
        }
        if (!field)
            break;
        const ParsedNumber d = parseNumber(*field);
        if (!d.ok)
            return failHere(entry() + ": " + d.problem);
        if (d.value < 0)
            return failHere(entry() + ": the distance " + std::to_string(d.value) + " is negative");
        if (i < nodeCount_ && present < nodeCount_)
            kept.push_back(d.value);
    }
    if (!lines_.skipLine()) {
        return failHere("longer than " + std::to_string(kLineBytes) +
                        " bytes after the numbers of " + row());
    }
    if (present < fileNodes_) {
        return failHere(row() + " holds " + counted(present, "integer", "integers") + ", " +
                        std::to_string(fileNodes_) + " expected");
    }
    if (i < nodeCount_)
        matrix_.push_back(std::move(kept));
    return true;
}

// Up to two empty lines, then the depot line whatever it holds, one line
// more, and the customers' lines.
bool RoadFile::readNodes(NodeValues& values) {
    auto depot = lines_.next();
    for (int empties = 0; empties < 2 && depot && depot->empty(); ++empties)
        depot = lines_.next();
    if (!depot)
        return missing("the depot line");
    if (!readNode(0, *depot, values))
        return false;
    if (n_ > 0 && !lines_.next())
        return missing("the line after the depot line");
    for (int node = 1; node < nodeCount_; ++node) {
        auto line = lines_.next();
        if (!line)
            return missing("the line of node " + std::to_string(node));
        if (!readNode(node, *line, values))
            return false;
    }
    return true;
}

// A node line: node number, any name, then demand, ready, due and service
// time as fields of their own. Nodes are numbered 0, 1, ..., n in file order:
// a line out of place would give its values to another node.
bool RoadFile::readNode(int node, const std::string& line, NodeValues& values) {
    const std::string what =
        node == 0 ? "the depot line" : "the line of node " + std::to_string(node);
    const auto fields = splitFields(line);
    if (fields.size() < 5) {
        return failHere(what + " holds " + counted(fields.size(), "field", "fields") +
                        ", expected are the node number, a name if any, "
                        "demand, ready time, due time and service time");
    }
    const ParsedNumber number = parseNumber(fields[0], NumberRule::UnsignedWhole);
    if (!number.ok)
        return failHere(what + ": the node number " + number.problem);
    if (number.value != node) {
        return failHere(what + ": the node number is " + std::to_string(number.value) +
                        ", expected " + std::to_string(node) +
                        " (nodes are numbered 0, 1, 2, ... in the order of their lines)");
    }
    identities_[node].id = std::to_string(number.value);
    identities_[node].idIsNumber = true;
    for (std::size_t k = 1; k + 4 < fields.size(); ++k) {
        identities_[node].name += k == 1 ? "" : " ";
        identities_[node].name += fields[k];
    }
    static const char* const kNames[] = {"demand", "ready time", "due time", "service time"};
    int32_t* const targets[] = {&values.demand[node], &values.readyTime[node],
                                &values.dueTime[node], &values.serviceTime[node]};
    const std::size_t last = fields.size() - 4;
    for (int k = 0; k < 4; ++k) {
        const ParsedNumber v = parseNumber(fields[last + k]);
        if (!v.ok)
            return failHere(what + ": " + kNames[k] + " " + v.problem);
        if (v.value < 0)
            return failHere(what + ": " + kNames[k] + " " + std::to_string(v.value) +
                            " is negative");
        *targets[k] = v.value;
    }
    if (values.dueTime[node] < values.readyTime[node]) {
        return failHere(what + ": due time " + std::to_string(values.dueTime[node]) +
                        " is before ready time " + std::to_string(values.readyTime[node]));
    }
    if (node > 0) {
        demandSoFar_ += values.demand[node];
        if (demandSoFar_ > kMostTotalDemand)
            return failHere(what + ": " + totalDemandProblem(demandSoFar_));
    }
    return true;
}

}  // namespace

bool readRoadInstanceFrom(std::istream& in, const std::string& path, int nodeCount,
                          InstanceData& data) {
    return RoadFile(in, path, nodeCount).read(data);
}

bool readRoadInstance(const std::string& path, int nodeCount, InstanceData& data) {
    std::ifstream file;
    if (!openInstanceFile(path, file))
        return false;
    return readRoadInstanceFrom(file, path, nodeCount, data);
}

}  // namespace fleet
