#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fleet {

// A column of the best solution: its customer ids in visiting order and its
// objective coefficient.
struct SolutionColumn {
    std::vector<int> customerIds;
    double cost = 0.0;
    std::string name;  // the variable's name in SCIP
};

// The outcome of one solve.
struct RunResult {
    double elapsedTime = 0.0;  // milliseconds
    double objective = 0.0;    // SCIP's primal bound
    bool timeLimitReached = false;
    double gapPercent = 0.0;
    std::string statusText;     // "time out", "infeasible", another stop reason, or empty
    bool infeasible = false;    // SCIP proved the master infeasible
    bool stoppedEarly = false;  // stopped by a limit other than time, or interrupted
    std::string logFault;       // why the SCIP log file is not complete; empty when it is

    // Read before SCIP is freed, for the solution files.
    bool hasSolution = false;
    double dualBound = 0.0;                // SCIP's dual bound
    double scipGapPercent = 0.0;           // SCIP's gap x 100, whatever the status
    int64_t nodes = 0;                     // nodes of the search tree
    int64_t columns = 0;                   // of the master: the starting ones and the priced
    int64_t pricedColumns = 0;             // of them, those the pricer made
    std::vector<SolutionColumn> solution;  // the best solution's columns; empty without one
};

}  // namespace fleet
