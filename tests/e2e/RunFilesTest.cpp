// What a run does with the files it is given and the ones it writes, when
// they collide, cannot be written, or are not what the run expects.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/Results.h"
#include "e2e/SmallInstances.h"
#include "master/MasterProblem.h"
#include "support/RunProgram.h"
#include "support/Svg.h"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::readFile;
using testing::RunOptions;
using testing::splitLines;
using testing::splitTabs;
using testing::TempDir;

// The date is read at the moment of the call, so the name matches the file a run writes only while
// test and run fall on the same local day.
std::string todaysFile(const ProgramVariant& variant) {
    return resultsFileName(variant, localTimeStamp("%Y-%m-%d"));
}

// In the child: a file size limit, and SIGXFSZ left as the caller has it (the
// default ends the process).
RunOptions withFileSizeLimitOnly(rlim_t bytes) {
    RunOptions options;
    // The number is captured by value because the function runs later, in the child, when this
    // frame is gone. An empty string reports success; other text reaches the test as setUpFailure.
    options.setUp = [bytes]() -> std::string {
        // Soft and hard limit are both set, so an unprivileged child cannot raise the limit again.
        // It holds for each file separately, not for the sum of what the run writes.
        const rlimit limit{bytes, bytes};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "setrlimit failed";
    };
    return options;
}

// In the child: standard output a pipe whose reader has gone, as after `| head -1`.
RunOptions withClosedStandardOutput() {
    RunOptions options;
    options.setUp = []() -> std::string {
        // The write end is copied onto descriptor 1 first, then both original descriptors are
        // closed. The read end has to go as well: while one is open, writes would just fill the
        // pipe's buffer instead of failing.
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], 1) < 0)
            return "no pipe";
        ::close(ends[0]);
        ::close(ends[1]);
        return "";
    };
    return options;
}

