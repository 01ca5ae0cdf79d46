#pragma once

#include <string>
#include <vector>

#include "driver/ProgramVariant.h"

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

std::string resultsFileName(const ProgramVariant& variant, const std::string& date);
std::string resultsHeaderLine(const std::vector<std::string>& headerEntries);
std::string resultsLine(const ProgramVariant& variant, int n, int v, const std::string& path,
                        const RunResult& result);
// Local time of now in the given strftime format.
std::string localTimeStamp(const char* format);
// Default stream format of a double (%g with six significant digits).
std::string formatDouble(double value);

// Both writers append one line and close the file; a file that cannot be opened
// ends the process with "Unable to open file" and exit status 1.
void writeResultsHeader(const std::string& fileName, const std::vector<std::string>& headerEntries);
void writeResultsLine(const std::string& fileName, const ProgramVariant& variant, int n, int v,
                      const std::string& path, const RunResult& result);

}  // namespace fleet
