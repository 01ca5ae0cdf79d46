#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <scip/type_cons.h>
#include <scip/type_lp.h>
#include <scip/type_var.h>

#include "network/CutSets.h"
#include "network/SearchInput.h"
#include "pricing/ArcBranchingRecords.h"

namespace fleet {

struct PricedColumn {
    SCIP_VAR* variable = nullptr;
    std::vector<int> customerIds;  // visiting order, depot excluded
};

// A cut of the master: its row, and the set it is over.
struct CutRow {
    SCIP_ROW* row = nullptr;
    CutSet set;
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
    // While a dive runs: when its time is up, in seconds since the run's start.
    // Its pricing calls then add nothing, so its LPs end at once.
    double diveEnds = 0.0;
    NodeRecords& nodeRecords;
    ArcConstraintMatrix& upperArcBranchingConstraints;
    ArcConstraintMatrix& lowerArcBranchingConstarints;
};

}  // namespace fleet
