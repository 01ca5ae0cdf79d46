#pragma once

#include <string>

#include "driver/Options.h"
#include "driver/ProgramVariant.h"
#include "master/MasterProblem.h"
#include "run/RunResult.h"

namespace fleet {

// "roadfleet" or "seafleet".
const char* programName(const ProgramVariant& variant);

// The files the options ask for: the JSON solution, the VRPLIB routes and the
// SVG timeline. False when one of them could not be written (each failure is
// named on standard error).
bool writeRunOutputs(const RunOptions& options, const ProgramVariant& variant,
                     const MasterSettings& settings, const std::string& instancePath,
                     const InstanceData& data, const ArcMatrices& arcs, const RunResult& result);

}  // namespace fleet
