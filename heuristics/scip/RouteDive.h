#pragma once

#include <objscip/objheur.h>
#include <scip/scip.h>

#include "pricing/PricerState.h"
#include "run/Clock.h"

namespace fleet {

// A dive with pricing, for solutions that the columns so far do not hold:
// after a node's LP, it fixes the route of the largest fractional value to 1,
// solves the LP again with the pricer (its heuristic rounds only, over the
// customers no fixed route serves) and repeats until the LP is integral, which
// is a solution, or infeasible. It keeps a share of the run's time: it waits
// at least five times as long as its last dive took.
class RouteDive : public scip::ObjHeur {
  public:
    RouteDive(SCIP* scip, PricerState& state, Deadline deadline);

    SCIP_DECL_HEUREXEC(scip_exec) override;

  private:
    PricerState& state_;
    Deadline deadline_;
    double lastRunEnd_ = 0.0;  // seconds since the run's start
    double lastRunLength_ = 0.0;
};

}  // namespace fleet
