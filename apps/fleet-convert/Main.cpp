// fleet-convert INSTANCE [CUSTOMERS]: the JSON form of an instance file on
// standard output, to start a planner's own instance from or to compare the
// readers with.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "instance/InstanceData.h"
#include "instance/InstanceFormat.h"
#include "instance/JsonInstance.h"

namespace {

const char* const kUsage =
    "usage: fleet-convert INSTANCE [CUSTOMERS]\n"
    "  INSTANCE    a road (PRPLIB), maritime or JSON instance file\n"
    "  CUSTOMERS   how many of its customers to keep, the first ones (default: all)\n"
    "Writes the instance as JSON on standard output. Exit status: 0 when written, 1 when\n"
    "the instance cannot be opened or read, 2 for a wrong command line.\n";

int usageError(const std::string& message) {
    std::cerr << "fleet-convert: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fleet;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc < 2 || argc > 3)
        return usageError("one or two arguments expected");
    const std::string path = argv[1];
    // The temporary stream only tests whether the file opens, so a bad path gets its own message
    // before any reader runs.
    if (!std::ifstream(path)) {
        std::cerr << "fleet-convert: cannot open the instance " << path << "\n";
        return 1;
    }
    const std::string front = fileFront(path);
    const InstanceFormat format = instanceFormatOf(front);
    std::optional<int> customers;
    if (argc == 3) {
        char* end = nullptr;
        const long n = std::strtol(argv[2], &end, 10);
        // No digits at all leaves end at the start, and "12x" leaves it at the x; both are
        // refused. The upper limit also catches strtol's saturated overflow value and keeps the
        // cast and the later plus one within int. Zero passes.
        if (end == argv[2] || *end != '\0' || n < 0 || n > 1000000)
            return usageError("CUSTOMERS must be a whole number, not \"" + std::string(argv[2]) +
                              "\"");
        customers = static_cast<int>(n);
    } else if (format != InstanceFormat::Json) {
        // The road and maritime readers need a count before they start, while the JSON reader
        // accepts an empty one.
        customers = statedCustomerCount(front, format);
        if (!customers)
            return usageError(path +
                              " does not say how many customers it describes: give CUSTOMERS");
    }
    InstanceData data;
    VehicleKind kind = format == InstanceFormat::Maritime ? VehicleKind::Ship : VehicleKind::Truck;
    bool read = false;
    if (format == InstanceFormat::Json) {
        read = readJsonInstance(path, customers, std::nullopt, data);
        // The vehicle is dereferenced only after a successful read, and its kind replaces the
        // Truck set above.
        if (read)
            kind = data.vehicle->kind;
    } else if (format == InstanceFormat::Maritime) {
        read = readMaritimeInstance(path, *customers, data);
    } else {
        // This reader takes one more than the customer count, so 10 customers pass 11; the
        // maritime reader takes the 10 itself.
        read = readRoadInstance(path, *customers + 1, data);
    }
    if (!read)
        return 1;
    std::cout << instanceJson(data, kind) << std::flush;
    // The flush comes first, so output that could not be written shows in the stream state and
    // gives status 1.
    return std::cout ? 0 : 1;
}
