#pragma once

#include <vector>

#include <scip/type_cons.h>
#include <scip/type_var.h>

#include "labelling/SearchInput.h"
#include "pricing/ArcBranchingRecords.h"

namespace fleet {

struct PricedColumn {
    SCIP_VAR* variable = nullptr;
    std::vector<int> customerIds;  // visiting order, depot excluded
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
    NodeRecords& nodeRecords;
    ArcConstraintMatrix& upperArcBranchingConstraints;
    ArcConstraintMatrix& lowerArcBranchingConstarints;
};

}  // namespace fleet
