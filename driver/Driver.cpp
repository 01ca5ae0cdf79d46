#include "driver/Driver.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <string>

#include "driver/Results.h"
#include "driver/Signals.h"
#include "master/MasterProblem.h"

namespace fleet {

int parseCount(const char* argument) {
    const double value = std::atof(argument);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

double parseTimeLimit(const char* argument) { return std::atof(argument); }

int maxRoutesFor(int n) {
    const int half = static_cast<int>(n * 0.5);
    return half == 0 ? 1 : half;
}

namespace {

void printBanner(int n, int v) {
    const std::string rule(70, '-');
    std::cout << rule << std::endl;
    std::cout << rule << std::endl;
    std::cout << "- Start Branch-and-Price-Algorithm with " << n << " customers and " << v
              << " vehicles -" << std::endl;
    std::cout << rule << std::endl;
    std::cout << rule << std::endl;
}

}  // namespace

int runDriver(int argc, char** argv, const ProgramVariant& variant) {
    if (argc < 5) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "program")
                  << " INSTANCE CUSTOMERS VEHICLES TIME_LIMIT\n"
                  << "  INSTANCE    path of the instance file\n"
                  << "  CUSTOMERS   number of customers to read from it\n"
                  << "  VEHICLES    number of vehicles (every solution uses exactly this many)\n"
                  << "  TIME_LIMIT  time limit in seconds\n";
        return 2;
    }
    installStopHandlers();
    const std::string instancePath = argv[1];
    MasterSettings settings;
    settings.pricerName = variant.pricerName;
    settings.n = parseCount(argv[2]);
    settings.v = parseCount(argv[3]);
    settings.timeLimit = parseTimeLimit(argv[4]);
    settings.maxRoutesPerCall = maxRoutesFor(settings.n);
    settings.reductionShare = 0.6;
    if (settings.n < 0) {
        std::cerr << "The number of customers must not be negative (got " << argv[2] << ")\n";
        return 2;
    }

    const std::string date = localTimeStamp("%Y-%m-%d");
    const std::string resultsFile = resultsFileName(variant, date);

    if (variant.roadReporting) {
        std::cout << instancePath << "  " << settings.n << "  " << std::endl;
    }

    {
        std::ifstream existing(resultsFile);
        if (!existing) {
            existing.close();
            writeResultsHeader(resultsFile, {variant.resultsHeaderEntry});
        }
    }

    SCIP_RETCODE solved = SCIP_OKAY;
    RunResult result;
    try {
        const int nodes = variant.readerNodeCount(settings.n);
        InstanceData data = prepareInstanceData(settings.n + 1);
        if (!variant.readInstance(instancePath, nodes, data)) {
            return 1;
        }
        printBanner(settings.n, settings.v);
        settings.model = variant.costModel(data);
        solved = solveMasterProblem(data, settings, result);
    } catch (const std::bad_alloc&) {
        std::cerr << "Not enough memory for an instance of " << settings.n << " customers\n";
        return 1;
    }
    if (solved == SCIP_BRANCHERROR) {
        // A node whose LP is fractional but has no arc to branch on: the run
        // cannot go on and has no result to report.
        return 1;
    }
    // Written after SCIP is freed, so that the SCIP log is complete first.
    if (solved == SCIP_OKAY)
        writeResultsLine(resultsFile, variant, settings.n, settings.v, instancePath, result);

    if (variant.roadReporting) {
        std::cout << "completed" << std::flush;
    }
    // A solve that SCIP could not carry out has written no results line; say so.
    return solved == SCIP_OKAY ? 0 : 1;
}

}  // namespace fleet
