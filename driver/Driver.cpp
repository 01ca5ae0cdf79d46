#include "driver/Driver.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "driver/Arguments.h"
#include "driver/InstanceInput.h"
#include "driver/Options.h"
#include "driver/OutputPaths.h"
#include "driver/Outputs.h"
#include "driver/Results.h"
#include "driver/Signals.h"
#include "master/MasterProblem.h"
#include "network/DepotClosing.h"
#include "run/Clock.h"
#include "run/Cores.h"
#include "run/scip/TuningParameters.h"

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

// --fleet smallest: exact solves from the demand bound up, one more vehicle
// for as long as a solve proves that fleet infeasible, up to VEHICLES. The
// tries share the time limit; `settings.v` ends as the last fleet tried and
// the result's elapsed time covers every try.
SCIP_RETCODE solveSmallestFleet(const InstanceData& data, const ArcMatrices& arcs,
                                MasterSettings& settings, RunResult& result) {
    const int largest = settings.v;
    settings.v =
        std::min(largest, fleetDemandBound(data.customers, settings.n, data.vehicleCapacity));
    const double limit = settings.timeLimit;
    double elapsedMs = 0.0;
    std::string logFault;  // the first try's whose log could not be written
    while (true) {
        printBanner(settings.n, settings.v);
        MasterSettings attempt = settings;
        attempt.timeLimit = std::max(0.0, limit - elapsedMs / 1000.0);
        result = RunResult{};
        const SCIP_RETCODE solved = solveMasterProblem(data, arcs, attempt, result);
        elapsedMs += result.elapsedTime;
        if (logFault.empty())
            logFault = result.logFault;
        if (solved != SCIP_OKAY || !result.infeasible || settings.v >= largest ||
            elapsedMs / 1000.0 >= limit || stopRequested()) {
            result.elapsedTime = elapsedMs;
            result.logFault = logFault;
            return solved;
        }
        ++settings.v;
    }
}

// Customers that no route can serve and still be back when the depot closes
// make the run infeasible; say which before the solve proves it.
void warnPastClosing(const char* program, const InstanceData& data, const CostModel& model) {
    if (!model.depotCloses())
        return;
    const std::vector<int> past = customersPastClosing(data.customers, model);
    if (past.empty())
        return;
    std::cerr << program << ": no route can serve customer";
    std::cerr << (past.size() == 1 ? " " : "s ");
    constexpr std::size_t kNamed = 10;
    for (std::size_t k = 0; k < past.size() && k < kNamed; ++k) {
        // The node number, and the file's own id where it has another.
        const std::string node = std::to_string(past[k] + 1);
        std::cerr << (k == 0 ? "" : ", ") << node;
        const auto id = static_cast<std::size_t>(past[k]);
        if (id < data.identities.size() && data.identities[id].id != node)
            std::cerr << " (" << data.identities[id].id << ")";
    }
    if (past.size() > kNamed)
        std::cerr << " and " << past.size() - kNamed << " more";
    std::cerr << " and be back by the depot's closing time " << model.closingTime
              << ": the run is infeasible\n";
}

// A fleet too small to carry the customers' demand makes the run infeasible
// (the pricer proves it at once); say why.
void warnShortFleet(const char* program, const InstanceData& data, const MasterSettings& settings) {
    if (settings.v >= fleetDemandBound(data.customers, settings.n, data.vehicleCapacity))
        return;
    const int64_t demand = totalDemand(data.customers, settings.n);
    std::cerr << program << ": " << settings.v << " vehicle" << (settings.v == 1 ? "" : "s")
              << " of capacity " << data.vehicleCapacity
              << " cannot carry the customers' demand of " << demand << ": the run is infeasible\n";
}

// Every file of the run that a user names or the run names itself.
std::vector<RunFile> runFiles(const RunOptions& options, const std::string& instancePath,
                              const std::string& resultsName, const std::string& logName) {
    std::vector<RunFile> files = {{"the instance", instancePath},
                                  {"the results file", resultsName},
                                  {"the SCIP log file", logName}};
    const RunFile named[] = {{"--set", options.settingsFile},
                             {"--solution", options.solutionFile},
                             {"--sol", options.vrplibFile},
                             {"--timeline", options.timelineFile}};
    for (const RunFile& file : named) {
        if (!file.path.empty())
            files.push_back(file);
    }
    return files;
}

}  // namespace