// One table drives the cases, each a command line with the state before and after the run. Status
// 2 means the arguments were refused before the solve, 1 that an output could not be written in
// full although the run was recorded, and 0 that the oddity did no harm.
TEST(RunFiles, EachFaultIsNamedAndDestroysNothing) {
    const std::string road = todaysFile(roadfleetVariant());
    const std::string sea = todaysFile(seafleetVariant());
    const std::string header = resultsHeaderLine({roadfleetVariant().resultsHeaderEntry});
    // A complete earlier record: six tabs give seven fields, the last one (info) empty. Comparing
    // the whole file with this text later shows that not a byte changed.
    const std::string earlier = header + "5\t2\tearlier.txt\t10\t123.4\t0.0\t\n";
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so exactly two bytes need replacing. The
    // full stop is no hexadecimal digit and therefore ends the second escape.
    const std::string notUtf8 = "\xff\xfe.txt";

    // Both prepare and leftOnDisk may be null, and the loop then skips them. The lambdas that
    // capture by reference use the strings above, which outlive the table.
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> args;
        std::function<void(const TempDir&)> prepare;
        RunOptions options;
        int exitStatus;
        std::string err;  // expected in standard error
        bool newLine;     // the run has added its line to the day's file
        std::function<void(const TempDir&)> leftOnDisk;
    } cases[] = {
        {"--solution onto the day's results file",
         FLEET_ROADFLEET,
         {"--solution", road, "road.txt", "5", "2", "20"},
         [&](const TempDir& w) { w.write(road, earlier); },
         RunOptions(),
         2,
         "the results file and --solution name the same file (" + road + ")",
         false,
         [&](const TempDir& w) { EXPECT_EQ(readFile(w.file(road)), earlier); }},
        {"--sol onto the instance",
         FLEET_SEAFLEET,
         {"--sol", "sea.txt", "sea.txt", "5", "2", "20"},
         nullptr,
         RunOptions(),
         2,
         "the instance and --sol name the same file (sea.txt)",
         false,
         [](const TempDir& w) {
             // The expected text is generated afresh rather than saved beforehand, which relies on
             // the generator giving the same instance for the same seed.
             EXPECT_EQ(readFile(w.file("sea.txt")), maritimeFormat(testing::smallInstance(false)));
         }},
        {"--timeline onto the instance by another path",
         FLEET_ROADFLEET,
         {"--timeline", "sub/../road.txt", "road.txt", "5", "2", "20"},
         [](const TempDir& w) { fs::create_directory(w.file("sub")); },
         RunOptions(),
         2,
         "the instance and --timeline name the same file (sub/../road.txt)",
         false,
         [](const TempDir& w) {
             EXPECT_EQ(readFile(w.file("road.txt")), roadFormat(testing::smallInstance(true)));
         }},
        {"--timeline onto the settings file",
         FLEET_ROADFLEET,
         {"--set", "run.set", "--timeline", "run.set", "road.txt", "5", "2", "20"},
         [](const TempDir& w) { w.write("run.set", "display/verblevel = 4\n"); },
         RunOptions(),
         2,
         "--set and --timeline name the same file (run.set)",
         false,
         [](const TempDir& w) {
             EXPECT_EQ(readFile(w.file("run.set")), "display/verblevel = 4\n");
         }},
        {"--solution and --sol one new file",
         FLEET_ROADFLEET,
         {"--solution", "out.txt", "--sol", "./out.txt", "road.txt", "5", "2", "20"},
         nullptr,
         RunOptions(),
         2,
         "--solution and --sol name the same file (./out.txt)",
         false,
         [&](const TempDir& w) {
             // Neither spelling names an existing file yet, so the clash has to be found from the
             // paths alone. The run must not create the file, nor the day's results file, on the
             // way to refusing.
             EXPECT_FALSE(fs::exists(w.file("out.txt")));
             EXPECT_FALSE(fs::exists(w.file(road)));
         }},
        {"--sol through a link to the results file",
         FLEET_ROADFLEET,
         {"--sol", "link.txt", "road.txt", "5", "2", "20"},
         [&](const TempDir& w) {
             w.write(road, earlier);
             // The link's target is relative and so is looked up in the link's own folder, where
             // the results file was just written.
             fs::create_symlink(road, w.file("link.txt"));
         },
         RunOptions(),
         2,
         "the results file and --sol name the same file (link.txt)",
         false,
         [&](const TempDir& w) { EXPECT_EQ(readFile(w.file(road)), earlier); }},
        {"--solution on a full device",
         FLEET_ROADFLEET,
         {"--solution", "/dev/full", "--sol", "run.sol", "road.txt", "5", "2", "20"},
         nullptr,
         RunOptions(),
         1,
         "Cannot write /dev/full: No space left on device",
         true,
         [](const TempDir& w) {
             // The solution output fails, yet the other requested output must still be written:
             // one bad file does not cost the user the rest.
             EXPECT_NE(readFile(w.file("run.sol")).find("Cost "), std::string::npos);
         }},
        {"--sol on a full device",
         FLEET_SEAFLEET,
         {"--sol", "/dev/full", "--solution", "run.json", "sea.txt", "5", "2", "20"},
         nullptr,
         RunOptions(),
         1,
         "Cannot write /dev/full: No space left on device",
         true,
         [](const TempDir& w) {
             // The same fault with the roles swapped. Parsing the JSON also shows that the file
             // was not cut short.
             EXPECT_EQ(nlohmann::json::parse(readFile(w.file("run.json")))["program"], "seafleet");
         }},
        {"--timeline on a full device",
         FLEET_ROADFLEET,
         {"--timeline", "/dev/full", "road.txt", "5", "2", "20"},
         nullptr,
         RunOptions(),
         1,
         "Cannot write /dev/full: No space left on device",
         true,
         nullptr},
        {"an instance path that is not UTF-8",
         FLEET_ROADFLEET,
         {"--solution", "run.json", "--timeline", "run.svg", notUtf8, "5", "2", "20"},
         [&](const TempDir& w) { w.write(notUtf8, roadFormat(testing::smallInstance(true))); },
         RunOptions(),
         0,
         "",
         true,
         [&](const TempDir& w) {
             // Each byte that is not UTF-8 becomes U+FFFD; the results line keeps the bytes.
             const auto solution = nlohmann::json::parse(readFile(w.file("run.json")));
             EXPECT_EQ(solution["instance"], "\uFFFD\uFFFD.txt");
             EXPECT_EQ(testing::countInSvg(readFile(w.file("run.svg")), "/s:svg"), 1);
             // The last line is the one this run added, and its field 2 is the instance path.
             EXPECT_EQ(splitTabs(splitLines(readFile(w.file(road))).back())[2], notUtf8);
         }},
        {"a results file whose last line has no line end",
         FLEET_ROADFLEET,
         {"road.txt", "5", "2", "20"},
         [&](const TempDir& w) { w.write(road, header + "5\t2\tcut"); },
         RunOptions(),
         0,
         "",
         true,
         [&](const TempDir& w) {
             const auto lines = splitLines(readFile(w.file(road)));
             // Header, cut line and new line make three. Had the run appended directly, the text
             // would read "5\t2\tcut5\t2\t..." and only two lines would be found. A failed ASSERT
             // leaves just this lambda, before lines[1] and lines[2] are read.
             ASSERT_EQ(lines.size(), 3u);
             EXPECT_EQ(lines[1], "5\t2\tcut");
             EXPECT_EQ(splitTabs(lines[2]).size(), 7u) << lines[2];
         }},
        {"a file size limit that the SCIP log outgrows",
         FLEET_SEAFLEET,
         {"sea.txt", "5", "2", "20"},
         nullptr,
         withFileSizeLimitOnly(1024),
         1,
         "File too large; the log stops here, the run goes on",
         true,
         [](const TempDir& w) {
             const auto logs = w.filesStartingWith("scip_details_C_5_V_2_");
             ASSERT_EQ(logs.size(), 1u);
             // A write that crosses the limit is cut at it, so the log holds exactly 1024 bytes.
             // The results file stays below the limit and still takes its line.
             EXPECT_EQ(fs::file_size(w.file(logs[0])), 1024u);
         }},
        {"standard output a pipe nobody reads",
         FLEET_ROADFLEET,
         {"--solution", "run.json", "road.txt", "5", "2", "20"},
         nullptr,
         withClosedStandardOutput(),
         0,
         "",
         true,
         [](const TempDir& w) {
             EXPECT_EQ(nlohmann::json::parse(readFile(w.file("run.json")))["status"], "optimal");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps files of an earlier case out of the counts below.
        TempDir w;
        testing::writeSmallInstances(w);
        if (c.prepare)
            c.prepare(w);
        // One side is made a std::string so that the texts are compared and not the pointers.
        const std::string results = c.program == std::string(FLEET_ROADFLEET) ? road : sea;
        // Counted after prepare, so that lines planted by the case are not taken for the run's
        // own.
        const std::size_t linesBefore = splitLines(readFile(w.file(results))).size();
        const ProgramRun run = testing::runProgram(c.program, c.args, w.path(), c.options);
        ASSERT_EQ(run.setUpFailure, "");
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out << run.err;
        // An empty expected text is found at position 0, so such cases accept whatever standard
        // error holds.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        const auto lines = splitLines(readFile(w.file(results)));
        if (c.newLine) {
            // The growth is not fixed at one line: a new file gains a header too, whereas the file
            // with the cut line goes from 2 to 3. The ASSERT also makes sure that lines.back()
            // exists.
            ASSERT_GT(lines.size(), linesBefore) << run.out << run.err;
            EXPECT_EQ(splitTabs(lines.back()).size(), 7u) << lines.back();
        } else {
            EXPECT_EQ(lines.size(), linesBefore);
        }
        if (c.exitStatus == 2) {
            // Refused before anything was written.
            EXPECT_EQ(run.out.find("Start Branch-and-Price"), std::string::npos) << run.out;
            EXPECT_TRUE(w.filesStartingWith("scip_details_").empty());
        }
        if (c.leftOnDisk)
            c.leftOnDisk(w);
    }
}

}  // namespace
}  // namespace fleet
