#pragma once

#include <objscip/objsepa.h>

#include "cuts/RouteCuts.h"
#include "pricing/PricerState.h"

namespace fleet {

// Separates rounded capacity cuts and subset-row cuts over three customers at
// the root node and adds them to the master as modifiable rows; the pricer
// prices their duals (on the arcs that enter a capacity cut's set, on the
// routes through two customers of a subset row) and gives every new column its
// coefficients. The rows stay for the whole solve, so every node's LP holds
// them.
class CutSeparator : public scip::ObjSepa {
  public:
    static constexpr const char* kName = "routecuts";
    // How many cuts, rounds and subset rows, and when separation has tailed
    // off: the run's cut tuning (each subset row makes every label dearer to
    // compare; a round that raises the root's LP bound by less than the
    // tailing-off share of it ends the separation).

    CutSeparator(SCIP* scip, PricerState& state, CutSettings settings);

    SCIP_DECL_SEPAEXECLP(scip_execlp) override;
    SCIP_DECL_SEPAEXITSOL(scip_exitsol) override;

  private:
    // A row over the same set is in the master already.
    bool known(const CutRow& cut) const;
    SCIP_RETCODE addCut(SCIP* scip, SCIP_SEPA* sepa, CutRow cut, double lhs, double rhs);

    PricerState& state_;
    CutSettings settings_;
    int rounds_ = 0;
    int subsetRows_ = 0;
    double lastBound_ = 0.0;  // the root's LP bound when the last round separated
    bool tailedOff_ = false;
};

}  // namespace fleet
