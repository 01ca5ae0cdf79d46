#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/SmallInstances.h"
#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using testing::ProgramRun;
using testing::readFile;
using testing::runProgram;
using testing::splitLines;
using testing::splitTabs;
using testing::TempDir;

struct Program {
    const char* path;
    const char* resultsPrefix;
    bool road;
};

const Program kRoad{FLEET_ROADFLEET, "Branch-and-Price-PRP-results-date-", true};
const Program kSea{FLEET_SEAFLEET, "Branch-and-Price-Maritime-Transportation-results-date-", false};

// Customers of the instances below: enough that a run takes far longer than
// the limits and signals of these tests (the capacity cuts settle 40 ports
// within two seconds).
const char* customersOf(const Program& program) { return program.road ? "60" : "80"; }

// A generated instance, written for the program, and the smallest fleet its
// capacity allows.
int writeInstance(const Program& program, const TempDir& dir, uint32_t seed) {
    const int customers = std::stoi(customersOf(program));
    GeneratorOptions options = program.road ? GeneratorOptions{} : maritimeOptions(seed, customers);
    options.seed = seed;
    options.customers = customers;
    const GeneratedInstance g = generateInstance(options);
    dir.write("instance.txt", program.road ? roadFormat(g) : maritimeFormat(g));
    int demand = 0;
    for (int d : g.demand)
        demand += d;
    return (demand + g.capacity - 1) / g.capacity;
}

std::vector<std::string> resultsLine(const Program& program, const TempDir& dir) {
    const auto files = dir.filesStartingWith(program.resultsPrefix);
    if (files.size() != 1)
        return {};
    const auto lines = splitLines(readFile(dir.file(files[0])));
    return lines.size() == 2 ? splitTabs(lines[1]) : std::vector<std::string>{};
}

void PrintTo(const Program& program, std::ostream* os) {
    *os << (program.road ? "roadfleet" : "seafleet");
}

// An objective below SCIP's infinity: a solution was found. The gap is SCIP's,
// which stays infinite while the root has no bound yet.
void expectFiniteObjective(const std::vector<std::string>& fields, const std::string& out) {
    ASSERT_EQ(fields.size(), 7u) << out;
    const double objective = std::strtod(fields[4].c_str(), nullptr);
    EXPECT_GT(objective, 0.0) << fields[4];
    EXPECT_LT(objective, 1e19) << fields[4];
    char* end = nullptr;
    std::strtod(fields[5].c_str(), &end);
    EXPECT_TRUE(end != fields[5].c_str() && *end == '\0') << "gap " << fields[5];
}

class ShortLimit : public ::testing::TestWithParam<Program> {};

// Two seconds end the root's column generation long before it is done; the
// first solution comes from the construction and the restricted master.
TEST_P(ShortLimit, TimeOutLineCarriesASolution) {
    const Program& program = GetParam();
    TempDir dir;
    const int vehicles = writeInstance(program, dir, 21);
    const ProgramRun run = runProgram(
        program.path, {"instance.txt", customersOf(program), std::to_string(vehicles), "2"},
        dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto fields = resultsLine(program, dir);
    expectFiniteObjective(fields, run.out);
    EXPECT_EQ(fields[6], "time out");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ShortLimit, ::testing::Values(kRoad, kSea),
                         [](const auto& info) {
                             return std::string(info.param.road ? "Road" : "Sea");
                         });

// Starts the program in `dir` with its output in files there.
pid_t start(const Program& program, const TempDir& dir, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(127);
        const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        dup2(in, STDIN_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.path));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.path, argv.data());
        _exit(127);
    }
    return pid;
}

