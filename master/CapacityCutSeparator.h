#pragma once

#include <objscip/objsepa.h>

#include "pricing/PricerState.h"

namespace fleet {

// Separates rounded capacity cuts at the root node and adds them to the master
// as modifiable rows; the pricer prices their duals on the arcs that enter a
// cut's set and gives every new column its coefficients. The rows stay for the
// whole solve, so every node's LP holds them.
class CapacityCutSeparator : public scip::ObjSepa {
  public:
    static constexpr const char* kName = "capacitycuts";
    static constexpr int kCutsPerRound = 20;
    static constexpr int kMaxRounds = 50;

    CapacityCutSeparator(SCIP* scip, PricerState& state);

    SCIP_DECL_SEPAEXECLP(scip_execlp) override;
    SCIP_DECL_SEPAEXITSOL(scip_exitsol) override;

  private:
    PricerState& state_;
    int rounds_ = 0;
};

}  // namespace fleet
