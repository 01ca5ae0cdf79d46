#pragma once

#include <vector>

#include <objscip/objbranchrule.h>
#include <scip/scip.h>

#include "pricing/PricerState.h"

namespace fleet {

// Arc branching: picks the customer-to-customer arc whose LP flow is closest to
// 0.5 and makes two children, one forcing the arc (set-cover row over the
// columns using it) and one forbidding it. SCIP reaches the object through the
// plain rule "BranchRule" and `currentBranching`; the object itself is never
// included in SCIP as a plug-in.
class Branching : public scip::ObjBranchrule {
  public:
    Branching(SCIP* scip, PricerState& pricer, double epsilon);
    ~Branching() override;
    Branching(const Branching&) = delete;
    Branching& operator=(const Branching&) = delete;

    // True when an arc was selected; it is kept in branchStartCustomer/-End.
    bool selectBranchingArc();
    // Creates the two children for the selected arc and their node records.
    SCIP_RETCODE branchOnArc(SCIP* scip);

    PricerState& pricer;
    double epsilon;
    int branchStartCustomer = -1;
    int branchEndCustomer = -1;
};

// The one Branching object of the run, set by its constructor.
extern Branching* currentBranching;

// Registers the plain rule "BranchRule" (priority 100000) with branchExecLp as
// its LP callback. A failed registration is returned: SCIP's own rules would
// make children without branching records, which the pricer cannot price.
SCIP_RETCODE includeArcBranchingRule(SCIP* scip);

// When no arc can be branched on, the callback prints why and returns
// SCIP_BRANCHERROR, which ends the solve.
SCIP_DECL_BRANCHEXECLP(branchExecLp);

// Plain parts of the selection, so they can be checked without an LP.

// flow[i * n + j] = sum of `values[c]` over the columns c that go from i
// directly to j on an arc of `feasibleArcs`; `values` follows `columns`.
void accumulateArcFlows(const std::vector<PricedColumn>& columns, const BitMatrix& feasibleArcs,
                        int n, const std::vector<double>& values, std::vector<double>& flow);

struct BranchingArc {
    int start = -1;
    int end = -1;
};

// The arc (i != j) whose flow in [epsilon, 1 - epsilon] is closest to 0.5; the
// first in row-major order on ties; {-1, -1} when there is none.
BranchingArc arcClosestToHalf(const std::vector<double>& flow, int n, double epsilon);

}  // namespace fleet
