#pragma once

#include <memory>
#include <string>
#include <vector>

#include "branching/ArcBranchingRecords.h"
#include "cost/CostModel.h"
#include "instance/InstanceData.h"
#include "labelling/Search.h"
#include "master/ArcMatrices.h"
#include "pricing/PricerState.h"
#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet::testing {

// An instance read back through the program's own reader.
inline InstanceData readGenerated(const GeneratedInstance& g, Fleet fleet) {
    const int n = static_cast<int>(g.demand.size()) - 1;
    TempDir dir;
    InstanceData data = prepareInstanceData(n + 1);
    const std::string path = dir.file("instance.txt").string();
    if (fleet == Fleet::Road) {
        dir.write("instance.txt", roadFormat(g));
        readRoadInstance(path, n + 1, data);
    } else {
        dir.write("instance.txt", maritimeFormat(g));
        readMaritimeInstance(path, n, data);
    }
    return data;
}

inline bool readInstanceFile(const std::string& path, int n, Fleet fleet, InstanceData& data) {
    data = prepareInstanceData(n + 1);
    return fleet == Fleet::Road ? readRoadInstance(path, n + 1, data)
                                : readMaritimeInstance(path, n, data);
}

// The pricer's state for an instance, with empty branching records, as the
// plug-in set-up builds it.
struct PricerFixture {
    PricerFixture(const InstanceData& data, Fleet fleet, double timeLimit = 1e9,
                  long startClock = clockMilliseconds())
        : upper(makeArcConstraintMatrix(data.customers.size())),
          lower(makeArcConstraintMatrix(data.customers.size())) {
        const int n = static_cast<int>(data.customers.size());
        const CostModel model = fleet == Fleet::Road
                                    ? roadCostModel()
                                    : seaCostModel(static_cast<double>(data.upperSpeed));
        BitMatrix feasible =
            buildFeasibleArcs(data.customers, n, model.upperSpeed, model.epsilon, fleet);
        BitMatrix waits = buildLowerSpeedArcs(data.customers, model.lowerSpeed, n, model.epsilon);
        pricer = std::make_unique<PricerState>(
            fleet, n, model.lowerSpeed, model.costOptimalSpeed, model.upperSpeed, data.customers,
            std::move(feasible), std::move(waits), std::vector<SCIP_CONS*>(n, nullptr), nullptr,
            model.epsilon, std::max(1, n / 2), upper, lower, nodes, 0.6, data.vehicleCapacity,
            model.driverCostPerSecond, startClock, timeLimit);
    }

    ArcConstraintMatrix upper;
    ArcConstraintMatrix lower;
    NodeRecords nodes;
    std::unique_ptr<PricerState> pricer;
};

}  // namespace fleet::testing
