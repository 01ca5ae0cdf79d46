#pragma once

#include <cstdint>

#include "cost/CostModel.h"
#include "instance/InstanceData.h"
#include "instance/VehicleProfile.h"

namespace fleet {

// The vehicle behind each program when nothing says otherwise: the truck and
// the ship of the benchmark instances, with their capacity (and the ship's
// speed limit) left to the instance.
VehicleProfile defaultVehicleProfile(VehicleKind kind);

// The road fuel formula of a truck: per metre, engine / v + curb + load x L +
// aero x v^2 litres, from the engine's friction, speed and displacement, the
// weight, rolling resistance and road angle, the drag and the efficiencies.
// Each coefficient is rounded to 9 significant digits, as the benchmark's
// constants are written.
RoadFuel roadFuelOf(const TruckProfile& truck);

// The whole cost model of a vehicle: fuel, wage and speed range. The truck's
// lowest speed is the speed of least fuel per metre (8 decimals) unless the
// profile gives one; the cost-optimal speed, that of least fuel and wage per
// metre (4 decimals). A lowest speed below the speed of least fuel is raised
// to it: driving slower burns more fuel and, against driving at it and
// waiting, saves no time. `seaSpeedLimit` is the ship's top speed when the
// profile gives none.
CostModel costModelOf(const VehicleProfile& profile, double seaSpeedLimit);

// The model of a program's run on an instance: the instance's vehicle (a
// JSON instance's or one given apart), else the program's default one; the
// depot's due time as its closing time where the instance says it binds.
CostModel costModelForInstance(Fleet fleet, const InstanceData& data);

}  // namespace fleet
