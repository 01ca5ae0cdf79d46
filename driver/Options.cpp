#include "driver/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include <scip/scip.h>

namespace fleet {
namespace {

// "--name VALUE" or "--name=VALUE"; false when the value is missing.
bool optionValue(int argc, char** argv, int& i, const std::string& name, std::string& value) {
    const std::string arg = argv[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= argc)
        return false;
    value = argv[++i];
    return true;
}

bool named(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

}  // namespace

RunOptions parseRunOptions(int argc, char** argv) {
    RunOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // A lone "-" or anything without a leading "-" is the instance path.
        if (arg.size() < 2 || arg[0] != '-')
            break;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        std::string* file = nullptr;
        if (named(arg, "--solution"))
            file = &options.solutionFile;
        else if (named(arg, "--sol"))
            file = &options.vrplibFile;
        else if (named(arg, "--timeline"))
            file = &options.timelineFile;
        else if (named(arg, "--set"))
            file = &options.settingsFile;
        else if (named(arg, "--vehicle"))
            file = &options.vehicleFile;
        const std::string name = arg.substr(0, arg.find('='));
        std::string value;
        if (file != nullptr) {
            if (!optionValue(argc, argv, i, name, value) || value.empty()) {
                options.error = name + " needs a file name";
                return options;
            }
            *file = value;
            continue;
        }
        if (named(arg, "--search")) {
            if (!optionValue(argc, argv, i, name, value) ||
                (value != "bounded" && value != "basic")) {
                options.error = "--search needs \"bounded\" or \"basic\"";
                return options;
            }
            options.searchMethod = value == "basic" ? SearchMethod::Basic : SearchMethod::Bounded;
            continue;
        }
        if (named(arg, "--format")) {
            if (!optionValue(argc, argv, i, name, value) ||
                (value != "auto" && value != "json" && value != "benchmark")) {
                options.error = "--format needs \"auto\", \"json\" or \"benchmark\"";
                return options;
            }
            options.format = value == "json"        ? InstanceFormatOption::Json
                             : value == "benchmark" ? InstanceFormatOption::Benchmark
                                                    : InstanceFormatOption::Auto;
            continue;
        }
        if (named(arg, "--fleet")) {
            if (!optionValue(argc, argv, i, name, value) ||
                (value != "exact" && value != "at-most" && value != "smallest")) {
                options.error = "--fleet needs \"exact\", \"at-most\" or \"smallest\"";
                return options;
            }
            options.fleet = value == "at-most"    ? FleetRule::AtMost
                            : value == "smallest" ? FleetRule::Smallest
                                                  : FleetRule::Exact;
            continue;
        }
        if (named(arg, "--cuts")) {
            if (!optionValue(argc, argv, i, name, value) ||
                (value != "all" && value != "capacity" && value != "subset-rows" &&
                 value != "none")) {
                options.error = "--cuts needs \"all\", \"capacity\", \"subset-rows\" or \"none\"";
                return options;
            }
            options.cuts.capacity = value == "all" || value == "capacity";
            options.cuts.subsetRows = value == "all" || value == "subset-rows";
            continue;
        }
        if (named(arg, "--progress")) {
            if (!optionValue(argc, argv, i, name, value)) {
                options.error = "--progress needs a number of seconds";
                return options;
            }
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || !(seconds >= 0.0) ||
                !std::isfinite(seconds)) {
                options.error =
                    "--progress needs a number of seconds (0 = off), not \"" + value + "\"";
                return options;
            }
            // The period counts whole milliseconds: less than half of one
            // would be no period at all, and "off" is said with 0.
            if (seconds > 0.0 && seconds < 0.0005) {
                options.error =
                    "--progress needs at least 0.001 seconds (0 = off), not \"" + value + "\"";
                return options;
            }
            options.progressSeconds = std::min(seconds, kLongestProgressPeriod);
            continue;
        }
        options.error = "unknown option " + arg;
        return options;
    }
    options.firstPositional = i;
    // Anything after the positional arguments would be silently ignored.
    for (int k = i + 4; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.size() >= 2 && arg[0] == '-' && arg[1] == '-') {
            options.error = "options go before INSTANCE: " + arg;
            return options;
        }
    }
    if (argc - i > 4)
        options.error = "one argument too many: " + std::string(argv[i + 4]);
    return options;
}

void printUsage(std::ostream& out, const char* program) {
    out << "usage: " << program << " [OPTIONS] INSTANCE CUSTOMERS VEHICLES TIME_LIMIT\n"
        << "  INSTANCE    path of the instance file\n"
        << "  CUSTOMERS   number of customers to read from it\n"
        << "  VEHICLES    number of vehicles (every solution uses exactly this many)\n"
        << "  TIME_LIMIT  time limit in seconds\n"
        << "options (before INSTANCE):\n"
        << "  --solution FILE     write the solution as JSON: every route with its stops,\n"
        << "                      legs, speeds and cost parts (also on a time out)\n"
        << "  --sol FILE          write the routes in the VRPLIB solution format\n"
        << "  --timeline FILE     write an SVG timeline of the routes (open it in a browser)\n"
        << "  --format FORMAT     the instance file's format: auto (default: JSON when it\n"
        << "                      starts with \"{\", else the benchmark format), json or\n"
        << "                      benchmark\n"
        << "  --vehicle FILE      the vehicle (JSON) in place of the instance's or the\n"
        << "                      program's own\n"
        << "  --fleet RULE        how VEHICLES binds: exact (default: every solution uses\n"
        << "                      that many routes), at-most, or smallest (the fewest routes\n"
        << "                      with a solution, from the demand bound up to VEHICLES)\n"
        << "  --search METHOD     the labelling search: bounded (default: completion\n"
        << "                      bounds, least bound first) or basic (the search as\n"
        << "                      first built, which can miss a best route)\n"
        << "  --cuts KIND         cuts at the root: all (default: rounded capacity cuts\n"
        << "                      and subset rows over three customers), capacity,\n"
        << "                      subset-rows or none\n"
        << "  --progress SECONDS  a progress line on standard error this often\n"
        << "                      (default 5, 0 = none)\n"
        << "  --set FILE          read SCIP settings from FILE (SCIP's .set format), the\n"
        << "                      tuning values fleet/... among them; the SCIP log lists\n"
        << "                      every tuning value of the run\n"
        << "  --help              this text\n"
        << "  --version           the program's version\n"
        << "The results line and SCIP's log are written as always; the files above come\n"
        << "after the results line. Check a solution with fleet-check.\n";
}

std::string versionText(const char* program) {
    return std::string(program) + " " + FLEET_VERSION + " (SCIP " +
           std::to_string(SCIPmajorVersion()) + "." + std::to_string(SCIPminorVersion()) + "." +
           std::to_string(SCIPtechVersion()) + ")";
}

}  // namespace fleet
