#pragma once

#include <string>

namespace fleet {

// The outcome of one solve.
struct RunResult {
    double elapsedTime = 0.0;  // milliseconds
    double objective = 0.0;    // SCIP's primal bound
    bool timeLimitReached = false;
    double gapPercent = 0.0;
    std::string statusText;     // "time out", "infeasible", another stop reason, or empty
    bool infeasible = false;    // SCIP proved the master infeasible
    bool stoppedEarly = false;  // stopped by a limit other than time, or interrupted
};

}  // namespace fleet
