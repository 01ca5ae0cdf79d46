#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include <scip/type_cons.h>

#include "network/SearchInput.h"

namespace fleet {

// The branching decisions of the search tree live outside SCIP: the branching
// rule writes them, the pricer and column creation read them.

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

// The decisions in force at a node, as the labelling search reads them.
inline ArcDecisions arcDecisionsOf(const NodeBranchingRecord& record) {
    ArcDecisions decisions;
    decisions.reserve(record.arcConstraints.size());
    for (const ArcBranchingConstraint& con : record.arcConstraints)
        decisions.push_back({con.getIdStartCustomer(), con.getIdEndCustomer(), con.isUpper});
    return decisions;
}

// The two matrices of arc constraints (m x m, m = number of customer records)
// and the node records of one solve; the master owns them until SCIP is freed.
struct BranchingRecords {
    ArcConstraintMatrix upperArcBranchingConstraints;
    ArcConstraintMatrix lowerArcBranchingConstarints;
    NodeRecords nodeRecords;
};

inline BranchingRecords makeBranchingRecords(std::size_t m) {
    return {makeArcConstraintMatrix(m), makeArcConstraintMatrix(m), {}};
}

}  // namespace fleet
