#include "driver/Results.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fleet {

std::string formatDouble(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string resultsFileName(const ProgramVariant& variant, const std::string& date) {
    return std::string(variant.resultsFilePrefix) + date + ".txt";
}

std::string resultsHeaderLine(const std::vector<std::string>& headerEntries) {
    std::string line = "Customers\tVehicles\tInstance\t";
    for (std::size_t k = 0; k < headerEntries.size(); ++k) {
        if (k > 0)
            line += "\t";
        line += headerEntries[k];
    }
    return line + "\n";
}

std::string escapedInstancePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        switch (ch) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string resultsLine(const ProgramVariant& variant, int n, int v, const std::string& path,
                        const RunResult& result) {
    std::ostringstream line;
    line << n << "\t" << v << "\t" << escapedInstancePath(path) << "\t" << result.elapsedTime
         << "\t";
    if (result.infeasible && variant.roadReporting) {
        line << "infeas";
    } else {
        line << result.objective;
    }
    line << "\t";
    // A run that stopped before proving its result always shows its gap.
    if (!variant.roadReporting || result.timeLimitReached || result.stoppedEarly) {
        line << result.gapPercent;
    } else {
        line << "0.0";
    }
    line << "\t" << result.statusText << "\n";
    return line.str();
}

namespace {

void appendToResultsFile(const std::string& fileName, const std::string& text) {
    std::ofstream file(fileName, std::ios::app);
    if (!file) {
        std::cout << "Unable to open file" << std::flush;
        std::exit(1);
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
}

}  // namespace

void writeResultsHeader(const std::string& fileName,
                        const std::vector<std::string>& headerEntries) {
    appendToResultsFile(fileName, resultsHeaderLine(headerEntries));
}

void writeResultsLine(const std::string& fileName, const ProgramVariant& variant, int n, int v,
                      const std::string& path, const RunResult& result) {
    appendToResultsFile(fileName, resultsLine(variant, n, v, path, result));
}

}  // namespace fleet
