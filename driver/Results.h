#pragma once

#include <string>
#include <vector>

#include "driver/ProgramVariant.h"
#include "master/RunResult.h"

namespace fleet {

std::string resultsFileName(const ProgramVariant& variant, const std::string& date);
std::string resultsHeaderLine(const std::vector<std::string>& headerEntries);
// The instance path is written with its tabs, carriage returns and line feeds
// as \t, \r and \n, so that the line keeps its columns.
std::string resultsLine(const ProgramVariant& variant, int n, int v, const std::string& path,
                        const RunResult& result);
std::string escapedInstancePath(const std::string& path);
// Default stream format of a double (%g with six significant digits).
std::string formatDouble(double value);

// Both writers append one line and close the file; a file that cannot be opened
// ends the process with "Unable to open file" and exit status 1.
void writeResultsHeader(const std::string& fileName, const std::vector<std::string>& headerEntries);
void writeResultsLine(const std::string& fileName, const ProgramVariant& variant, int n, int v,
                      const std::string& path, const RunResult& result);

}  // namespace fleet
