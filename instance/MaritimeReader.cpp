#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "instance/InstanceData.h"
#include "instance/ReaderSupport.h"

namespace fleet {
namespace {

// What a maritime file can need between two lists (a name, blanks, line
// ends) and for one value of a list (blanks around a number); more is refused
// before it fills memory.
constexpr std::size_t kGapBytes = std::size_t{1} << 16;
constexpr std::size_t kValueBytes = 4096;

// Reads the file field by field, each field up to a delimiter that is consumed.
class FieldReader {
  public:
    explicit FieldReader(std::istream& in) : buffer_(*in.rdbuf()) {}

    // The text up to the first of `delimiters`, which is consumed and
    // returned; 0 at the end of the file, or when the field grows past
    // `longest` (tooLong() tells which).
    char upTo(std::string_view delimiters, std::string& field, std::size_t longest) {
        field.clear();
        tooLong_ = false;
        int ch;
        while ((ch = buffer_.sbumpc()) != EOF) {
            if (delimiters.find(static_cast<char>(ch)) != std::string_view::npos)
                return static_cast<char>(ch);
            if (field.size() == longest) {
                tooLong_ = true;
                return 0;
            }
            field.push_back(static_cast<char>(ch));
        }
        return 0;
    }
    bool tooLong() const { return tooLong_; }

