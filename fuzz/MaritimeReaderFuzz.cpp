// The maritime reader on arbitrary text: it refuses or accepts without a sanitizer
// report, and what it accepts holds the guarantees the solver relies on.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fleet::fuzz::silenceReaderMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    return fleet::fuzz::fuzzReader(false, bytes, size);
}