namespace {

// What the command line says when it ends the run before a solve (help,
// version, mistakes): the exit status; -1 when the run goes on.
int answerCommandLine(const RunOptions& options, int argc, const char* program,
                      const char* invokedAs) {
    if (!options.error.empty()) {
        std::cerr << program << ": " << options.error << "\n";
        printUsage(std::cerr, invokedAs);
        return 2;
    }
    if (options.help) {
        printUsage(std::cout, invokedAs);
        return 0;
    }
    if (options.version) {
        std::cout << versionText(program) << "\n";
        return 0;
    }
    if (argc - options.firstPositional < 4) {
        printUsage(std::cerr, invokedAs);
        return 2;
    }
    return -1;
}

// The run's settings from its arguments and options; false (said on the
// error output) when they cannot be used.
bool readSettings(char** positional, const RunOptions& options, const ProgramVariant& variant,
                  MasterSettings& settings) {
    settings.pricerName = variant.pricerName;
    if (!readRunArguments(positional, settings))
        return false;
    settings.progressSeconds = options.progressSeconds;
    settings.searchMethod = options.searchMethod;
    settings.threads = options.threads > 0 ? options.threads : coresAvailable();
    settings.cuts = options.cuts;
    settings.settingsFile = options.settingsFile;
    settings.fleet = options.fleet;
    // A settings file that SCIP cannot take ends the run before it starts;
    // SCIP has said why on its error output.
    if (!settings.settingsFile.empty() && !settingsFileReadable(settings.settingsFile)) {
        std::cerr << programName(variant) << ": cannot use the settings file "
                  << settings.settingsFile << "\n";
        return false;
    }
    return true;
}

}  // namespace

int runDriver(int argc, char** argv, const ProgramVariant& variant) {
    installStopHandlers();
    const char* program = programName(variant);
    const char* invokedAs = argc > 0 ? argv[0] : program;
    const RunOptions options = parseRunOptions(argc, argv);
    if (const int status = answerCommandLine(options, argc, program, invokedAs); status >= 0)
        return status;
    char** positional = argv + options.firstPositional;
    const std::string instancePath = positional[0];
    MasterSettings settings;
    if (!readSettings(positional, options, variant, settings))
        return 2;

    const std::string date = localTimeStamp("%Y-%m-%d");
    ResultsFile results(resultsFileName(variant, date), resultsLineRoom(instancePath));
    // Before anything is written: one output written over another, or over the
    // instance, would destroy it. The log file is named as it will be unless
    // the minute turns before the solve starts.
    const std::string logName =
        scipLogFileName(settings.n, settings.v, localTimeStamp("%Y-%m-%d %H-%M"));
    if (const std::string clash =
            sameFileNamedTwice(runFiles(options, instancePath, results.name(), logName));
        !clash.empty()) {
        std::cerr << program << ": " << clash << "\n";
        return 2;
    }

    if (variant.roadReporting) {
        std::cout << instancePath << "  " << settings.n << "  " << std::endl;
    }

    // Checked before the instance is read, but a new file gets its header
    // only once there is a run to record.
    if (!results.open())
        return 1;

    SCIP_RETCODE solved = SCIP_OKAY;
    RunResult result;
    InstanceData data;
    ArcMatrices arcs;  // built once: the solve and the solution report read them
    try {
        if (!readRunInstance(variant, options, instancePath, settings.n, data))
            return 1;
        if (results.isNew() && !writeResultsHeader(results, {variant.resultsHeaderEntry}))
            return 1;
        if (settings.fleet != FleetRule::Smallest)
            printBanner(settings.n, settings.v);
        settings.model = variant.costModel(data);
        warnPastClosing(program, data, settings.model);
        warnShortFleet(program, data, settings);
        arcs = buildArcMatrices(data.customers, settings.n, settings.model);
        solved = settings.fleet == FleetRule::Smallest
                     ? solveSmallestFleet(data, arcs, settings, result)
                     : solveMasterProblem(data, arcs, settings, result);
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
    bool outputsWritten = true;
    if (solved == SCIP_OKAY) {
        if (!writeResultsLine(results, variant, settings.n, settings.v, instancePath, result))
            return 1;
        outputsWritten =
            writeRunOutputs(options, variant, settings, instancePath, data, arcs, result);
    }

    // Only a run that wrote its results line has completed.
    if (variant.roadReporting && solved == SCIP_OKAY) {
        std::cout << "completed" << std::flush;
    }
    // A solve that SCIP could not carry out has written no results line; say so.
    // So does a solution file that was asked for and could not be written, and
    // a SCIP log file that could not take the whole log (named when it failed).
    return solved == SCIP_OKAY && outputsWritten && result.logFault.empty() ? 0 : 1;
}

}  // namespace fleet
