/*
 * Parses the command line from left to right into a RunOptions. parseRunOptions hands each
 * argument before the first positional to readOption, which tries the flags without a value, then
 * the file options, the fixed-word choices and the numeric options. The helpers return an error
 * text, empty on success, and the first error ends the parse and goes back in options.error for
 * the caller to print. The argument index is passed by reference, so a helper that takes its value
 * from the next argument also moves the loop past it.
 */
#include "driver/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <scip/scip.h>

namespace fleet {
namespace {

// "--name VALUE" or "--name=VALUE"; false when the value is missing.
bool optionValue(int argc, char** argv, int& i, const std::string& name, std::string& value) {
    const std::string arg = argv[i];
    // The size test comes first so that the character after the name exists. Only the first "="
    // splits: "--sol=a=b" gives "a=b", and "--sol=" gives an empty value and still returns true.
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= argc)
        return false;
    // The next argument is taken whatever it looks like, even with a leading dash.
    value = argv[++i];
    return true;
}

// The "=" is part of the prefix, so "--solution=x" is not taken for "--sol", and the order in
// which names are tried does not matter.
bool named(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

}  // namespace

namespace {

// The options that name a file.
std::string* fileOption(RunOptions& options, const std::string& arg) {
    if (named(arg, "--solution"))
        return &options.solutionFile;
    if (named(arg, "--sol"))
        return &options.vrplibFile;
    if (named(arg, "--timeline"))
        return &options.timelineFile;
    if (named(arg, "--set"))
        return &options.settingsFile;
    if (named(arg, "--vehicle"))
        return &options.vehicleFile;
    // Null is no error: readOption goes on to the other kinds of option.
    return nullptr;
}

// An option whose value is one of a few words.
struct Choice {
    const char* name;
    std::vector<std::string> words;
    const char* error;
    void (*set)(RunOptions&, const std::string&);
};

// Built once, on the first call. readOption checks a value against the words before it calls set,
// so each set function tests for some words and lets the remaining one fall to its last branch. A
// new word needs an entry in the list, the error text and the set function.
const std::vector<Choice>& choices() {
    static const std::vector<Choice> all = {
        {"--search",
         {"bounded", "basic"},
         "--search needs \"bounded\" or \"basic\"",
         [](RunOptions& o, const std::string& v) {
             o.searchMethod = v == "basic" ? SearchMethod::Basic : SearchMethod::Bounded;
         }},
        {"--format",
         {"auto", "json", "benchmark"},
         "--format needs \"auto\", \"json\" or \"benchmark\"",
         [](RunOptions& o, const std::string& v) {
             o.format = v == "json"        ? InstanceFormatOption::Json
                        : v == "benchmark" ? InstanceFormatOption::Benchmark
                                           : InstanceFormatOption::Auto;
         }},
        {"--fleet",
         {"exact", "at-most", "smallest"},
         "--fleet needs \"exact\", \"at-most\" or \"smallest\"",
         [](RunOptions& o, const std::string& v) {
             o.fleet = v == "at-most"    ? FleetRule::AtMost
                       : v == "smallest" ? FleetRule::Smallest
                                         : FleetRule::Exact;
         }},
        {"--cuts",
         {"all", "capacity", "subset-rows", "none"},
         "--cuts needs \"all\", \"capacity\", \"subset-rows\" or \"none\"",
         [](RunOptions& o, const std::string& v) {
             // Both switches are assigned every time, so a later --cuts replaces an earlier one.
             // "none" matches neither test and turns both off.
             o.cuts.capacity = v == "all" || v == "capacity";
             o.cuts.subsetRows = v == "all" || v == "subset-rows";
         }},
    };
    return all;
}

// The progress period; an error text when the value is not one.
std::string readProgress(const std::string& value, RunOptions& options) {
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    // An end still at the start means no number was read, as with an empty value; text left over,
    // as in "5s", is refused too. The negated comparison also catches NaN, which "seconds < 0.0"
    // would let through.
    if (end == value.c_str() || *end != '\0' || !(seconds >= 0.0) || !std::isfinite(seconds))
        return "--progress needs a number of seconds (0 = off), not \"" + value + "\"";
    // The period counts whole milliseconds: less than half of one would be no
    // period at all, and "off" is said with 0.
    if (seconds > 0.0 && seconds < 0.0005)
        return "--progress needs at least 0.001 seconds (0 = off), not \"" + value + "\"";
    options.progressSeconds = std::min(seconds, kLongestProgressPeriod);
    return "";
}

// The thread count: a whole number from 1 to kMostThreads; an error text when
// the value is not one.
std::string readThreads(const std::string& value, RunOptions& options) {
    // Four digits at most keep atoi far from overflow. The empty test is needed because all_of is
    // true for an empty range. Signs, spaces and decimal points fail the digit test.
    const bool digits =
        !value.empty() && value.size() <= 4 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    // 0 stands for text that is not a number, so it fails the range test below and shares its
    // message.
    const int threads = digits ? std::atoi(value.c_str()) : 0;
    if (threads < 1 || threads > kMostThreads)
        return "--threads needs a whole number from 1 to " + std::to_string(kMostThreads) +
               ", not \"" + value + "\"";
    options.threads = threads;
    return "";
}

// Reads the option at argv[i] (and its value); an error text when it is wrong.
std::string readOption(int argc, char** argv, int& i, RunOptions& options) {
    const std::string arg = argv[i];
    // The flags are compared whole: "--help=1" matches nothing further down either and ends as an
    // unknown option.
    if (arg == "--help" || arg == "-h") {
        options.help = true;
        return "";
    }
    if (arg == "--version") {
        options.version = true;
        return "";
    }
    if (arg == "--depot-closes") {
        options.depotCloses = true;
        return "";
    }
    // Without an "=" find gives npos and substr keeps the whole argument, so both spellings yield
    // the bare name.
    const std::string name = arg.substr(0, arg.find('='));
    std::string value;
    if (std::string* file = fileOption(options, arg)) {
        // An empty name is refused because an empty path in the options means that the file was
        // not asked for.
        if (!optionValue(argc, argv, i, name, value) || value.empty())
            return name + " needs a file name";
        *file = value;
        return "";
    }
    for (const Choice& choice : choices()) {
        if (!named(arg, choice.name))
            continue;
        // A missing value and an unknown word get the same message, which lists the words allowed.
        if (!optionValue(argc, argv, i, name, value) ||
            std::find(choice.words.begin(), choice.words.end(), value) == choice.words.end()) {
            return choice.error;
        }
        choice.set(options, value);
        return "";
    }
    if (named(arg, "--threads")) {
        if (!optionValue(argc, argv, i, name, value))
            return "--threads needs a number of threads";
        return readThreads(value, options);
    }
    if (named(arg, "--progress")) {
        if (!optionValue(argc, argv, i, name, value))
            return "--progress needs a number of seconds";
        return readProgress(value, options);
    }
    return "unknown option " + arg;
}

}  // namespace

RunOptions parseRunOptions(int argc, char** argv) {
    RunOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Ends the options, so that an instance path may itself start with a dash.
        if (arg == "--") {
            ++i;
            break;
        }
        // A lone "-" or anything without a leading "-" is the instance path.
        if (arg.size() < 2 || arg[0] != '-')
            break;
        // On return i is at the last argument used, and the loop's increment moves to the next.
        // Parsing goes on after --help or --version, so a mistake later on the line is still
        // reported. An error returns before firstPositional is set, so callers must look at the
        // error first.
        options.error = readOption(argc, argv, i, options);
        if (!options.error.empty())
            return options;
    }
    options.firstPositional = i;
    // Anything after the positional arguments would be silently ignored.
    for (int k = i + 4; k < argc; ++k) {
        // The scan starts at the fifth argument from the instance path on. It runs before the
        // count check so that a misplaced option gets its own message: with "file 10 2 60 --sol x"
        // i is 1 and argv[5] is "--sol", where the count alone would say one argument too many.
        const std::string arg = argv[k];
        if (arg.size() >= 2 && arg[0] == '-' && arg[1] == '-') {
            options.error = "options go before INSTANCE: " + arg;
            return options;
        }
    }
    // Too few arguments are not an error here; the caller compares argc with firstPositional,
    // after it has answered --help and --version.
    if (argc - i > 4)
        options.error = "one argument too many: " + std::string(argv[i + 4]);
    return options;
}

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake. Names, words and defaults are written out by hand, so a change to choices() or to a
// default must be made here too.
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
        << "  --depot-closes      every route must be back by the depot's due time, as in a\n"
        << "                      JSON instance, also in a benchmark file\n"
        << "  --search METHOD     the labelling search: bounded (default: completion\n"
        << "                      bounds, least bound first) or basic (the search as\n"
        << "                      first built, which can miss a best route)\n"
        << "  --cuts KIND         cuts at the root: all (default: rounded capacity cuts\n"
        << "                      and subset rows over three customers), capacity,\n"
        << "                      subset-rows or none\n"
        << "  --threads N         threads of the labelling search (default: the cores the\n"
        << "                      process may use); the optimum does not depend on it\n"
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

// SCIP's numbers come from calls into the library, so they name the one that the program runs
// with.
std::string versionText(const char* program) {
    return std::string(program) + " " + FLEET_VERSION + " (SCIP " +
           std::to_string(SCIPmajorVersion()) + "." + std::to_string(SCIPminorVersion()) + "." +
           std::to_string(SCIPtechVersion()) + ")";
}

}  // namespace fleet
