#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace fleet {

// How much memory the process may use, and how much it uses, each as the
// kernel counts it for one limit. `limit` < 0: no such limit.
struct MemoryGauge {
    long long used = 0;    // bytes
    long long limit = -1;  // bytes
};

// The gauges for every limit that applies to this process: its address space
// (RLIMIT_AS against its virtual size), its data (RLIMIT_DATA against VmData)
// and its control group's memory.max against memory.current (of the group, or
// of the enclosing one, with the least room).
struct MemoryGauges {
    MemoryGauge addressSpace, data, group;
};

// The machine's memory, as /proc/meminfo counts it, in bytes; -1 when not known.
struct MachineMemory {
    long long total = -1;
    long long available = -1;
};

// Runs side by side each count the memory available when they start as their
// own, so together they can use up the machine and be killed by the kernel
// without a word. Below this floor of the machine's available memory a run
// stops with its best solution: a thirty-second of the machine, or a quarter
// of what was available at the start where that is less. -1 when not known.
long long machineFloor(const MachineMemory& atStart);
bool belowMachineFloor(long long availableNow, long long floor);

// Ends a run that is about to run out of memory the way a time limit ends it,
// with its best solution: a thread that looks at the gauges every 20 ms and
// asks the run to stop (requestStop, run/Clock.h) once one of them has used
// `share` of the room it had at the start. A limit lowered while the run goes
// on is seen at the next look. The physical memory counts as a limit too: the
// resident size may grow by `share` of what was available at the start, and
// the machine's available memory may not fall under its floor.
class MemoryWatch {
  public:
    explicit MemoryWatch(double share = kShare);
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    // The watch has asked the run to stop.
    bool tripped() const { return tripped_.load(); }
    // The least room of any limit at the start, in bytes; -1 when none is known.
    long long roomAtStart() const { return roomAtStart_; }

    // A quarter of the room stays free: the search grows in steps (a table
    // that doubles), and the run still needs some to finish and report.
    static constexpr double kShare = 0.75;

  private:
    static void* loop(void* self);
    bool exhausted() const;

    double share_;
    MemoryGauges start_;
    long long residentAtStart_ = -1;
    long long residentRoom_ = -1;
    long long roomAtStart_ = -1;
    long long machineFloor_ = -1;
    std::atomic<bool> tripped_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    pthread_t thread_{};
    bool running_ = false;
};

}  // namespace fleet
