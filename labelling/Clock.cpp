/*
 * Reads the steady clock in whole milliseconds; only differences between readings carry meaning.
 */
#include "labelling/Clock.h"

#include <chrono>

namespace fleet {

long clockMilliseconds() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace fleet
