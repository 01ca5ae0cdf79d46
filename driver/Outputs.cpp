#include "driver/Outputs.h"

#include <exception>
#include <functional>
#include <iostream>
#include <string>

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
    // A file name may be any bytes; the JSON and the SVG say it in UTF-8.
    const RunRequest request{programName(variant), variant.fleet, withValidUtf8(instancePath),
                             settings.n,           settings.v,    settings.timeLimit,
                             settings.fleet};
    const CostModel& model = settings.model;
    const struct {
        const std::string& path;
        std::function<std::string(const SolutionReport&)> text;
    } files[] = {
        {options.solutionFile, solutionJson},
        {options.vrplibFile, solutionVrplib},
        {options.timelineFile, [&](const SolutionReport& r) { return timelineSvg(r, model); }},
    };
    bool written = true;
    // The results line is in its file by now: a writer that fails must not
    // end the process, but leave the other files written and say why.
    try {
        const SolutionReport report =
            buildReport(request, result, data, model, arcs.lowerSpeedArcs);
        for (const auto& file : files) {
            if (file.path.empty())
                continue;
            try {
                written = writeTextFile(file.path, file.text(report)) && written;
            } catch (const std::exception& fault) {
                std::cerr << "Cannot write " << file.path << ": " << fault.what() << "\n";
                written = false;
            }
        }
    } catch (const std::exception& fault) {
        std::cerr << "Cannot write the solution files: " << fault.what() << "\n";
        written = false;
    }
    return written;
}

}  // namespace fleet
