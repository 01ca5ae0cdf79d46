/*
 * Counts the cores in the affinity mask, falling back to the hardware's count.
 */
#include "run/Cores.h"

#include <sched.h>

#include <thread>

namespace fleet {

int coresAvailable() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        const int cores = CPU_COUNT(&mask);
        if (cores > 0)
            return cores;
    }
    // hardware_concurrency may return 0 when unknown, hence the final 1.
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? static_cast<int>(reported) : 1;
}

}  // namespace fleet
