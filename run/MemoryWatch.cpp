#include "run/MemoryWatch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/Clock.h"

namespace fleet {
namespace {

// Nothing here allocates: the watch's thread must not open a heap arena of its
// own (tens of megabytes of address space) under a tight limit.

// The file's start into `buffer`, 0-terminated; false when it cannot be read.
bool readSmallFile(const char* path, char* buffer, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done + 1 < size) {
        const ssize_t got = ::read(fd, buffer + done, size - 1 - done);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    buffer[done] = '\0';
    return done > 0;
}

// "<key> <number> kB" in a /proc file, in bytes; -1 when it is not there.
long long kilobytesField(const char* text, const char* key) {
    const char* at = std::strstr(text, key);
    return at == nullptr ? -1 : std::strtoll(at + std::strlen(key), nullptr, 10) * 1024;
}

long long rlimitBytes(int resource) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<long long>(limit.rlim_cur);
}

// A number, or -1 for "max" and for a file that cannot be read.
long long numberFile(const char* path) {
    char text[64];
    if (!readSmallFile(path, text, sizeof text) || text[0] < '0' || text[0] > '9')
        return -1;
    return std::strtoll(text, nullptr, 10);
}

// The tighter of two gauges (the one with less room); an unlimited one counts as none.
void keepTighter(MemoryGauge& tightest, long long used, long long limit) {
    constexpr long long kNoLimit = 1LL << 62;  // what version 1 writes for "max"
    if (limit >= 0 && limit < kNoLimit && used >= 0 &&
        (tightest.limit < 0 || limit - used < tightest.limit - tightest.used)) {
        tightest = {used, limit};
    }
}

// A control group version 2 and its enclosing ones, from `group` (a path below
// /sys/fs/cgroup) up.
void versionTwoGroups(char* group, MemoryGauge& tightest) {
    while (true) {
        char path[1200];
        std::snprintf(path, sizeof path, "/sys/fs/cgroup%s/memory.max", group);
        const long long limit = numberFile(path);
        std::snprintf(path, sizeof path, "/sys/fs/cgroup%s/memory.current", group);
        keepTighter(tightest, numberFile(path), limit);
        char* slash = std::strrchr(group, '/');
        if (slash == nullptr || slash == group)
            return;
        *slash = '\0';
    }
}

// A version 1 memory group: at its path, or at the mount's root where a
// container shows its own group there.
void versionOneGroup(const char* group, MemoryGauge& tightest) {
    for (const char* below : {group, ""}) {
        char path[1200];
        std::snprintf(path, sizeof path, "/sys/fs/cgroup/memory%s/memory.limit_in_bytes", below);
        const long long limit = numberFile(path);
        std::snprintf(path, sizeof path, "/sys/fs/cgroup/memory%s/memory.usage_in_bytes", below);
        const long long used = numberFile(path);
        if (limit >= 0 && used >= 0) {
            keepTighter(tightest, used, limit);
            return;
        }
    }
}

// The path after `prefix` on its line of /proc/self/cgroup, into `group`.
bool groupPath(const char* text, const char* prefix, char* group, std::size_t size) {
    const char* line = std::strstr(text, prefix);
    if (line == nullptr || (line != text && line[-1] != '\n'))
        return false;
    std::snprintf(group, size, "%s", line + std::strlen(prefix));
    group[std::strcspn(group, "\n")] = '\0';
    return true;
}

// The control group with the least room: version 2 (unified) or 1 (memory).
MemoryGauge groupGauge() {
    MemoryGauge tightest;
    char text[4096];
    if (!readSmallFile("/proc/self/cgroup", text, sizeof text))
        return tightest;
    char group[1024];
    if (groupPath(text, "0::", group, sizeof group))
        versionTwoGroups(group, tightest);
    const char* memory = std::strstr(text, ":memory:");
    if (memory != nullptr) {
        std::snprintf(group, sizeof group, "%s", memory + std::strlen(":memory:"));
        group[std::strcspn(group, "\n")] = '\0';
        versionOneGroup(group, tightest);
    }
    return tightest;
}

MemoryGauges readMemoryGauges() {
    MemoryGauges gauges;
    char status[8192];
    if (readSmallFile("/proc/self/status", status, sizeof status)) {
        gauges.addressSpace = {kilobytesField(status, "VmSize:"), rlimitBytes(RLIMIT_AS)};
        gauges.data = {kilobytesField(status, "VmData:"), rlimitBytes(RLIMIT_DATA)};
    }
    gauges.group = groupGauge();
    return gauges;
}

long long residentMemory() {
    char status[8192];
    return readSmallFile("/proc/self/status", status, sizeof status)
               ? kilobytesField(status, "VmRSS:")
               : -1;
}

MachineMemory machineMemory() {
    char info[8192];
    if (!readSmallFile("/proc/meminfo", info, sizeof info))
        return {};
    return {kilobytesField(info, "MemTotal:"), kilobytesField(info, "MemAvailable:")};
}

// The gauge has used `share` of the room it had at the start, counted against
// its limit of now.
bool used(const MemoryGauge& start, const MemoryGauge& now, double share) {
    if (now.limit < 0 || start.used < 0 || now.used < 0)
        return false;
    const double room = static_cast<double>(now.limit - start.used);
    return static_cast<double>(now.used - start.used) >= share * room;
}

constexpr auto kLookEvery = std::chrono::milliseconds(20);
constexpr std::size_t kThreadStack = 256 * 1024;

}  // namespace

