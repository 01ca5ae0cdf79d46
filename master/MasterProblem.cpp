#include "master/MasterProblem.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <scip/scipdefplugins.h>

#include "heuristics/Construction.h"
#include "heuristics/scip/RestrictedMaster.h"
#include "heuristics/scip/StartingSolution.h"
#include "master/PluginSetup.h"
#include "master/SolutionReadout.h"
#include "pricing/PricerState.h"
#include "pricing/Progress.h"
#include "run/Clock.h"
#include "run/MemoryWatch.h"
#include "run/scip/ScipLog.h"
#include "run/scip/StopRequests.h"
#include "run/scip/TuningParameters.h"

namespace fleet {

std::string localTimeStamp(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::string scipLogFileName(int n, int v, const std::string& stamp) {
    return "scip_details_C_" + std::to_string(n) + "_V_" + std::to_string(v) + "_" + stamp +
           "_.txt";
}

namespace {

// What a finished solve reports. A run stopped for any reason other than the
// time limit before proving its result keeps its gap and names the reason.
void fillOutcome(SCIP* scip, RunResult& result) {
    const SCIP_STATUS status = SCIPgetStatus(scip);
    const char* stopReason = nullptr;
    switch (status) {
        case SCIP_STATUS_OPTIMAL:
            return;
        case SCIP_STATUS_INFEASIBLE:
            result.infeasible = true;
            result.statusText = "infeasible";
            return;
        case SCIP_STATUS_TIMELIMIT:
            result.timeLimitReached = true;
            result.gapPercent = SCIPgetGap(scip) * 100.0;
            result.statusText = "time out";
            return;
        case SCIP_STATUS_USERINTERRUPT:
            stopReason = "interrupted";
            break;
        case SCIP_STATUS_TERMINATE:
            stopReason = "terminated";
            break;
        case SCIP_STATUS_MEMLIMIT:
            stopReason = "memory limit";
            break;
        case SCIP_STATUS_NODELIMIT:
        case SCIP_STATUS_TOTALNODELIMIT:
        case SCIP_STATUS_STALLNODELIMIT:
            stopReason = "node limit";
            break;
        case SCIP_STATUS_GAPLIMIT:
            stopReason = "gap limit";
            break;
        case SCIP_STATUS_SOLLIMIT:
        case SCIP_STATUS_BESTSOLLIMIT:
            stopReason = "solution limit";
            break;
        case SCIP_STATUS_RESTARTLIMIT:
            stopReason = "restart limit";
            break;
        case SCIP_STATUS_UNBOUNDED:
            stopReason = "unbounded";
            break;
        case SCIP_STATUS_INFORUNBD:
            stopReason = "infeasible or unbounded";
            break;
        default:
            stopReason = "stopped";
            break;
    }
    result.stoppedEarly = true;
    result.gapPercent = SCIPgetGap(scip) * 100.0;
    result.statusText = stopReason;
}

// Frees SCIP on every way out of the solve, so that a failed call leaks nothing.
// The rows' captures and those of the arc branching constraints are released
// just before SCIP itself.
struct ScipInstance {
    SCIP* scip = nullptr;
    std::vector<SCIP_CONS*> constraints;
    PluginData* plugins = nullptr;

    void collectBranchingConstraints() {
        if (plugins == nullptr)
            return;
        for (auto* matrix : {&plugins->records.upperArcBranchingConstraints,
                             &plugins->records.lowerArcBranchingConstarints}) {
            for (auto& row : *matrix) {
                for (auto& entry : row) {
                    if (entry.inUse() && entry.constraint != nullptr) {
                        constraints.push_back(entry.constraint);
                    }
                }
            }
        }
        plugins = nullptr;
    }
    SCIP_RETCODE release() {
        if (scip == nullptr)
            return SCIP_OKAY;
        collectBranchingConstraints();
        for (SCIP_CONS*& cons : constraints) {
            SCIP_CALL(SCIPreleaseCons(scip, &cons));
        }
        constraints.clear();
        SCIP_CALL(SCIPfree(&scip));
        scip = nullptr;
        return SCIP_OKAY;
    }
    // On the error path; a failure here has been reported by release().
    ~ScipInstance() { (void)release(); }
};

// Routes for the first LP and a first incumbent, from the construction
// heuristic; then SCIP's limit becomes what is left of the run's limit, so
// that SCIP stops when the run's time is up, counted from its start.
SCIP_RETCODE prepareSolve(SCIP* scip, const MasterSettings& settings, PluginData& plugins) {
    const Deadline run{plugins.startClock, settings.timeLimit};
    // By default a tenth of what is left before the solve.
    const Deadline construction{clockMilliseconds(),
                                budgetSeconds(settings.tuning.construction.time, run)};
    const SearchInput& search = plugins.pricer->search;
    const std::vector<Route> routes = settings.fleet == FleetRule::AtMost
                                          ? constructRoutesAtMost(search, settings.v, construction)
                                          : constructRoutes(search, settings.v, construction);
    SCIP_CALL(addStartingSolution(scip, *plugins.pricer, routes));
    const double left = run.secondsLeft();
    if (left < settings.timeLimit)
        SCIP_CALL(SCIPsetRealParam(scip, "limits/time", left > 0.0 ? left : 0.0));
    return SCIP_OKAY;
}

// A solve stopped by its limit gets one more restricted master over every
// column priced by then.
SCIP_RETCODE finishStoppedSolve(SCIP* scip, const MasterSettings& settings, PluginData& plugins) {
    if (SCIPgetStatus(scip) != SCIP_STATUS_TIMELIMIT || plugins.restrictedMaster == nullptr)
        return SCIP_OKAY;
    // By default a fiftieth of the limit, between 0.2 and 3 s.
    const Deadline run{plugins.startClock, settings.timeLimit};
    const double seconds = budgetSeconds(settings.tuning.restrictedMaster.finalRun, run);
    return plugins.restrictedMaster->finalRun(scip, seconds);
}

// SCIP's "limits/memory" (megabytes) at the watch's share of the room.
SCIP_RETCODE setMemoryLimit(SCIP* scip, const MemoryWatch& memory) {
    if (memory.roomAtStart() < 0)
        return SCIP_OKAY;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const double megabytes =
        MemoryWatch::kShare * static_cast<double>(memory.roomAtStart()) / kMegabyte;
    return SCIPsetRealParam(scip, "limits/memory", std::max(1.0, megabytes));
}

}  // namespace

SCIP_RETCODE buildMasterModel(SCIP* scip, int n, FleetSize fleet,
                              std::vector<SCIP_CONS*>& customerConstraints,
                              SCIP_CONS*& fleetConstraint) {
    SCIP_CALL(SCIPcreateProbBasic(scip, "Brambleway"));
    char name[255];
    customerConstraints.assign(n, nullptr);
    for (int i = 0; i < n; ++i) {
        SCIPsnprintf(name, 255, "S%d", i);
        SCIP_CALL(SCIPcreateConsBasicSetpart(scip, &customerConstraints[i], name, 0, nullptr));
        SCIP_CALL(SCIPsetConsModifiable(scip, customerConstraints[i], TRUE));
        SCIP_CALL(SCIPaddCons(scip, customerConstraints[i]));
    }
    SCIPsnprintf(name, 255, "R%d", 0);
    SCIP_CALL(SCIPcreateConsBasicLinear(scip, &fleetConstraint, name, 0, nullptr, nullptr,
                                        static_cast<double>(fleet.fewest),
                                        static_cast<double>(fleet.most)));
    SCIP_CALL(SCIPsetConsModifiable(scip, fleetConstraint, TRUE));
    SCIP_CALL(SCIPaddCons(scip, fleetConstraint));
    return SCIP_OKAY;
}

SCIP_RETCODE solveMasterProblem(const InstanceData& data, const ArcMatrices& arcs,
                                const MasterSettings& settings, RunResult& result) {
    const int n = settings.n;
    const std::string stamp = localTimeStamp("%Y-%m-%d %H-%M");

    // Stops the run with its best solution before the process runs out of
    // memory; SCIP's own limit, on what SCIP counts, is set as low.
    const MemoryWatch memory;
    PluginData plugins;                                // outlives SCIP, whose pricer refers to it
    ProgressMeter progress(settings.progressSeconds);  // likewise
    ScipInstance instance;
    instance.plugins = &plugins;
    SCIP_CALL(SCIPcreate(&instance.scip));
    SCIP* scip = instance.scip;
    SCIP_CALL(SCIPincludeDefaultPlugins(scip));
    MasterSettings tuned = settings;
    SCIP_CALL(readRunTuning(scip, settings.settingsFile, tuned.tuning));
    // The log opens with the run's tuning, as lines a settings file can take.
    std::shared_ptr<ScipLogState> log;
    SCIP_CALL(installScipLog(scip, scipLogFileName(n, settings.v, stamp),
                             "# tuning of this run\n" + tuningReport(tuned.tuning) +
                                 "# labelling threads: " + std::to_string(settings.threads) + "\n",
                             log));
    SCIPinfoMessage(scip, nullptr, "\n");
    tuned.tuning = tuningForSize(tuned.tuning, n);
    SCIP_CALL(SCIPsetRealParam(scip, "limits/time", settings.timeLimit));
    SCIP_CALL(setMemoryLimit(scip, memory));
    std::vector<SCIP_CONS*> customerConstraints;
    SCIP_CONS* fleetConstraint = nullptr;
    const SCIP_RETCODE built = buildMasterModel(scip, n, FleetSize::of(settings.fleet, settings.v),
                                                customerConstraints, fleetConstraint);
    for (SCIP_CONS* cons : customerConstraints) {
        if (cons != nullptr)
            instance.constraints.push_back(cons);
    }
    if (fleetConstraint != nullptr)
        instance.constraints.push_back(fleetConstraint);
    if (built != SCIP_OKAY)
        return built;

    SCIP_CALL(setUpPlugins(scip, data, tuned, arcs, customerConstraints, fleetConstraint, plugins));
    progress.start(plugins.startClock);
    SCIP_CALL(attachProgress(scip, settings.pricerName, progress));
    // The programs' own handlers take SIGINT and SIGTERM alike (driver), so
    // that the labelling search sees a stop too; SCIP's own would hide SIGINT.
    SCIP_CALL(SCIPsetBoolParam(scip, "misc/catchctrlc", FALSE));
    SCIP_CALL(includeStopRequestHandler(scip));
    SCIP_CALL(prepareSolve(scip, tuned, plugins));

    SCIP_CALL(SCIPsolve(scip));
    SCIP_CALL(finishStoppedSolve(scip, tuned, plugins));

    result = RunResult{};
    result.elapsedTime = static_cast<double>(clockMilliseconds() - plugins.startClock);
    result.objective = SCIPgetPrimalbound(scip);
    fillOutcome(scip, result);
    // A stop that the memory watch asked for, or a failed allocation in the
    // pricing, reaches SCIP as an interruption.
    if ((memory.tripped() || stopWasOutOfMemory()) &&
        SCIPgetStatus(scip) == SCIP_STATUS_USERINTERRUPT)
        result.statusText = "memory limit";
    readSolution(scip, settings.pricerName, result);
    SCIPprintBestSol(scip, nullptr, FALSE);
    if (const char* statistics = std::getenv("FLEET_SCIP_STATISTICS");
        statistics != nullptr && std::string(statistics) == "1") {
        SCIPprintStatistics(scip, nullptr);
    }

    SCIP_CALL(instance.release());
    BMScheckEmptyMemory();
    result.logFault = log->fault;  // complete now: SCIP has closed it
    return SCIP_OKAY;
}

}  // namespace fleet
