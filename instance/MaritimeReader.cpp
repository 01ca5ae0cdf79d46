#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "instance/InstanceData.h"
#include "instance/ReaderSupport.h"

namespace fleet {
namespace {

// Reads the file field by field, each field up to a delimiter that is consumed.
class FieldReader {
  public:
    explicit FieldReader(std::istream& in) : in_(in) {}

    // False at the end of the file (the field then holds what was left).
    bool upTo(char delimiter, std::string& field) {
        field.clear();
        char ch;
        while (in_.get(ch)) {
            if (ch == delimiter)
                return true;
            field.push_back(ch);
        }
        return false;
    }

  private:
    std::istream& in_;
};

bool crossesList(const std::string& field) {
    return field.find(']') != std::string::npos || field.find('[') != std::string::npos;
}

bool onlyBlanks(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

const std::string kHeaderName = "list 1 (header)";

// What a value of a list must be, beyond being a number.
enum class Range { Any, NotNegative, Positive };

}  // namespace

bool readMaritimeInstanceFrom(std::istream& in, const std::string& path, int customerCount,
                              InstanceData& data) {
    const int n = customerCount;
    auto fail = [&](const std::string& where, const std::string& what) {
        reportUnreadableInstance(path, where, what);
        return false;
    };
    if (n < 0)
        return fail("command line", "the number of customers is negative");
    const int nodes = n + 1;
    FieldReader reader(in);
    std::string field;

    // Reads `count` values of one bracketed list whose "[" has been consumed:
    // count-1 fields up to ",", the last up to "]". A shorter list is an error,
    // not a read into the next one; values after the first `count` are skipped.
    // `valueName(k)` names value k in messages. `out` grows with what is read,
    // so that a large count asked of a small file allocates nothing large.
    auto readList = [&](const std::string& name, int count, std::vector<int32_t>& out,
                        auto valueName, auto range) {
        out.clear();
        for (int k = 0; k < count; ++k) {
            const bool last = k == count - 1;
            const bool found = reader.upTo(last ? ']' : ',', field);
            if (!found || crossesList(field)) {
                return fail(name, "holds fewer than " + std::to_string(count) + " values");
            }
            if (last)
                field = field.substr(0, field.find(','));
            auto where = [&] { return name + ", " + valueName(k); };
            const ParsedNumber v = parseNumber(field, NumberRule::WholePartOfDecimal);
            if (!v.ok)
                return fail(where(), v.problem);
            const Range r = range(k);
            if (r == Range::NotNegative && v.value < 0)
                return fail(where(), std::to_string(v.value) + " is negative");
            if (r == Range::Positive && v.value <= 0)
                return fail(where(), "must be positive, found " + std::to_string(v.value));
            out.push_back(v.value);
        }
        return true;
    };
    auto openList = [&](const std::string& name) {
        if (reader.upTo('[', field))
            return true;
        if (name == kHeaderName && onlyBlanks(field))
            return fail(name, "missing: the file is empty");
        return fail(name, "missing (no opening \"[\")");
    };
    auto node = [](int k) { return "node " + std::to_string(k); };
    auto notNegative = [](int) { return Range::NotNegative; };

    std::vector<int32_t> header;
    static const char* const kHeaderValues[] = {"value 1", "value 2 (capacity)", "value 3",
                                                "value 4", "value 5 (speed limit)"};
    if (!openList(kHeaderName) ||
        !readList(
            kHeaderName, 5, header, [](int k) { return std::string(kHeaderValues[k]); },
            [](int k) { return k == 1 || k == 4 ? Range::Positive : Range::Any; })) {
        return false;
    }
    data.vehicleCapacity = header[1];
    data.upperSpeed = header[4];

    static const char* const kListNames[] = {"list 2 (demands)", "list 3 (ready times)",
                                             "list 4 (due times)", "list 5 (service times)"};
    NodeValues values(0);
    std::vector<int32_t>* perNode[] = {&values.demand, &values.readyTime, &values.dueTime,
                                       &values.serviceTime};
    for (int list = 0; list < 4; ++list) {
        if (!openList(kListNames[list]) ||
            !readList(kListNames[list], nodes, *perNode[list], node, notNegative)) {
            return false;
        }
    }
    for (int k = 0; k < nodes; ++k) {
        if (values.dueTime[k] < values.readyTime[k]) {
            return fail(std::string(kListNames[2]) + ", " + node(k),
                        "due time " + std::to_string(values.dueTime[k]) +
                            " is before the ready time " + std::to_string(values.readyTime[k]) +
                            " of list 3");
        }
    }

    const std::string matrixName = "list 6 (distance matrix)";
    if (!openList(matrixName))
        return false;
    std::vector<std::vector<int32_t>> matrix;
    std::vector<int32_t> row;
    for (int i = 0; i < nodes; ++i) {
        const std::string rowName = matrixName + ", row " + std::to_string(i);
        // The text before a row's "[" closes the matrix when the matrix has fewer rows.
        const bool found = reader.upTo('[', field);
        if (!found || field.find(']') != std::string::npos) {
            return fail(matrixName, "holds " + std::to_string(i) + " rows, " +
                                        std::to_string(nodes) + " expected");
        }
        auto column = [](int k) { return "column " + std::to_string(k); };
        if (!readList(rowName, nodes, row, column, notNegative))
            return false;
        matrix.push_back(row);
    }

    data.distanceMatrix = std::move(matrix);
    data.customers = buildCustomers(data, n, values, true);
    data.depotReadyTime = values.readyTime[0];
    data.depotDueTime = values.dueTime[0];
    return true;
}

bool readMaritimeInstance(const std::string& path, int customerCount, InstanceData& data) {
    std::ifstream file(path);
    if (!file) {
        reportMissingInstance();
        return false;
    }
    return readMaritimeInstanceFrom(file, path, customerCount, data);
}

}  // namespace fleet
