#pragma once

#include <string>

#include "cost/CostModel.h"
#include "solution/Report.h"

namespace fleet {

// An SVG picture of the routes on one time axis: a row per vehicle with its
// driving (coloured by speed), waiting and service, and under it the time
// window of every customer it serves. Each row is a group of class "vehicle";
// every piece carries a tooltip with its figures.
std::string timelineSvg(const SolutionReport& report, const CostModel& model);

}  // namespace fleet