// Waits until SCIP has started solving (its log shows the first node), then
// `extra` more.
bool waitForSolve(const TempDir& dir, std::chrono::milliseconds extra) {
    using namespace std::chrono;
    const auto until = steady_clock::now() + seconds(30);
    while (steady_clock::now() < until) {
        if (readFile(dir.file("output.txt")).find("feasible solution given by") !=
            std::string::npos) {
            std::this_thread::sleep_for(extra);
            return true;
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
}

class Terminate : public ::testing::TestWithParam<Program> {};

// SIGTERM in the middle of the root's labelling search, with a limit far
// away: the run stops within seconds, writes its best solution with SCIP's
// gap and "interrupted", and ends with status 0.
TEST_P(Terminate, SigtermWritesTheBestSolutionAndInterrupted) {
    const Program& program = GetParam();
    TempDir dir;
    const int vehicles = writeInstance(program, dir, 23);
    const pid_t pid = start(
        program, dir, {"instance.txt", customersOf(program), std::to_string(vehicles), "600"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForSolve(dir, std::chrono::milliseconds(1500)));
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const auto stopped = std::chrono::steady_clock::now() - signalled;
    const std::string out = readFile(dir.file("output.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Far from the limit: the stop was seen, not waited out.
    EXPECT_LT(stopped, std::chrono::seconds(60));
    const auto fields = resultsLine(program, dir);
    expectFiniteObjective(fields, out);
    EXPECT_EQ(fields[6], "interrupted");
    EXPECT_NE(out.find("solving was interrupted [user interrupt]"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Terminate, ::testing::Values(kRoad, kSea),
                         [](const auto& info) {
                             return std::string(info.param.road ? "Road" : "Sea");
                         });

// A stop asked for by signal at any moment ends the run as an interruption:
// results line, status 0, no trace of the libraries on standard output. The
// handlers are in place before the libraries' constructors start the MPI
// runtime, and SIGHUP (a closed terminal) stops the run as SIGTERM does.
TEST_P(Terminate, EveryStopSignalAtAnyMomentEndsTheRunWithItsLine) {
    const Program& program = GetParam();
    const struct {
        const char* name;
        int signal;
        bool duringTheSolve;  // else as soon as the handler is there
    } cases[] = {
        {"SIGHUP during the solve", SIGHUP, true},
        {"SIGTERM during start-up", SIGTERM, false},
        {"SIGHUP during start-up", SIGHUP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const int vehicles = writeInstance(program, dir, 23);
        testing::StartedProgram run(program.path,
                                    {"--progress", "0", "instance.txt", customersOf(program),
                                     std::to_string(vehicles), "600"},
                                    dir.path());
        if (c.duringTheSolve) {
            ASSERT_TRUE(run.waitForOutput("feasible solution given by", std::chrono::seconds(30)));
        } else {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!run.catches(c.signal) && run.running() &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // Still in the libraries' start-up: the MPI runtime, which sets
            // handlers for SIGABRT, SIGSEGV and the like, has not started yet
            // (the address sanitizer takes SIGSEGV itself, but not SIGABRT).
            EXPECT_FALSE(run.catches(SIGABRT));
        }
        run.sendSignal(c.signal);
        const ProgramRun done = run.finish(std::chrono::seconds(120));
        EXPECT_EQ(done.exitStatus, 0) << done.out << done.err;
        const auto fields = resultsLine(program, dir);
        ASSERT_EQ(fields.size(), 7u) << done.out << done.err;
        EXPECT_EQ(fields[6], "interrupted");
        if (c.duringTheSolve)
            expectFiniteObjective(fields, done.out);
        EXPECT_EQ(done.out.find("UCX"), std::string::npos) << done.out;
    }
}

// The fields of the row of SCIP's statistics that starts with `name`.
std::vector<std::string> statisticsRow(const std::string& out, const std::string& name) {
    for (const std::string& line : splitLines(out)) {
        const auto at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, name.size(), name) != 0)
            continue;
        std::vector<std::string> fields;
        std::string word;
        for (char c : line.substr(line.find(':') + 1)) {
            if (c == ' ') {
                if (!word.empty())
                    fields.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            fields.push_back(word);
        return fields;
    }
    return {};
}

// Without cuts this instance's root is fractional and its columns hold no
// optimal solution: the dive prices the routes that complete one, and the run
// still proves it optimal. The long limit gives the dive a minute, far more
// than it needs even under the sanitizers on a busy machine.
// A process that may not grow much more (its address space limited, here
// lowered while it runs, as an administrator's prlimit does) stops before it
// runs out, with the best solution it has and "memory limit", status 0: on
// one thread, where the watch sees the growth in time, and on six, where the
// split search's parts outgrow the room between two looks and an
// allocation fails first.
TEST(MemoryLimit, StopsTheRunWithItsBestSolution) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs an unlimited address space";
#endif
    const std::string instance = std::string(FLEET_SHARED_DATA) + "/prplib/UK100_01.txt";
    if (!std::filesystem::exists(instance))
        GTEST_SKIP() << "benchmark instance not found: " << instance;
    for (const char* threads : {"1", "6"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        TempDir dir;
        // The plain construction: its steps take seconds at 100 customers, more on a busy machine.
        dir.write("plain.set", "fleet/construction/refinements = 0\n");
        testing::StartedProgram run(FLEET_ROADFLEET,
                                    {"--progress", "0", "--threads", threads, "--set",
                                     dir.file("plain.set"), instance, "100", "13", "600"},
                                    dir.path());
        ASSERT_TRUE(run.waitForOutput("feasible solution given by", std::chrono::seconds(30)));
        // Its root search grows by far more than this within seconds.
        constexpr long long kRoom = 48LL << 20;
        const long long size = run.statusBytes("VmSize");
        ASSERT_GT(size, 0);
        const rlimit limit{static_cast<rlim_t>(size + kRoom), static_cast<rlim_t>(size + kRoom)};
        ASSERT_EQ(::prlimit(run.pid(), RLIMIT_AS, &limit, nullptr), 0) << std::strerror(errno);
        const ProgramRun done = run.finish(std::chrono::seconds(300));
        EXPECT_EQ(done.exitStatus, 0) << done.out << done.err;
        EXPECT_EQ(done.err.find("Not enough memory"), std::string::npos) << done.err;
        const auto files = dir.filesStartingWith(kRoad.resultsPrefix);
        ASSERT_EQ(files.size(), 1u);
        const auto lines = splitLines(readFile(dir.file(files[0])));
        ASSERT_EQ(lines.size(), 2u);
        const auto fields = splitTabs(lines[1]);
        expectFiniteObjective(fields, done.out);
        EXPECT_EQ(fields[6], "memory limit");
    }
}

// Kramer's UK75_03-B at its demand bound: nine trucks for 32700 kg, 150 kg
// to spare in all, under windows of 2000 to 5000 s. Insertion alone leaves
// customers over from every seed, and the root's columns hold no solution for
// minutes; the construction's packing search finds one at once, and the
// checker takes it.
TEST(TightFleet, ShortRunReportsACheckedSolution) {
    const std::string instance =
        std::string(FLEET_SHARED_DATA) + "/prplib/kramer2015_setB/UK75_03-B.txt";
    if (!std::filesystem::exists(instance))
        GTEST_SKIP() << "benchmark instance not found: " << instance;
    TempDir dir;
    const ProgramRun run = runProgram(
        kRoad.path, {"--progress", "0", "--solution", "run.json", instance, "75", "9", "5"},
        dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto fields = resultsLine(kRoad, dir);
    expectFiniteObjective(fields, run.out);
    EXPECT_EQ(fields[6], "time out");
    const ProgramRun check = runProgram(FLEET_CHECK, {instance, "75", "run.json"}, dir.path());
    EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
}

TEST(RouteDive, FindsTheOptimumThatTheRunThenProves) {
    TempDir dir;
    testing::writeRoadInstance(dir, 3, 20);
    // The root's routes within the gap would make the tree's search a plain
    // integer program's, with nothing left for the dive to price; and the
    // construction's ruin and recreate starts this file at the optimum.
    dir.write("tree.set", "fleet/enumerate/on = 0\nfleet/construction/refinements = 0\n");
    testing::RunOptions setUp;
    setUp.setUp = [] {
        return setenv("FLEET_SCIP_STATISTICS", "1", 1) == 0 ? std::string() : "setenv";
    };
    const ProgramRun run = runProgram(kRoad.path,
                                      {"--cuts", "none", "--progress", "0", "--set", "tree.set",
                                       "instance.txt", "20", "3", "6000"},
                                      dir.path(), setUp);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto fields = resultsLine(kRoad, dir);
    ASSERT_EQ(fields.size(), 7u) << run.out;
    EXPECT_EQ(fields[6], "") << "solved to optimality";
    // ExecTime, SetupTime, Calls, Found, Best.
    const auto dive = statisticsRow(run.out, "routedive");
    ASSERT_EQ(dive.size(), 5u) << run.out;
    EXPECT_GE(std::stoi(dive[2]), 1);
    EXPECT_GE(std::stoi(dive[4]), 1) << "the dive found the best solution\n" << run.out;
}

}  // namespace
}  // namespace fleet
