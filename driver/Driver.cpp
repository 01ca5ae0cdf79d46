#include "driver/Driver.h"

#include <iostream>
#include <new>
#include <string>

#include "driver/Arguments.h"
#include "driver/Results.h"
#include "master/MasterProblem.h"

namespace fleet {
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
    const std::string instancePath = argv[1];
    MasterSettings settings;
    settings.pricerName = variant.pricerName;
    if (!readRunArguments(argv + 1, settings))
        return 2;

    const std::string date = localTimeStamp("%Y-%m-%d");
    ResultsFile results(resultsFileName(variant, date), resultsLineRoom(instancePath));

    if (variant.roadReporting) {
        std::cout << instancePath << "  " << settings.n << "  " << std::endl;
    }

    // Checked before the instance is read, but a new file gets its header
    // only once there is a run to record.
    if (!results.open())
        return 1;

    SCIP_RETCODE solved = SCIP_OKAY;
    RunResult result;
    try {
        const int nodes = variant.readerNodeCount(settings.n);
        InstanceData data;  // the reader sizes it from what the file holds
        if (!variant.readInstance(instancePath, nodes, data)) {
            return 1;
        }
        if (results.isNew() && !writeResultsHeader(results, {variant.resultsHeaderEntry}))
            return 1;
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
    if (solved == SCIP_OKAY &&
        !writeResultsLine(results, variant, settings.n, settings.v, instancePath, result)) {
        return 1;
    }

    if (variant.roadReporting) {
        std::cout << "completed" << std::flush;
    }
    // A solve that SCIP could not carry out has written no results line; say so.
    return solved == SCIP_OKAY ? 0 : 1;
}

}  // namespace fleet
