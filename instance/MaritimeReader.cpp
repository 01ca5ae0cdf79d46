#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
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

// Stream extraction of one integer; a field without one gives 0.
int32_t fieldValue(const std::string& field) {
    std::istringstream in(field);
    int32_t value = 0;
    in >> value;
    return value;
}

bool crossesList(const std::string& field) {
    return field.find(']') != std::string::npos || field.find('[') != std::string::npos;
}

}  // namespace

bool readMaritimeInstance(const std::string& path, int customerCount, InstanceData& data) {
    std::ifstream file(path);
    if (!file) {
        reportMissingInstance();
        return false;
    }
    const int n = customerCount;
    if (n < 0) {
        reportUnreadableInstance(path, "command line", "the number of customers is negative");
        return false;
    }
    const int nodes = n + 1;
    if (static_cast<int>(data.distanceMatrix.size()) != nodes) {
        data.distanceMatrix.assign(nodes, std::vector<int32_t>(nodes, 0));
    }
    FieldReader reader(file);
    std::string field;
    auto fail = [&](const std::string& where, const std::string& what) {
        reportUnreadableInstance(path, where, what);
        return false;
    };

    // Reads `count` values of one bracketed list whose "[" has been consumed:
    // count-1 fields up to ",", the last up to "]". A shorter list is an error,
    // not a read into the next one.
    auto readList = [&](const std::string& name, int count, std::vector<int32_t>& out) {
        out.assign(count, 0);
        for (int k = 0; k < count; ++k) {
            const bool last = k == count - 1;
            const bool found = reader.upTo(last ? ']' : ',', field);
            if (!found || crossesList(field)) {
                return fail(name, "holds fewer than " + std::to_string(count) + " values");
            }
            out[k] = fieldValue(field);
        }
        return true;
    };
    auto openList = [&](const std::string& name) {
        if (!reader.upTo('[', field))
            return fail(name, "missing (no opening \"[\")");
        return true;
    };

    static const char* const kListNames[] = {"list 1 (header)", "list 2 (demands)",
                                             "list 3 (ready times)", "list 4 (due times)",
                                             "list 5 (service times)"};
    std::vector<int32_t> header;
    if (!openList(kListNames[0]) || !readList(kListNames[0], 5, header))
        return false;
    data.vehicleCapacity = header[1];
    data.upperSpeed = header[4];

    NodeValues values(nodes);
    std::vector<int32_t>* perNode[] = {&values.demand, &values.readyTime, &values.dueTime,
                                       &values.serviceTime};
    for (int list = 0; list < 4; ++list) {
        if (!openList(kListNames[list + 1]) ||
            !readList(kListNames[list + 1], nodes, *perNode[list])) {
            return false;
        }
    }

    const std::string matrixName = "list 6 (distance matrix)";
    if (!openList(matrixName))
        return false;
    std::vector<int32_t> row;
    for (int i = 0; i < nodes; ++i) {
        const std::string rowName = matrixName + ", row " + std::to_string(i);
        // The text before a row's "[" closes the matrix when the matrix has fewer rows.
        const bool found = reader.upTo('[', field);
        if (!found || field.find(']') != std::string::npos) {
            return fail(matrixName, "holds " + std::to_string(i) + " rows, " +
                                        std::to_string(nodes) + " expected");
        }
        if (!readList(rowName, nodes, row))
            return false;
        data.distanceMatrix[i] = row;
    }
    file.close();

    data.customers = buildCustomers(data, n, values, true);
    return true;
}

}  // namespace fleet
