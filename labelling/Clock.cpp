#include <chrono>

#include "labelling/Search.h"

namespace fleet {

// A steady clock: the time check must not jump when the wall clock is set.
long clockMilliseconds() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace fleet
