#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/Results.h"
#include "e2e/SmallInstances.h"
#include "master/MasterProblem.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

using testing::ProgramRun;
using testing::RunOptions;
using testing::TempDir;

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return !out.fail();
}

// In the child only: the working directory becomes a small file system of its
// own, in a mount namespace of its own, holding `files` and then filled to the
// last block. Root may mount directly; anyone else through a user namespace.
std::function<std::string()> fullDisk(std::filesystem::path dir,
                                      std::vector<std::pair<std::string, std::string>> files) {
    return [dir, files]() -> std::string {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("no mount namespace: ") + std::strerror(errno);
            if (!writeText("/proc/self/setgroups", "deny") ||
                !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
                return "no user namespace mapping";
            }
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0 ||
            ::chdir(dir.c_str()) != 0) {
            return std::string("no tmpfs: ") + std::strerror(errno);
        }
        for (const auto& [name, text] : files) {
            if (!writeText(name, text))
                return "cannot write " + name;
        }
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
        return "";
    };
}

RunOptions onFullDisk(std::filesystem::path dir,
                      std::vector<std::pair<std::string, std::string>> files) {
    RunOptions options;
    options.setUp = fullDisk(std::move(dir), std::move(files));
    return options;
}

RunOptions withFileSizeLimit(long long bytes) {
    RunOptions options;
    options.fileSizeLimit = bytes;
    return options;
}

// What a user sees when the results file cannot take the run's line: exit
// status 1 and a message, never "completed". Where that is known at the start
// (the file cannot be opened, its header cannot be written, the disk is full)
// the run ends before the solve; otherwise the results line goes to standard
// error.
class ResultsFileFault : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::writeSmallInstances(dir);
        std::filesystem::create_directory(work());
    }
    std::filesystem::path work() const { return dir.file("work"); }
    static std::string todaysFile(const ProgramVariant& variant) {
        return resultsFileName(variant, localTimeStamp("%Y-%m-%d"));
    }

    TempDir dir;
};

TEST_F(ResultsFileFault, RunEndsWithStatusOneAndTheResultIsNeverLostSilently) {
    const std::string road = todaysFile(roadfleetVariant());
    const std::string sea = todaysFile(seafleetVariant());
    const std::string roadHeader = resultsHeaderLine({roadfleetVariant().resultsHeaderEntry});
    const std::string seaHeader = resultsHeaderLine({seafleetVariant().resultsHeaderEntry});
    const std::filesystem::path w = work();
    // A file that ends on a block boundary: its next line needs a block the full disk lacks.
    const std::string seaFullBlock =
        seaHeader +
        std::string(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) - seaHeader.size() - 1, 'x') +
        "\n";

    struct Case {
        const char* name;
        const char* program;
        std::string results;            // the day's file
        std::function<void()> prepare;  // in the test, before the run
        RunOptions options;             // in the child
        bool solves;                    // the fault shows only after the solve
        std::string out;                // expected in standard output
        std::string err;                // expected in standard error
        std::string contentAfter;       // the day's file afterwards ("-": none)
    } cases[] = {
        {"directory in the file's place", FLEET_ROADFLEET, road,
         [&] { std::filesystem::create_directory(w / road); }, RunOptions(), false,
         "Unable to open file", "Is a directory", "-"},
        {"new file on a full disk", FLEET_ROADFLEET, road, nullptr, onFullDisk(w, {}), false, "",
         "No space left on device", "-"},
        {"symbolic link to a missing file", FLEET_SEAFLEET, sea,
         [&] { std::filesystem::create_symlink("gone/results.txt", w / sea); }, RunOptions(), false,
         "Unable to open file", "a symbolic link to a missing file", "-"},
        {"existing file on a full disk", FLEET_SEAFLEET, sea, nullptr,
         onFullDisk(w, {{sea, seaFullBlock}}), false, "", "No space left on device", "-"},
        {"new file beyond the file size limit", FLEET_ROADFLEET, road, nullptr,
         withFileSizeLimit(0), false, "", "File too large", "-"},
        {"existing file at the file size limit", FLEET_ROADFLEET, road,
         [&] { std::ofstream(w / road, std::ios::binary) << roadHeader; },
         withFileSizeLimit(static_cast<long long>(roadHeader.size())), true, "",
         "File too large; the results line of this run:\n5\t2\t../road.txt\t", roadHeader},
        {"file that is /dev/full", FLEET_SEAFLEET, sea,
         [&] { std::filesystem::create_symlink("/dev/full", w / sea); }, RunOptions(), true, "",
         "No space left on device; the results line of this run:\n5\t2\t../sea.txt\t", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(w);
        std::filesystem::create_directory(w);
        if (c.prepare)
            c.prepare();
        const std::string instance =
            c.program == std::string(FLEET_ROADFLEET) ? "../road.txt" : "../sea.txt";
        const ProgramRun run =
            testing::runProgram(c.program, {instance, "5", "2", "20"}, w, c.options);
        if (!run.setUpFailure.empty()) {
            std::cout << "[ skipped  ] " << c.name << ": " << run.setUpFailure << "\n";
            continue;
        }
        EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("completed"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Start Branch-and-Price") != std::string::npos, c.solves) << run.out;
        if (!c.solves) {
            EXPECT_TRUE(TempDir::namesStartingWith(w, "scip_details_").empty());
        }
        // (The small file system of a full-disk case went with the child.)
        const std::filesystem::path file = w / c.results;
        if (c.contentAfter == "-") {
            EXPECT_TRUE(!std::filesystem::is_regular_file(file) ||
                        std::filesystem::is_symlink(file))
                << "left behind: " << testing::readFile(file);
        } else {
            EXPECT_EQ(testing::readFile(file), c.contentAfter);
        }
    }
}

// Runs that start together in one folder share the day's file: one header,
// every line whole.
TEST_F(ResultsFileFault, RunsStartedTogetherEachAppendOneWholeLine) {
    constexpr int kRuns = 16;
    const std::filesystem::path w = work();
    std::vector<std::unique_ptr<testing::StartedProgram>> runs;
    for (int r = 0; r < kRuns; ++r) {
        runs.push_back(std::make_unique<testing::StartedProgram>(
            FLEET_ROADFLEET, std::vector<std::string>{"../road.txt", "5", "2", "20"}, w));
    }
    for (auto& run : runs) {
        const ProgramRun done = run->finish();
        EXPECT_EQ(done.exitStatus, 0) << done.err;
    }
    const std::vector<std::string> lines =
        testing::splitLines(testing::readFile(w / todaysFile(roadfleetVariant())));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRuns + 1));
    EXPECT_EQ(lines[0] + "\n", resultsHeaderLine({roadfleetVariant().resultsHeaderEntry}));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = testing::splitTabs(lines[i]);
        ASSERT_EQ(fields.size(), 7u) << lines[i];
        EXPECT_EQ(fields[0], "5");
        EXPECT_EQ(fields[4], testing::splitTabs(lines[1])[4]);
    }
}

}  // namespace
}  // namespace fleet
