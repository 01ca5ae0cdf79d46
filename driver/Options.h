#pragma once

#include <iosfwd>
#include <string>

#include "cuts/RouteCuts.h"
#include "network/SearchInput.h"
#include "run/FleetSize.h"

namespace fleet {

// How the instance file is read: JSON when it starts with "{" (auto), or as told.
enum class InstanceFormatOption { Auto, Json, Benchmark };

// A longer --progress period is cut to this (about 30 years): it shows no
// line in any run, and the period must fit the meter's milliseconds.
inline constexpr double kLongestProgressPeriod = 1e9;

// More labelling threads than this are refused: no machine the programs run
// on has as many cores.
inline constexpr int kMostThreads = 1024;

// The options that come before the four positional arguments.
struct RunOptions {
    std::string solutionFile;  // --solution: JSON
    std::string vrplibFile;    // --sol: VRPLIB
    std::string timelineFile;  // --timeline: SVG
    std::string settingsFile;  // --set: SCIP settings, the tuning values among them
    std::string vehicleFile;   // --vehicle: a vehicle in JSON, in place of the instance's
    InstanceFormatOption format = InstanceFormatOption::Auto;  // --format
    double progressSeconds = 5.0;
    SearchMethod searchMethod = SearchMethod::Bounded;  // --search
    CutSettings cuts;                                   // --cuts
    FleetRule fleet = FleetRule::Exact;                 // --fleet
    bool depotCloses = false;  // --depot-closes: a benchmark file's depot due time binds
    int threads = 0;           // --threads; 0: the cores the process may use
    bool help = false;
    bool version = false;
    int firstPositional = 1;  // index in argv of INSTANCE
    std::string error;        // what is wrong with the command line; empty when nothing
};

RunOptions parseRunOptions(int argc, char** argv);

// The usage text: positional arguments and every option.
void printUsage(std::ostream& out, const char* program);

// "<program> <version> (SCIP <version>)"
std::string versionText(const char* program);

}  // namespace fleet
