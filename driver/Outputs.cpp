#include "driver/Outputs.h"

#include "network/ArcMatrices.h"
#include "solution/Report.h"
#include "solution/SolutionFiles.h"
#include "solution/Timeline.h"

namespace fleet {

const char* programName(const ProgramVariant& variant) {
    return variant.fleet == Fleet::Road ? "roadfleet" : "seafleet";
}

bool writeRunOutputs(const RunOptions& options, const ProgramVariant& variant,
                     const MasterSettings& settings, const std::string& instancePath,
                     const InstanceData& data, const ArcMatrices& arcs, const RunResult& result) {
    if (options.solutionFile.empty() && options.vrplibFile.empty() &&
        options.timelineFile.empty()) {
        return true;
    }
    const RunRequest request{programName(variant), variant.fleet,      instancePath,  settings.n,
                             settings.v,           settings.timeLimit, settings.fleet};
    const CostModel& model = settings.model;
    const SolutionReport report = buildReport(request, result, data, model, arcs.lowerSpeedArcs);
    bool written = true;
    if (!options.solutionFile.empty())
        written = writeTextFile(options.solutionFile, solutionJson(report)) && written;
    if (!options.vrplibFile.empty())
        written = writeTextFile(options.vrplibFile, solutionVrplib(report)) && written;
    if (!options.timelineFile.empty())
        written = writeTextFile(options.timelineFile, timelineSvg(report, model)) && written;
    return written;
}

}  // namespace fleet
