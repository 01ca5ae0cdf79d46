#pragma once

#include <cstdint>
#include <vector>

#include <scip/type_cons.h>
#include <scip/type_var.h>

#include "branching/ArcBranchingRecords.h"
#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/Label.h"

namespace fleet {

struct PricedColumn {
    SCIP_VAR* variable = nullptr;
    std::vector<int> customerIds;  // visiting order, depot excluded
};

// What pricing, branching and route generation share for a whole solve. The
// SCIP plug-in `Pricer` is one of these; route generation only needs this part,
// so it can run without SCIP.
struct PricerState {
    PricerState(Fleet fleet_, int numCustomers_, double lowerSpeed_, double costOptimalSpeed_,
                double upperSpeed_, std::vector<Customer> customers_, BitMatrix feasibleArcs_,
                BitMatrix lowerSpeedArcs_, std::vector<SCIP_CONS*> customerConstraints_,
                SCIP_CONS* fleetConstraint_, double epsilon_, int maxRoutesPerCall_,
                ArcConstraintMatrix& upperArcBranchingConstraints_,
                ArcConstraintMatrix& lowerArcBranchingConstarints_, NodeRecords& nodeRecords_,
                double reductionShare_, int vehicleCapacity_, double driverCostPerSecond_,
                long startClock_, double timeLimit_)
        : fleet(fleet_),
          numCustomers(numCustomers_),
          lowerSpeed(lowerSpeed_),
          costOptimalSpeed(costOptimalSpeed_),
          upperSpeed(upperSpeed_),
          customers(std::move(customers_)),
          feasibleArcs(std::move(feasibleArcs_)),
          lowerSpeedArcs(std::move(lowerSpeedArcs_)),
          customerConstraints(std::move(customerConstraints_)),
          fleetConstraint(fleetConstraint_),
          epsilon(epsilon_),
          maxRoutesPerCall(maxRoutesPerCall_),
          nodeRecords(nodeRecords_),
          upperArcBranchingConstraints(upperArcBranchingConstraints_),
          lowerArcBranchingConstarints(lowerArcBranchingConstarints_),
          reductionShare(reductionShare_),
          vehicleCapacity(vehicleCapacity_),
          driverCostPerSecond(driverCostPerSecond_),
          startClock(startClock_),
          timeLimit(timeLimit_),
          wordsPerRow(wordsForCustomers(numCustomers_)),
          feasibleArcWords(packFeasibleArcs()) {}

    CostModel costModel() const {
        return {fleet, lowerSpeed, costOptimalSpeed, upperSpeed, driverCostPerSecond, epsilon};
    }

    Fleet fleet;
    int numCustomers;
    double lowerSpeed;
    double costOptimalSpeed;  // road only
    double upperSpeed;
    std::vector<Customer> customers;
    BitMatrix feasibleArcs;
    BitMatrix lowerSpeedArcs;
    std::vector<SCIP_CONS*> customerConstraints;
    SCIP_CONS* fleetConstraint;
    std::vector<PricedColumn> columns;
    double epsilon;
    int maxRoutesPerCall;
    NodeRecords& nodeRecords;
    ArcConstraintMatrix& upperArcBranchingConstraints;
    ArcConstraintMatrix& lowerArcBranchingConstarints;
    double reductionShare;
    int vehicleCapacity;
    double driverCostPerSecond;  // road only
    long startClock;
    double timeLimit;
    int wordsPerRow;
    WordRows feasibleArcWords;

  private:
    WordRows packFeasibleArcs() const {
        WordRows words(numCustomers, WordRow(wordsPerRow, 0));
        for (int i = 0; i < numCustomers && i < static_cast<int>(feasibleArcs.size()); ++i) {
            const auto& row = feasibleArcs[i];
            for (int j = 0; j < numCustomers && j < static_cast<int>(row.size()); ++j) {
                if (row[j])
                    words[i][j / 64] |= uint64_t{1} << (j % 64);
            }
        }
        return words;
    }
};

}  // namespace fleet
