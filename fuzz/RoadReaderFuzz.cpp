// The road reader on arbitrary text: it refuses or accepts without a sanitizer
// report, and what it accepts holds the guarantees the solver relies on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fleet::fuzz::silenceReaderMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const int n = bytes[0] & fleet::fuzz::kCountMask;
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    fleet::InstanceData data;
    if (fleet::fuzz::readText(true, text, n, data)) {
        fleet::fuzz::checkAccepted(true, data, n);
        fleet::fuzz::checkFront(true, text, data, n);
    }
    return 0;
}