  private:
    std::streambuf& buffer_;
    bool tooLong_ = false;
};

bool onlyBlanks(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

const std::string kHeaderName = "list 1 (header)";
const std::string kMatrixName = "list 6 (distance matrix)";

// What a value of a list must be, beyond being a number.
enum class Range { Any, NotNegative, Positive };

// One list being read: its name, how many values it must hold, how many of
// them are kept, and how its values are named and checked.
struct ListShape {
    std::string name;
    int64_t size;  // values the list holds; the header's at least this many
    int64_t kept;  // the first ones, read into the caller's vector
    bool atLeast;  // more values than `size` are allowed (the header)
    std::string (*valueName)(int64_t k);
    Range (*range)(int64_t k);
};

std::string nodeName(int64_t k) { return "node " + std::to_string(k); }
std::string columnName(int64_t k) { return "column " + std::to_string(k); }
Range notNegative(int64_t) { return Range::NotNegative; }

std::string headerValueName(int64_t k) {
    static const char* const kNames[] = {"value 1 (customers)", "value 2 (capacity)", "value 3",
                                         "value 4", "value 5 (speed limit)"};
    return kNames[k];
}
Range headerRange(int64_t k) {
    return k == 0 ? Range::NotNegative : k == 1 || k == 4 ? Range::Positive : Range::Any;
}

class MaritimeFile {
  public:
    MaritimeFile(std::istream& in, const std::string& path, int n)
        : reader_(in), path_(path), n_(n) {}

    bool read(InstanceData& data) {
        if (n_ < 0)
            return fail("command line", "the number of customers is negative");
        NodeValues values(0);
        if (!readHeader(data) || !readNodeLists(values) || !readMatrix())
            return false;
        data.distanceMatrix = std::move(matrix_);
        data.customers = buildCustomers(data, n_, values, true);
        data.depotReadyTime = values.readyTime[0];
        data.depotDueTime = values.dueTime[0];
        return true;
    }

  private:
    bool fail(const std::string& where, const std::string& what) {
        reportUnreadableInstance(path_, where, what);
        return false;
    }
    std::string stated() const {
        return "the header counts " + counted(fileCustomers_, "customer", "customers");
    }

    bool openList(const std::string& name);
    bool readList(const ListShape& shape, std::vector<int32_t>& out);
    bool readValue(const ListShape& shape, int64_t k, std::vector<int32_t>& out);
    bool readHeader(InstanceData& data);
    bool readNodeLists(NodeValues& values);
    bool readMatrix();

    FieldReader reader_;
    const std::string& path_;
    const int n_;
    int64_t fileCustomers_ = 0;  // the header's count
    std::vector<std::vector<int32_t>> matrix_;
    std::string field_;
};

// Skips the text before the list's "[" and the bracket itself.
bool MaritimeFile::openList(const std::string& name) {
    if (reader_.upTo("[", field_, kGapBytes))
        return true;
    if (reader_.tooLong()) {
        return fail(name, "missing (no opening \"[\" in " + std::to_string(kGapBytes) + " bytes)");
    }
    if (name == kHeaderName && onlyBlanks(field_))
        return fail(name, "missing: the file is empty");
    return fail(name, "missing (no opening \"[\")");
}

// The values of one list whose "[" has been consumed, up to its "]". A
// shorter list is an error, not a read into the next one. `out` grows with
// what is read, so that a large count asked of a small file allocates
// nothing large.
bool MaritimeFile::readList(const ListShape& shape, std::vector<int32_t>& out) {
    out.clear();
    for (int64_t k = 0;; ++k) {
        const char end = reader_.upTo(",]", field_, kValueBytes);
        if (reader_.tooLong()) {
            return fail(shape.name + ", " + shape.valueName(k),
                        "longer than " + std::to_string(kValueBytes) + " characters, not a value");
        }
        const bool crossed = field_.find('[') != std::string::npos;
        if (end == 0 || crossed || (end == ']' && k + 1 < shape.size))
            return fail(shape.name, "holds fewer than " + std::to_string(shape.size) + " values");
        // A comma after the last value is no value of its own.
        if (k == shape.size && end == ']' && onlyBlanks(field_))
            return true;
        if (k >= shape.size && !shape.atLeast) {
            return fail(shape.name, "holds more than " + std::to_string(shape.size) +
                                        " values: " + stated() + " and the depot");
        }
        if (k < shape.kept && !readValue(shape, k, out))
            return false;
        if (end == ']')
            return true;
    }
}

bool MaritimeFile::readValue(const ListShape& shape, int64_t k, std::vector<int32_t>& out) {
    auto where = [&] { return shape.name + ", " + shape.valueName(k); };
    const ParsedNumber v = parseNumber(field_, NumberRule::WholePartOfDecimal);
    if (!v.ok)
        return fail(where(), v.problem);
    const Range r = shape.range(k);
    if (r == Range::NotNegative && v.value < 0)
        return fail(where(), std::to_string(v.value) + " is negative");
    if (r == Range::Positive && v.value <= 0)
        return fail(where(), "must be positive, found " + std::to_string(v.value));
    out.push_back(v.value);
    return true;
}

// [customers, capacity, unused, unused, speed limit]: the count says how long
// every other list is, and must cover the customers asked for; a ship cannot
// keep to a limit below its lowest speed.
bool MaritimeFile::readHeader(InstanceData& data) {
    std::vector<int32_t> header;
    const ListShape shape{kHeaderName, 5, 5, true, headerValueName, headerRange};
    if (!openList(kHeaderName) || !readList(shape, header))
        return false;
    fileCustomers_ = header[0];
    if (fileCustomers_ < n_) {
        return fail(kHeaderName + ", " + headerValueName(0),
                    "the file describes " + counted(fileCustomers_, "customer", "customers") +
                        ", " + std::to_string(n_) + " asked");
    }
    if (header[4] < maritime::kShipsLowestSpeed) {
        char lowest[32];
        std::snprintf(lowest, sizeof lowest, "%.6g", maritime::kShipsLowestSpeed);
        return fail(
            kHeaderName + ", " + headerValueName(4),
            std::to_string(header[4]) + " is below the lowest speed of the ships, " + lowest);
    }
    data.vehicleCapacity = header[1];
    data.upperSpeed = header[4];
    return true;
}

bool MaritimeFile::readNodeLists(NodeValues& values) {
    static const char* const kListNames[] = {"list 2 (demands)", "list 3 (ready times)",
                                             "list 4 (due times)", "list 5 (service times)"};
    std::vector<int32_t>* perNode[] = {&values.demand, &values.readyTime, &values.dueTime,
                                       &values.serviceTime};
    for (int list = 0; list < 4; ++list) {
        const ListShape shape{kListNames[list], fileCustomers_ + 1, int64_t{n_} + 1, false,
                              nodeName,         notNegative};
        if (!openList(kListNames[list]) || !readList(shape, *perNode[list]))
            return false;
    }
    int64_t demand = 0;
    for (int k = 0; k <= n_; ++k) {
        if (values.dueTime[k] < values.readyTime[k]) {
            return fail(std::string(kListNames[2]) + ", " + nodeName(k),
                        "due time " + std::to_string(values.dueTime[k]) +
                            " is before the ready time " + std::to_string(values.readyTime[k]) +
                            " of list 3");
        }
        demand += k > 0 ? values.demand[k] : 0;
        if (demand > kMostTotalDemand)
            return fail(std::string(kListNames[0]) + ", " + nodeName(k),
                        totalDemandProblem(demand));
    }
    return true;
}

// The header's count + 1 rows of as many values; the first n + 1 are kept.
bool MaritimeFile::readMatrix() {
    if (!openList(kMatrixName))
        return false;
    const int64_t rows = fileCustomers_ + 1;
    std::vector<int32_t> row;
    for (int64_t i = 0; i < rows; ++i) {
        // The text before a row's "[" closes the matrix when the matrix has fewer rows.
        const char found = reader_.upTo("[]", field_, kGapBytes);
        if (found != '[') {
            return fail(kMatrixName, "holds " + std::to_string(i) + " rows, " +
                                         std::to_string(rows) + " expected");
        }
        const ListShape shape{kMatrixName + ", row " + std::to_string(i),
                              rows,
                              i <= n_ ? int64_t{n_} + 1 : 0,
                              false,
                              columnName,
                              notNegative};
        if (!readList(shape, row))
            return false;
        if (i <= n_)
            matrix_.push_back(row);
    }
    if (reader_.upTo("[]", field_, kGapBytes) == '[') {
        return fail(kMatrixName, "holds more than " + std::to_string(rows) + " rows: " + stated() +
                                     " and the depot");
    }
    return true;
}

}  // namespace

bool readMaritimeInstanceFrom(std::istream& in, const std::string& path, int customerCount,
                              InstanceData& data) {
    return MaritimeFile(in, path, customerCount).read(data);
}

bool readMaritimeInstance(const std::string& path, int customerCount, InstanceData& data) {
    std::ifstream file;
    if (!openInstanceFile(path, file))
        return false;
    return readMaritimeInstanceFrom(file, path, customerCount, data);
}

}  // namespace fleet
