#pragma once

#include <string>

#include "cost/CostModel.h"
#include "cost/VehicleFuel.h"
#include "instance/InstanceData.h"

namespace fleet {

// What makes a build `roadfleet` or `seafleet`: its fleet (and with it the cost
// model), names, the instance reader and the few differences in what the run
// prints. Chosen by each program's Main.
struct ProgramVariant {
    Fleet fleet;
    const char* resultsFilePrefix;
    const char* resultsHeaderEntry;
    const char* pricerName;
    // The road driver echoes the instance line and "completed", writes the gap
    // of a solved run as "0.0" and the objective of an infeasible one as "infeas".
    bool roadReporting;
    bool (*readInstance)(const std::string& path, int nodeCount, InstanceData& data);

    // Node count handed to the reader: depot plus customers on the road, the
    // customers themselves at sea.
    int readerNodeCount(int customers) const {
        return fleet == Fleet::Road ? customers + 1 : customers;
    }
    VehicleKind vehicleKind() const {
        return fleet == Fleet::Road ? VehicleKind::Truck : VehicleKind::Ship;
    }
    // The instance's vehicle, or the program's own.
    CostModel costModel(const InstanceData& data) const {
        return costModelForInstance(fleet, data);
    }
};

ProgramVariant roadfleetVariant();
ProgramVariant seafleetVariant();

}  // namespace fleet
