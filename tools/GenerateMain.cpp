// fleet-generate road|sea CUSTOMERS SEED: writes a random instance to standard output.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/InstanceGenerator.h"

// Checks the argument count first, so argv[1] to argv[3] exist when they are read. Usage errors go
// to standard error with exit code 2, so standard output carries nothing but the instance.
int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "road" && std::string(argv[1]) != "sea")) {
        std::cerr << "usage: fleet-generate road|sea CUSTOMERS SEED\n";
        return 2;
    }
    const bool road = std::string(argv[1]) == "road";
    const int customers = std::atoi(argv[2]);
    const auto seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    // atoi yields 0 for text that is not a number, so this check rejects "abc" as well as 0 and
    // negative counts.
    if (customers < 1) {
        std::cerr << "CUSTOMERS must be at least 1\n";
        return 2;
    }
    fleet::GeneratorOptions options;
    // Road keeps the GeneratorOptions defaults apart from seed and size.
    if (road) {
        options.seed = seed;
        options.customers = customers;
    } else {
        options = fleet::maritimeOptions(seed, customers);
    }
    const auto instance = fleet::generateInstance(options);
    std::cout << (road ? fleet::roadFormat(instance) : fleet::maritimeFormat(instance));
    return 0;
}
