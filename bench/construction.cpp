// The first-solution construction alone, on benchmark files: for each file,
// its customers, the fleet (the demand bound unless -v gives one), how full
// that fleet is, the seconds until the construction returned and the cost of
// its solution ("none" when it found none within the limit).
//
//   bench_construction [-t SECONDS] [-v VEHICLES] [-r REFINEMENTS] FILE...
//
// -r sets the ruin-and-recreate steps (fleet/construction/refinements).
//
// Road files only (roadfleet's reader and cost model). One line per file,
// tab-separated, in the order given.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cost/VehicleFuel.h"
#include "heuristics/Construction.h"
#include "instance/InstanceData.h"
#include "network/ArcMatrices.h"
#include "network/SearchInput.h"
#include "run/Clock.h"

namespace fleet {
namespace {

void construct(const std::string& path, double seconds, int fixedVehicles, int refinements) {
    std::FILE* probe = std::fopen(path.c_str(), "r");
    int n = 0;
    if (probe == nullptr || std::fscanf(probe, "%d", &n) != 1 || n <= 0) {
        if (probe != nullptr)
            std::fclose(probe);
        std::printf("%s\tunreadable\n", path.c_str());
        return;
    }
    std::fclose(probe);
    InstanceData data = prepareInstanceData(n + 1);
    if (!readRoadInstance(path, n + 1, data)) {
        std::printf("%s\tunreadable\n", path.c_str());
        return;
    }
    const CostModel model = costModelForInstance(Fleet::Road, data);
    SearchInput input = makeSearchInput(data, n, model, buildArcMatrices(data.customers, n, model));
    if (refinements >= 0)
        input.tuning.construction.refinements = refinements;
    long demand = 0;
    for (const Customer& c : input.customers)
        demand += c.demand;
    const int vehicles = fixedVehicles > 0
                             ? fixedVehicles
                             : fleetDemandBound(input.customers, n, input.vehicleCapacity);
    const int64_t start = clockMilliseconds();
    const std::vector<Route> routes = constructRoutes(input, vehicles, Deadline{start, seconds});
    const double took = static_cast<double>(clockMilliseconds() - start) / 1000.0;
    const double fill = 100.0 * static_cast<double>(demand) /
                        (static_cast<double>(vehicles) * input.vehicleCapacity);
    std::string name = path.substr(path.rfind('/') + 1);
    if (routes.empty())
        std::printf("%s\t%d\t%d\t%.2f\t%.2f\tnone\n", name.c_str(), n, vehicles, fill, took);
    else
        std::printf("%s\t%d\t%d\t%.2f\t%.2f\t%.3f\n", name.c_str(), n, vehicles, fill, took,
                    solutionCost(routes));
    std::fflush(stdout);
}

}  // namespace
}  // namespace fleet

int main(int argc, char** argv) {
    double seconds = 6.0;
    int vehicles = 0;
    int refinements = -1;
    int first = 1;
    while (first + 1 < argc && argv[first][0] == '-') {
        const std::string flag = argv[first];
        if (flag == "-t")
            seconds = std::atof(argv[first + 1]);
        else if (flag == "-v")
            vehicles = std::atoi(argv[first + 1]);
        else if (flag == "-r")
            refinements = std::atoi(argv[first + 1]);
        else
            break;
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(
            stderr,
            "usage: bench_construction [-t SECONDS] [-v VEHICLES] [-r REFINEMENTS] FILE...\n");
        return 2;
    }
    std::printf("instance\tcustomers\tvehicles\tfill_pct\tseconds\tcost\n");
    for (int i = first; i < argc; ++i)
        fleet::construct(argv[i], seconds, vehicles, refinements);
    return 0;
}
