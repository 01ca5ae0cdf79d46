/*
 * Runs the checker from the command line: it parses the options, loads the instance with its
 * vehicle, builds the cost model from both, then parses the solution and prints what the checks
 * found. The instance has to come first, since the size limit for the solution, the cost model and
 * the checks depend on it. A solution whose first visible character is a brace is taken as JSON
 * and gets the full check; other text is taken as VRPLIB, which leaves costs unchecked. Failures
 * to read end with status 2, before a verdict is printed.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "cost/VehicleFuel.h"
#include "instance/InstanceFormat.h"
#include "instance/JsonInstance.h"
#include "solution/Checker.h"
#include "solution/SolutionFiles.h"

namespace fleet {
namespace {

const char* const kUsage =
    "usage: fleet-check [OPTIONS] INSTANCE CUSTOMERS SOLUTION\n"
    "  INSTANCE    the instance file the solution was made for (road, maritime or JSON)\n"
    "  CUSTOMERS   the number of customers the run read from it\n"
    "  SOLUTION    a solution file: the JSON of --solution or the VRPLIB text of --sol\n"
    "options:\n"
    "  --vehicles V   VRPLIB files only: the fleet size to check (a JSON file holds it)\n"
    "  --vehicle FILE the vehicle (JSON) the run was given with --vehicle\n"
    "  --depot-closes a benchmark instance's depot due time is its closing time, as the run\n"
    "                 was told with --depot-closes (a JSON instance's always is)\n"
    "  --help         this text\n"
    "  --version      the checker's version\n"
    "Exit status: 0 when the solution has no violation and its costs agree, 1 when it has\n"
    "violations, 2 for a wrong command line or a file that cannot be read.\n";

// At most `longest` bytes of the file (one more shows that there are more);
// nothing when it cannot be opened.
std::optional<std::string> readFront(const std::string& path, std::size_t longest) {
    // Binary mode keeps line ends as they are, so the size compared with a limit is the number of
    // bytes in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(longest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's fail state, which is expected here; gcount
    // still tells how many bytes arrived, 0 for an empty file.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// A JSON solution of n customers takes about a kilobyte per customer; far
// more than that is no solution of this instance.
std::size_t largestSolution(int n) {
    // One mebibyte plus 64 kibibytes per customer: for n = 100 that is 1048576 + 6553600 = 7602176
    // bytes. The size_t arithmetic keeps the product out of int.
    return (std::size_t{1} << 20) + (std::size_t{64} << 10) * static_cast<std::size_t>(n);
}

// Returns the exit status, so that a caller can print the mistake and leave in one statement.
int usageError(const std::string& message) {
    std::cerr << "fleet-check: " << message << "\n" << kUsage;
    return 2;
}

bool isJson(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text that is empty or all white space has no first character and so counts as VRPLIB.
    return first != std::string::npos && text[first] == '{';
}

// The instance as the run read it: a JSON instance or a benchmark file (road
// or maritime, told from its text), then the vehicle given apart, if any.
// Every instance comes back with a vehicle, so that its kind is known.
bool readCheckedInstance(const std::string& path, const std::string& text, int n,
                         const std::string& vehicleFile, InstanceData& data) {
    const InstanceFormat format = instanceFormatOf(text);
    bool read = false;
    if (format == InstanceFormat::Json) {
        read = readJsonInstanceText(text, path, n, std::nullopt, data);
    } else {
        // The road reader and the prepared data count the depot as a node, hence n + 1; the
        // maritime reader takes the customers alone.
        data = prepareInstanceData(n + 1);
        read = looksMaritime(text) ? readMaritimeInstance(path, n, data)
                                   : readRoadInstance(path, n + 1, data);
    }
    if (!read)
        return false;
    // A vehicle that came with the instance decides the kind; without one the text does, by the
    // same test that chose the reader.
    const VehicleKind kind = data.vehicle          ? data.vehicle->kind
                             : looksMaritime(text) ? VehicleKind::Ship
                                                   : VehicleKind::Truck;
    VehicleProfile profile = defaultVehicleProfile(kind);
    if (!vehicleFile.empty() && !readVehicleFile(vehicleFile, kind, profile))
        return false;
    // A vehicle from the instance stays unless a file was given; in the other cases the profile,
    // default or read from the file, is applied.
    if (!data.vehicle || !vehicleFile.empty())
        applyVehicle(profile, data);
    return true;
}

// The options before the three arguments; `exitStatus` is set when the
// command line ends the run (--help, --version or a mistake, already printed).
struct CheckOptions {
    std::optional<int> vehicles;
    std::string vehicleFile;
    bool depotCloses = false;
    int firstPositional = 1;
    std::optional<int> exitStatus;
};

CheckOptions refused(CheckOptions options, const std::string& message) {
    options.exitStatus = usageError(message);
    return options;
}

CheckOptions parseCheckOptions(int argc, char** argv) {
    CheckOptions options;
    // The loop counts in the result itself, so wherever it stops, firstPositional already names
    // the first argument that is no option.
    int& i = options.firstPositional;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // A lone "-" is an argument, not an option. An argument such as "-5" does start like an
        // option and is refused as unknown unless "--" comes before it.
        if (arg.size() < 2 || arg[0] != '-')
            break;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            options.exitStatus = 0;
            return options;
        }
        if (arg == "--version") {
            std::cout << "fleet-check " << FLEET_VERSION << "\n";
            options.exitStatus = 0;
            return options;
        }
        if (arg == "--depot-closes") {
            options.depotCloses = true;
            continue;
        }
        // rfind with position 0 tests for a prefix. The "=" in it keeps "--vehicles=3" apart from
        // "--vehicle=FILE".
        if (arg == "--vehicles" || arg.rfind("--vehicles=", 0) == 0) {
            std::string value;
            if (arg == "--vehicles") {
                if (i + 1 >= argc)
                    return refused(options, "--vehicles needs a number");
                value = argv[++i];
            } else {
                value = arg.substr(11);
            }
            char* end = nullptr;
            const long parsed = std::strtol(value.c_str(), &end, 10);
            // The whole value has to be a number: "12x" leaves end at the x, and an empty value
            // leaves it at the start. Zero is accepted.
            if (end == value.c_str() || *end != '\0' || parsed < 0)
                return refused(options, "--vehicles needs a whole number, not \"" + value + "\"");
            options.vehicles = static_cast<int>(parsed);
            continue;
        }
        if (arg == "--vehicle" || arg.rfind("--vehicle=", 0) == 0) {
            if (arg == "--vehicle" && i + 1 >= argc)
                return refused(options, "--vehicle needs a file name");
            // 10 is the length of "--vehicle=". In the other form the increment also steps over
            // the file name, so that it is not taken for the first argument.
            options.vehicleFile = arg == "--vehicle" ? argv[++i] : arg.substr(10);
            if (options.vehicleFile.empty())
                return refused(options, "--vehicle needs a file name");
            continue;
        }
        return refused(options, "unknown option " + arg);
    }
    return options;
}

}  // namespace

int runChecker(int argc, char** argv) {
    const CheckOptions options = parseCheckOptions(argc, argv);
    if (options.exitStatus)
        return *options.exitStatus;
    const int i = options.firstPositional;
    const std::optional<int>& vehicles = options.vehicles;
    const std::string& vehicleFile = options.vehicleFile;
    if (argc - i != 3)
        return usageError("three arguments expected");
    const std::string instancePath = argv[i];
    const double customersArgument = std::atof(argv[i + 1]);
    const std::string solutionPath = argv[i + 2];
    // atof gives 0 for text that is no number, which the lower bound refuses; the negated
    // comparison refuses a NaN too. The upper bound keeps the cast to int in range. A fraction is
    // cut, so 25.9 means 25 customers.
    if (!(customersArgument >= 1.0) || customersArgument > 1e6)
        return usageError("CUSTOMERS must be a number of at least 1");
    const int n = static_cast<int>(customersArgument);

    // The readers read the instance; its front tells which reader.
    const std::optional<std::string> instanceText = readFront(instancePath, kMaritimeProbeBytes);
    if (!instanceText) {
        std::cerr << "fleet-check: cannot open the instance " << instancePath << "\n";
        return 2;
    }
    InstanceData data;
    if (!readCheckedInstance(instancePath, *instanceText, n, vehicleFile, data))
        return 2;
    // This must precede the cost model, which is built from data and would otherwise not see the
    // flag.
    if (options.depotCloses)
        data.depotDueBinds = true;
    const bool maritime = data.vehicle && data.vehicle->kind == VehicleKind::Ship;
    const CostModel model = costModelForInstance(maritime ? Fleet::Sea : Fleet::Road, data);

    // What the path names is looked at before it is opened, so that something other than a file
    // gets a message of its own.
    const std::string solutionKind = nonFileKind(solutionPath);
    if (!solutionKind.empty()) {
        std::cerr << "fleet-check: the solution " << solutionPath << " is " << solutionKind
                  << ", not a solution file\n";
        return 2;
    }
    const std::optional<std::string> solutionText = readFront(solutionPath, largestSolution(n));
    if (!solutionText) {
        std::cerr << "fleet-check: cannot open the solution " << solutionPath << "\n";
        return 2;
    }
    // readFront returns one byte beyond the limit when the file has more, so a larger size means
    // too long, while a file of just the limit passes.
    if (solutionText->size() > largestSolution(n)) {
        std::cerr << "fleet-check: the solution " << solutionPath << " is larger than "
                  << largestSolution(n) << " bytes, more than a solution of " << n
                  << " customers can need\n";
        return 2;
    }
    const CheckInput input{data, n, model};
    CheckReport report;
    std::string error;
    std::cout << "fleet-check: " << (maritime ? "maritime" : "road") << " instance " << instancePath
              << ", " << n << " customers\n";
    if (isJson(*solutionText)) {
        StatedFigures stated;
        const std::optional<SolutionReport> solution =
            parseSolutionJson(*solutionText, error, &stated);
        if (!solution) {
            std::cerr << "fleet-check: " << solutionPath << " is not a solution file: " << error
                      << "\n";
            return 2;
        }
        std::cout << "fleet-check: JSON solution " << solutionPath << " from " << solution->program
                  << ", " << solution->routes.size() << " routes, status " << solution->status
                  << "\n";
        // This mismatch goes into report before the file's own check runs. That check therefore
        // fills a separate report and is appended, as assigning it to report would drop this
        // violation.
        if (vehicles && *vehicles != solution->vehicles) {
            report.violations.push_back("the run had " + std::to_string(solution->vehicles) +
                                        " vehicles, --vehicles says " + std::to_string(*vehicles));
        }
        CheckReport checked = checkSolutionFile(input, *solution, stated);
        report.violations.insert(report.violations.end(), checked.violations.begin(),
                                 checked.violations.end());
        report.notes = checked.notes;
        report.recomputedObjective = checked.recomputedObjective;
        // The objective can be dereferenced here: checkSolution records a violation when a file
        // with routes has none, so an empty list together with a recomputed value implies that it
        // is present.
        if (report.violations.empty() && report.recomputedObjective) {
            std::cout << "fleet-check: objective " << exactNumber(*solution->objective)
                      << ", recomputed " << exactNumber(*report.recomputedObjective) << "\n";
        }
    } else {
        const std::optional<VrplibSolution> solution = parseSolutionVrplib(*solutionText, error);
        if (!solution) {
            std::cerr << "fleet-check: " << solutionPath << " is not a VRPLIB solution: " << error
                      << "\n";
            return 2;
        }
        std::cout << "fleet-check: VRPLIB solution " << solutionPath << ", "
                  << solution->routes.size() << " routes\n";
        report = checkVrplib(input, *solution, vehicles);
    }
    for (const std::string& violation : report.violations)
        std::cout << "violation: " << violation << "\n";
    for (const std::string& note : report.notes)
        std::cout << "note: " << note << "\n";
    // Notes do not count: a VRPLIB file whose costs were not checked still ends with status 0 if
    // it has no violations.
    if (report.violations.empty()) {
        std::cout << "fleet-check: no violations\n";
        return 0;
    }
    std::cout << "fleet-check: " << report.violations.size()
              << (report.violations.size() == 1 ? " violation\n" : " violations\n");
    return 1;
}

}  // namespace fleet