long long machineFloor(const MachineMemory& atStart) {
    if (atStart.total <= 0 || atStart.available < 0)
        return -1;
    return std::min(atStart.total / 32, atStart.available / 4);
}

bool belowMachineFloor(long long availableNow, long long floor) {
    return floor >= 0 && availableNow >= 0 && availableNow < floor;
}

MemoryWatch::MemoryWatch(double share) : share_(share) {
    start_ = readMemoryGauges();
    residentAtStart_ = residentMemory();
    const MachineMemory machine = machineMemory();
    residentRoom_ = residentAtStart_ >= 0 ? machine.available : -1;
    machineFloor_ = machineFloor(machine);
    auto least = [this](long long room) {
        if (room >= 0 && (roomAtStart_ < 0 || room < roomAtStart_))
            roomAtStart_ = room;
    };
    for (const MemoryGauge* gauge : {&start_.addressSpace, &start_.data, &start_.group}) {
        if (gauge->limit >= 0 && gauge->used >= 0)
            least(std::max(0LL, gauge->limit - gauge->used));
    }
    least(residentRoom_);

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, kThreadStack);
    running_ = pthread_create(&thread_, &attributes, &MemoryWatch::loop, this) == 0;
    pthread_attr_destroy(&attributes);
}

MemoryWatch::~MemoryWatch() {
    if (!running_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    pthread_join(thread_, nullptr);
}

bool MemoryWatch::exhausted() const {
    const MemoryGauges now = readMemoryGauges();
    if (used(start_.addressSpace, now.addressSpace, share_) ||
        used(start_.data, now.data, share_) || used(start_.group, now.group, share_)) {
        return true;
    }
    if (machineFloor_ >= 0 && belowMachineFloor(machineMemory().available, machineFloor_))
        return true;
    const long long resident = residentRoom_ >= 0 ? residentMemory() : -1;
    return resident >= 0 && static_cast<double>(resident - residentAtStart_) >=
                                share_ * static_cast<double>(residentRoom_);
}

void* MemoryWatch::loop(void* self) {
    auto* watch = static_cast<MemoryWatch*>(self);
    std::unique_lock<std::mutex> lock(watch->mutex_);
    while (!watch->wake_.wait_for(lock, kLookEvery, [watch] { return watch->ending_; })) {
        if (!watch->tripped_.load() && watch->exhausted()) {
            watch->tripped_.store(true);
            requestStop();
        }
    }
    return nullptr;
}

}  // namespace fleet
