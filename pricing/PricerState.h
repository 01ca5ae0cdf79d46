#pragma once

#include <cstdint>
#include <vector>

#include <scip/type_cons.h>
#include <scip/type_lp.h>
#include <scip/type_var.h>

#include "labelling/SearchInput.h"
#include "pricing/ArcBranchingRecords.h"

namespace fleet {

struct PricedColumn {
    SCIP_VAR* variable = nullptr;
    std::vector<int> customerIds;  // visiting order, depot excluded
};

// A capacity cut of the master: its row and its set.
struct CutRow {
    SCIP_ROW* row = nullptr;
    std::vector<uint8_t> members;  // by customer id
};

// What pricing and branching share for a whole solve: the search's input, the
// master's rows, the columns created so far and the branching records, which
// the master owns.
struct PricerState {
    PricerState(SearchInput search_, std::vector<SCIP_CONS*> customerConstraints_,
                SCIP_CONS* fleetConstraint_, BranchingRecords& records)
        : search(std::move(search_)),
          customerConstraints(std::move(customerConstraints_)),
          fleetConstraint(fleetConstraint_),
          nodeRecords(records.nodeRecords),
          upperArcBranchingConstraints(records.upperArcBranchingConstraints),
          lowerArcBranchingConstarints(records.lowerArcBranchingConstarints) {}

    SearchInput search;
    std::vector<SCIP_CONS*> customerConstraints;  // the row of customer j at index j
    SCIP_CONS* fleetConstraint;
    std::vector<PricedColumn> columns;  // every column so far, in creation order
    std::vector<CutRow> cuts;           // every cut row so far; the separator owns the rows
    NodeRecords& nodeRecords;
    ArcConstraintMatrix& upperArcBranchingConstraints;
    ArcConstraintMatrix& lowerArcBranchingConstarints;
};

}  // namespace fleet
