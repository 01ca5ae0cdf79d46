// The JSON instance reader on arbitrary text: it refuses or accepts without a
// sanitizer report, and what it accepts has the shape the solver relies on.
// The first byte asks for a customer count (its low six bits; 0 reads them all).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "instance/JsonInstance.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fleet::fuzz::silenceReaderMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size < 1)
        return 0;
    const int asked = bytes[0] & fleet::fuzz::kCountMask;
    const std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    fleet::InstanceData data;
    const std::optional<int> count = asked == 0 ? std::nullopt : std::optional<int>(asked);
    if (!fleet::readJsonInstanceText(text, "input", count, std::nullopt, data))
        return 0;
    const int n = static_cast<int>(data.customers.size());
    if (count && n != asked)
        fleet::fuzz::fault("customer count differs from the one asked", n);
    if (static_cast<int>(data.distanceMatrix.size()) != n + 1)
        fleet::fuzz::fault("matrix has the wrong number of rows", n);
    for (const auto& row : data.distanceMatrix) {
        if (static_cast<int>(row.size()) != n + 1)
            fleet::fuzz::fault("matrix row has the wrong length", n);
        for (int32_t d : row) {
            if (d < 0)
                fleet::fuzz::fault("negative distance", n);
        }
    }
    if (data.vehicleCapacity <= 0)
        fleet::fuzz::fault("capacity not positive", n);
    for (int k = 0; k < n; ++k) {
        const fleet::Customer& c = data.customers[k];
        if (c.id != k || static_cast<int>(c.distances.size()) != n)
            fleet::fuzz::fault("customer record out of shape", n);
        if (c.demand < 0 || c.serviceTime < 0 || c.readyTime < 0 || c.dueTime < c.readyTime)
            fleet::fuzz::fault("customer value out of range", n);
    }
    return 0;
}
