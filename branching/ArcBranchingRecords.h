#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include <scip/type_cons.h>

namespace fleet {

// One arc branching constraint: forcing (`isUpper`) or forbidding the arc from
// `idStartCustomer` to `idEndCustomer`. Copies share the SCIP constraint.
class ArcBranchingConstraint {
  public:
    ArcBranchingConstraint() = default;
    ArcBranchingConstraint(int32_t start, int32_t end, bool upper, SCIP_CONS* cons)
        : idStartCustomer(start), idEndCustomer(end), isUpper(upper), constraint(cons) {}

    int32_t getIdStartCustomer() const { return idStartCustomer; }
    int32_t getIdEndCustomer() const { return idEndCustomer; }
    bool inUse() const { return idStartCustomer != -1; }

    int32_t idStartCustomer = -1;
    int32_t idEndCustomer = -1;
    bool isUpper = false;
    SCIP_CONS* constraint = nullptr;
};

using ArcConstraintMatrix = std::vector<std::vector<ArcBranchingConstraint>>;  // [start][end]

struct NodeBranchingRecord {
    int32_t nodeNumber = 0;
    std::vector<ArcBranchingConstraint> arcConstraints;  // parent's list, then this node's own
};

using NodeRecords = std::vector<NodeBranchingRecord>;

inline ArcConstraintMatrix makeArcConstraintMatrix(std::size_t m) {
    return ArcConstraintMatrix(m, std::vector<ArcBranchingConstraint>(m));
}

// An entry is only ever stored into an empty slot.
inline void storeArcConstraint(ArcConstraintMatrix& matrix, const ArcBranchingConstraint& con) {
    assert(matrix[con.getIdStartCustomer()][con.getIdEndCustomer()].getIdStartCustomer() == -1);
    matrix[con.getIdStartCustomer()][con.getIdEndCustomer()] = con;
}

// First record with that node number, or null.
inline NodeBranchingRecord* findNodeRecord(NodeRecords& records, int32_t nodeNumber) {
    for (auto& record : records) {
        if (record.nodeNumber == nodeNumber)
            return &record;
    }
    return nullptr;
}

}  // namespace fleet
