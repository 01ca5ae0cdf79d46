#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "instance/InstanceData.h"
#include "solution/Report.h"
#include "solution/SolutionFiles.h"

namespace fleet {

// An independent check of a solution against the instance: every figure that
// can be recomputed from the instance and the schedule in the file is
// recomputed and compared. Tolerances:
// - times: epsilon + 1e-9 x |t| (epsilon is the program's, 1e-5 on the road,
//   1e-6 at sea);
// - speeds: epsilon on either bound;
// - costs: 1e-6 x |cost|, plus on the road a grid allowance of
//   (3 x legs + 1) x epsilon per route. The road cost code cuts every term it
//   adds down to a multiple of epsilon: each leg's fuel once in this check and
//   once in the program's path cost, a stretch that the cost curve sped up
//   replaces the speed part of its legs by one cut term (at most one per leg),
//   and the wage is cut in one of the program's two ways of pricing a route
//   and not here. Each cut loses less than epsilon;
// - the dual bound against the objective: 1e-6 x |objective|; the gap in
//   percent: 1e-6 x (1 + gap), since the file holds both bounds in full;
// - whole numbers (demands, service times, loads, distances, counts): none.
struct CheckReport {
    std::vector<std::string> violations;  // "route 2, stop 3 (customer 7): ..."
    std::vector<std::string> notes;       // what was not checked, and why
    std::optional<double> recomputedObjective;
};

struct CheckInput {
    const InstanceData& data;
    int customers = 0;  // n, as given to the program
    CostModel model;
};

// The tolerance for a route cost of `legs` legs (the way back included).
double routeCostTolerance(double cost, int legs, const CostModel& model);

// One route of a JSON solution (numbered `number` in the messages) on its own:
// its customers must be nodes of the instance. The recomputed route cost is
// in recomputedObjective.
CheckReport checkRoute(const CheckInput& input, const RouteReport& route, int number);

// A JSON solution: coverage, fleet size, capacity, schedule, speeds, loads,
// fuel, wage, route and total costs, and the run's status, counts, dual
// bound and gap against the objective.
CheckReport checkSolution(const CheckInput& input, const SolutionReport& solution);

// A JSON solution file: checkSolution and the figures the file states beside
// its schedules: each route's vehicle number and duration, the units and, on the
// road, the fuel factors.
CheckReport checkSolutionFile(const CheckInput& input, const SolutionReport& solution,
                              const StatedFigures& stated);

// A VRPLIB solution: coverage, capacity and, since the file holds no
// schedule, that leaving the depot at 0 and driving at the top speed, waiting
// where a window has not opened, starts every service by its due time. The
// fleet size is checked when `vehicles` is given; costs cannot be checked.
CheckReport checkVrplib(const CheckInput& input, const VrplibSolution& solution,
                        std::optional<int> vehicles);

// Road or maritime: a maritime file holds bracketed lists in its first
// kMaritimeProbeBytes.
inline constexpr std::size_t kMaritimeProbeBytes = 4096;
bool looksMaritime(const std::string& instanceText);

// The checker program: fleet-check [OPTIONS] INSTANCE CUSTOMERS SOLUTION.
// Exit status 0 without violations, 1 with, 2 for a wrong command line or a
// file that cannot be read.
int runChecker(int argc, char** argv);

}  // namespace fleet
