#pragma once

#include <vector>

#include <objscip/objheur.h>
#include <scip/scip.h>

#include "network/SearchInput.h"
#include "pricing/PricerState.h"
#include "run/Clock.h"
#include "run/FleetSize.h"

namespace fleet {

// A column of the integer master as the restricted master sees it.
struct MasterColumn {
    std::vector<int> customerIds;
    double cost = 0.0;
};

// The integer master over the given columns alone: set partitioning over the
// customers with as many columns as `fleet` allows, the node's arc decisions kept (a
// forbidden arc drops the columns that use it, a forced arc needs one), solved
// in a SCIP instance of its own within `seconds`. `chosen` gets the positions of
// the columns of the best solution cheaper than `cutoff`, and stays empty when
// there is none.
SCIP_RETCODE solveRestrictedMaster(const std::vector<MasterColumn>& columns, int n, FleetSize fleet,
                                   const ArcDecisions& decisions, double seconds, double cutoff,
                                   std::vector<int>& chosen);

// Solves the restricted master over the pricer's columns and hands SCIP its
// solution when that beats the incumbent. `heur` is the heuristic credited
// with it (may be null).
SCIP_RETCODE improveIncumbent(SCIP* scip, SCIP_HEUR* heur, PricerState& state, FleetSize fleet,
                              double seconds, bool& found);

// The restricted master as a primal heuristic, called by SCIP in the pricing
// loop, so that a solution appears while the root is still being priced. It
// runs when enough new columns have come since its last run and keeps its
// share of the run's time: it waits at least ten times as long as its last
// run took, and each run gets a tenth of the time so far (at least 0.2 s),
// at most a twentieth of the time left and at most 10 s.
class RestrictedMasterHeuristic : public scip::ObjHeur {
  public:
    RestrictedMasterHeuristic(SCIP* scip, PricerState& state, FleetSize fleet, Deadline deadline);

    SCIP_DECL_HEUREXEC(scip_exec) override;

    // The run at the end of a solve stopped by its limit, over every column
    // priced by then; at most `seconds`.
    SCIP_RETCODE finalRun(SCIP* scip, double seconds);

  private:
    PricerState& state_;
    FleetSize fleet_;
    Deadline deadline_;
    std::size_t columnsAtLastRun_ = 0;
    double lastRunEnd_ = 0.0;  // seconds since the run's start
    double lastRunLength_ = 0.0;
};

inline constexpr const char* kRestrictedMasterName = "restrictedmaster";

}  // namespace fleet
