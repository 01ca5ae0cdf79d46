/*
 * Holds the steady clock that deadlines are measured with and two process-wide flags for stopping;
 * relaxed order suffices because the flags publish no other data.
 */
#include "run/Clock.h"

#include <atomic>
#include <chrono>

namespace fleet {
namespace {

// Lock-free, so that setting it from a signal handler is safe.
std::atomic<bool> stopFlag{false};
std::atomic<bool> outOfMemoryFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

long clockMilliseconds() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void requestStop() { stopFlag.store(true, std::memory_order_relaxed); }

bool stopRequested() { return stopFlag.load(std::memory_order_relaxed); }

// Both flags go, or a later run's ordinary stop would still count as out of memory.
void clearStopRequest() {
    stopFlag.store(false, std::memory_order_relaxed);
    outOfMemoryFlag.store(false, std::memory_order_relaxed);
}

// Deadlines test only the stop flag; the other merely records the reason.
void requestStopOutOfMemory() {
    outOfMemoryFlag.store(true, std::memory_order_relaxed);
    requestStop();
}

bool stopWasOutOfMemory() { return outOfMemoryFlag.load(std::memory_order_relaxed); }

}  // namespace fleet
