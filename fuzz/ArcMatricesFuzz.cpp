// The arc matrices on whatever either reader accepts, with each program's
// speeds and tolerance: no sanitizer report (a float division by zero among
// them), n x n results, and the diagonal of the feasible arcs always set;
// with the depot's due time as its closing time the same, and every window cut
// to it still a window inside the file's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "fuzz/FuzzSupport.h"
#include "network/ArcMatrices.h"
#include "network/DepotClosing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fleet::fuzz::silenceReaderMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using namespace fleet;
    if (size == 0)
        return 0;
    const bool road = (bytes[0] & fuzz::kSeaBit) == 0;
    const int n = bytes[0] & fuzz::kCountMask;
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    InstanceData data;
    if (!fuzz::readText(road, text, n, data))
        return 0;
    CostModel model = road ? roadCostModel() : seaCostModel(static_cast<double>(data.upperSpeed));
    const auto check = [n](const ArcMatrices& arcs) {
        const BitMatrix& feasible = arcs.feasibleArcs;
        const BitMatrix& lower = arcs.lowerSpeedArcs;
        if (static_cast<int>(feasible.size()) != n || static_cast<int>(lower.size()) != n)
            fuzz::fault("arc matrix with the wrong number of rows", n);
        for (int i = 0; i < n; ++i) {
            if (static_cast<int>(feasible[i].size()) != n || static_cast<int>(lower[i].size()) != n)
                fuzz::fault("arc matrix row of the wrong length", n);
            if (!feasible[i][i])
                fuzz::fault("a route may not start at a customer", n);
        }
    };
    check({buildFeasibleArcs(data.customers, n, model),
           buildLowerSpeedArcs(data.customers, model.lowerSpeed, n, model.epsilon)});
    if (!data.depotDueTime)
        return 0;
    model.closingTime = *data.depotDueTime;
    check(buildArcMatrices(data.customers, n, model));
    const std::vector<Customer> cut = withinClosingTime(data.customers, model);
    for (int i = 0; i < n; ++i) {
        const Customer& c = cut[i];
        if (!(c.readyTime <= c.dueTime && c.dueTime <= data.customers[i].dueTime))
            fuzz::fault("a window cut to the closing time is no window inside the file's", n);
    }
    return 0;
}
