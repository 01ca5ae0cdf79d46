#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace fleet {
namespace {

using testing::ProgramRun;
using testing::readFile;
using testing::runProgram;
using testing::splitLines;
using testing::splitTabs;
using testing::TempDir;

const std::string kBenchRun = FLEET_SOURCE_DIR "/bench/run";
const std::string kBenchSlurm = FLEET_SOURCE_DIR "/bench/slurm";
const std::string kBenchCompare = FLEET_SOURCE_DIR "/bench/compare";
const std::string kCheckedOptima = FLEET_SOURCE_DIR "/bench/checked-optima";
const std::string kHeader =
    "instance\tprogram\tcustomers\tvehicles\tlimit_s\telapsed_ms\tobjective\tgap_pct\tstatus\t"
    "nodes\tpriced_columns\tpricing_s\tfleets_tried\tknown_optimum";
const std::string kOptimaHeader = "instance\tcustomers\tvehicles\tobjective\n";

// Columns that depend on the machine's load: elapsed_ms and pricing_s.
std::vector<std::string> withoutTimes(const std::string& row) {
    std::vector<std::string> fields = splitTabs(row);
    if (fields.size() == 14) {
        fields[5] = "";
        fields[11] = "";
    }
    return fields;
}

// The benchmark scripts on the build's programs (published as in bin/), with
// two instances of the same file name from different folders, so that their
// runs would share folders if the names were not told apart.
class BenchScripts : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::string program : {FLEET_ROADFLEET, FLEET_SEAFLEET, FLEET_CHECK}) {
            const ProgramRun run = runProgram(FLEET_SOURCE_DIR "/tools/publish-program",
                                              {program, "programs"}, dir.path());
            ASSERT_EQ(run.exitStatus, 0) << run.err;
        }
        const std::string road = readFile(FLEET_SOURCE_DIR "/examples/road-8.txt");
        std::filesystem::create_directories(dir.file("a"));
        std::filesystem::create_directories(dir.file("b"));
        dir.write("a/road-8.txt", road);
        dir.write("sea-6.txt", readFile(FLEET_SOURCE_DIR "/examples/sea-6.txt"));
        dir.write("b/road-8.txt", road);
    }

    // With the table of known optima `optima` (a file in the folder), or the
    // project's when it is empty.
    ProgramRun bench(const std::string& jobs, const std::string& out,
                     const std::string& optima = "") {
        std::vector<std::string> args = {"-j", jobs, "-t", "20", "-b", "programs", "-o", out};
        if (!optima.empty())
            args.insert(args.end(), {"-k", optima});
        args.insert(args.end(), {"a/road-8.txt", "sea-6.txt", "b/road-8.txt"});
        return runProgram(kBenchRun, args, dir.path());
    }

    std::vector<std::string> table(const std::string& out) {
        return splitLines(readFile(dir.file(out) / "bench.tsv"));
    }

    TempDir dir;
};

TEST_F(BenchScripts, ParallelRunsGiveTheSequentialTableInTheInputOrder) {
    const ProgramRun one = bench("1", "one");
    ASSERT_EQ(one.exitStatus, 0) << one.err;
    const ProgramRun three = bench("3", "three");
    ASSERT_EQ(three.exitStatus, 0) << three.err;

    const auto sequential = table("one");
    const auto parallel = table("three");
    ASSERT_EQ(parallel.size(), 4u) << three.out;
    EXPECT_EQ(parallel[0], kHeader);
    const std::vector<std::string> names = {"road-8.txt", "sea-6.txt", "road-8.txt"};
    const std::vector<std::string> programs = {"roadfleet", "seafleet", "roadfleet"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto fields = splitTabs(parallel[i + 1]);
        ASSERT_EQ(fields.size(), 14u) << parallel[i + 1];
        EXPECT_EQ(fields[0], names[i]);
        EXPECT_EQ(fields[1], programs[i]);
        EXPECT_EQ(fields[8], "optimal") << parallel[i + 1];
        EXPECT_EQ(withoutTimes(parallel[i + 1]), withoutTimes(sequential[i + 1]));
    }
    // The markdown table has the same rows (header, rule, three instances).
    EXPECT_EQ(splitLines(readFile(dir.file("three") / "bench.md")).size(), 5u);

    // Every run has its own folder, the two road-8.txt told apart by position.
    for (const std::string run : {"road-8.1-n8-v2", "sea-6-n6-v2", "road-8.3-n8-v2"})
        EXPECT_TRUE(std::filesystem::exists(dir.file("three") / "runs" / run / "output.txt"))
            << run;
    // The runs used copies of the programs of -b.
    EXPECT_EQ(readFile(dir.file("three") / "bin" / ".roadfleet"),
              readFile(dir.file("programs") / ".roadfleet"));
}

// Each run searches on one thread whatever -j, or on as many as -T says; -T
// must be a whole number from 1.
TEST_F(BenchScripts, RunsGetOneThreadUnlessToldOtherwise) {
    const auto threadsOfRun = [this](const std::string& out, const std::string& run) {
        for (const auto& entry :
             std::filesystem::directory_iterator(dir.file(out) / "runs" / run)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("scip_details_", 0) != 0)
                continue;
            const std::string log = readFile(entry.path());
            const std::size_t at = log.find("# labelling threads: ");
            return at == std::string::npos ? std::string("none")
                                           : log.substr(at + 21, log.find('\n', at) - at - 21);
        }
        return std::string("no log");
    };
    const struct {
        std::vector<std::string> options;
        const char* threads;
    } cases[] = {{{"-j", "2"}, "1"}, {{"-T", "2"}, "2"}};
    int k = 0;
    for (const auto& c : cases) {
        const std::string out = "t" + std::to_string(k++);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-t", "20", "-b", "programs", "-o", out, "sea-6.txt"});
        const ProgramRun run = runProgram(kBenchRun, args, dir.path());
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(threadsOfRun(out, "sea-6-n6-v2"), c.threads) << c.options[0];
    }
    const ProgramRun refused =
        runProgram(kBenchRun, {"-T", "0", "-b", "programs", "sea-6.txt"}, dir.path());
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.err.find("-T needs a positive whole number"), std::string::npos)
        << refused.err;
}

TEST_F(BenchScripts, AFolderWithoutTheNeededProgramStopsBeforeAnyRun) {
    std::filesystem::create_directories(dir.file("sea-only"));
    std::filesystem::copy(dir.file("programs") / "seafleet", dir.file("sea-only") / "seafleet");
    std::filesystem::copy(dir.file("programs") / ".seafleet", dir.file("sea-only") / ".seafleet");
    const ProgramRun run = runProgram(
        kBenchRun, {"-t", "20", "-b", "sea-only", "-o", "out", "sea-6.txt", "a/road-8.txt"},
        dir.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("no roadfleet in sea-only"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out") / "runs" / "sea-6-n6-v2"));
}

// The steps that Slurm runs for bench/slurm need no Slurm themselves: a lost
// row keeps its place in the tables, and the array task of that instance
// brings it back.
TEST_F(BenchScripts, SlurmTaskAndGatherStepsRebuildALostRow) {
    ASSERT_EQ(bench("2", "out").exitStatus, 0);
    const auto complete = table("out");
    ASSERT_EQ(complete.size(), 4u);

    std::filesystem::remove(dir.file("out") / "rows" / "2.tsv");
    ProgramRun gather = runProgram(kBenchSlurm, {"--gather", "out"}, dir.path());
    ASSERT_EQ(gather.exitStatus, 0) << gather.err;
    auto lost = table("out");
    ASSERT_EQ(lost.size(), 4u);
    EXPECT_EQ(lost[1], complete[1]);
    EXPECT_EQ(lost[2], "sea-6.txt\tseafleet\t-\t-\t20\t-\t-\t-\tno row\t-\t-\t-\t-\t-");
    EXPECT_EQ(lost[3], complete[3]);

    const ProgramRun task =
        runProgram("env", {"SLURM_ARRAY_TASK_ID=2", kBenchSlurm, "--task", "out"}, dir.path());
    ASSERT_EQ(task.exitStatus, 0) << task.err;
    gather = runProgram(kBenchSlurm, {"--gather", "out"}, dir.path());
    ASSERT_EQ(gather.exitStatus, 0) << gather.err;
    const auto rebuilt = table("out");
    ASSERT_EQ(rebuilt.size(), 4u);
    EXPECT_EQ(withoutTimes(rebuilt[2]), withoutTimes(complete[2]));
}

// `objective` (as the results line prints it, 6 significant digits) moved by
// `units` of its sixth significant digit.
std::string movedObjective(const std::string& objective, double units) {
    const double value = std::stod(objective);
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 5);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value + units * unit);
    return text;
}

// Every optimal row meets the table of known optima by instance file name,
// customers and vehicles: equal to 6 significant digits is "same", no line is
// "new", and a differing objective is named loudly, in the tables and in the
// exit status of bench/run and of the gather step of bench/slurm.
TEST_F(BenchScripts, OptimalRowsAreComparedWithTheKnownOptima) {
    dir.write("none.tsv", kOptimaHeader);
    const ProgramRun first = bench("3", "first", "none.tsv");
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    const auto rows = table("first");
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(splitTabs(rows[i]).at(13), "new") << rows[i];
    EXPECT_EQ(first.err.find("OPTIMUM CHANGED"), std::string::npos) << first.err;
    const std::string road = splitTabs(rows[1]).at(6);
    const std::string sea = splitTabs(rows[2]).at(6);

    struct Case {
        std::string optima;              // table lines after the header
        std::vector<std::string> marks;  // known_optimum of the three rows
        int exitStatus;
    };
    const std::string wrongSea = movedObjective(sea, 1);
    const std::vector<Case> cases = {
        {"road-8.txt\t8\t2\t" + movedObjective(road, 0.4) + "\nsea-6.txt\t6\t2\t" + sea + "\n",
         {"same", "same", "same"},
         0},
        {"road-8.txt\t8\t3\t" + road + "\nsea-6.txt\t7\t2\t" + sea + "\n",
         {"new", "new", "new"},
         0},
        {"road-8.txt\t8\t2\t" + road + "\nsea-6.txt\t6\t2\t" + wrongSea + "\n",
         {"same", "CHANGED: " + wrongSea, "same"},
         1},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::string name = "case" + std::to_string(c);
        dir.write(name + ".tsv", kOptimaHeader + cases[c].optima);
        const ProgramRun run = bench("3", name, name + ".tsv");
        EXPECT_EQ(run.exitStatus, cases[c].exitStatus) << name << run.err;
        const auto now = table(name);
        ASSERT_EQ(now.size(), 4u) << name;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(splitTabs(now[i + 1]).at(13), cases[c].marks[i]) << name << now[i + 1];
        const std::string loud =
            "bench: OPTIMUM CHANGED: sea-6.txt 6 2: " + wrongSea + " in the table, " + sea + " now";
        EXPECT_EQ(run.err.find(loud) != std::string::npos, cases[c].exitStatus == 1)
            << name << run.err;
    }
    EXPECT_NE(readFile(dir.file("case2") / "bench.md").find("| CHANGED: " + wrongSea + " |"),
              std::string::npos);

    // The gather step compares with the table the folder was prepared with.
    const ProgramRun gather = runProgram(kBenchSlurm, {"--gather", "case2"}, dir.path());
    EXPECT_EQ(gather.exitStatus, 1) << gather.err;
    EXPECT_NE(gather.err.find("OPTIMUM CHANGED: sea-6.txt 6 2"), std::string::npos) << gather.err;
}

// The lines to add to the table of known optima are the optimal rows that are
// not in it yet and whose solution the checker passes, one per run; a row
// whose solution fails is named instead, and so is a changed optimum.
TEST_F(BenchScripts, CheckedOptimaAreTheNewOptimaTheCheckerPasses) {
    dir.write("none.tsv", kOptimaHeader);
    ASSERT_EQ(bench("3", "out", "none.tsv").exitStatus, 0);
    const auto rows = table("out");
    ASSERT_EQ(rows.size(), 4u);
    const std::string road = splitTabs(rows[1]).at(6);
    const std::string sea = splitTabs(rows[2]).at(6);
    const std::string roadLine = "road-8.txt\t8\t2\t" + road;
    const std::string seaLine = "sea-6.txt\t6\t2\t" + sea;
    const std::vector<std::string> checked = {"-c", "programs/fleet-check", "out"};

    ProgramRun run = runProgram(kCheckedOptima, checked, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, roadLine + "\n" + seaLine + "\n");

    // In the table: nothing to add. Changed: named, not added.
    dir.write("known.tsv", kOptimaHeader + roadLine + "\n" + seaLine + "\n");
    dir.write("wrong.tsv", kOptimaHeader + "sea-6.txt\t6\t2\t" + movedObjective(sea, 1) + "\n");
    ASSERT_EQ(bench("3", "known", "known.tsv").exitStatus, 0);
    ASSERT_EQ(bench("3", "wrong", "wrong.tsv").exitStatus, 1);
    run = runProgram(kCheckedOptima, {"-c", "programs/fleet-check", "known"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    run = runProgram(kCheckedOptima, {"-c", "programs/fleet-check", "wrong"}, dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, roadLine + "\n");
    EXPECT_NE(run.err.find("sea-6.txt 6 2: CHANGED: " + movedObjective(sea, 1)), std::string::npos)
        << run.err;

    // A solution the checker refuses: the sea run's file holds the road run's.
    std::filesystem::copy_file(dir.file("out") / "runs" / "road-8.1-n8-v2" / "solution.json",
                               dir.file("out") / "runs" / "sea-6-n6-v2" / "solution.json",
                               std::filesystem::copy_options::overwrite_existing);
    run = runProgram(kCheckedOptima, checked, dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, roadLine + "\n");
    EXPECT_NE(run.err.find("sea-6.txt 6 2: the checker refuses"), std::string::npos) << run.err;
}

// A table of known optima that could match a row twice, or is no such table,
// stops the benchmark before any run.
TEST_F(BenchScripts, AFaultyTableOfOptimaStopsBeforeAnyRun) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"instance\tvehicles\tobjective\n", "line 1 is not the header"},
        {kOptimaHeader + "sea-6.txt\t6\t2\n", "line 2 is not"},
        {kOptimaHeader + "sea-6.txt\t6\ttwo\t662\n", "line 2 is not"},
        {kOptimaHeader + "sea-6.txt\t6\t2\t662\nroad-8.txt\t8\t2\t130\nsea-6.txt\t6\t2\t663\n",
         "line 4 repeats sea-6.txt 6 2"},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::string name = "optima" + std::to_string(c) + ".tsv";
        dir.write(name, cases[c].first);
        const ProgramRun run = bench("1", "out" + std::to_string(c), name);
        EXPECT_EQ(run.exitStatus, 2) << name;
        EXPECT_NE(run.err.find(name + ": " + cases[c].second), std::string::npos) << run.err;
        EXPECT_FALSE(
            std::filesystem::exists(dir.file("out" + std::to_string(c)) / "runs" / "sea-6-n6-v2"))
            << name;
    }
}

// A table of rows that differ in instance and in elapsed_ms, objective, gap,
// status and nodes, as "name ms objective gap status nodes" with tabs.
std::string benchTable(const std::vector<std::string>& rows) {
    std::string table = kHeader + "\n";
    for (const std::string& row : rows) {
        const std::vector<std::string> f = splitTabs(row);
        table += f[0] + "\troadfleet\t8\t2\t20\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4] +
                 "\t" + f[5] + "\t30\t0.1\t2\n";
    }
    return table;
}

// Rows meet by instance name and program, the second of a name with the
// second; a changed status or optimum is named, a row of one side alone keeps
// its place, and the mean ratio counts only rows of the same status.
TEST(BenchCompare, MatchesRowsByInstanceAndNamesWhatDiffers) {
    TempDir dir;
    dir.write("before.tsv",
              benchTable({"a.txt\t100\t130.5\t0.0\toptimal\t1", "a.txt\t200\t140\t0.0\toptimal\t3",
                          "b.txt\t400\t150\t0.0\toptimal\t5", "c.txt\t50\t90\t0.0\toptimal\t1"}));
    std::filesystem::create_directories(dir.file("after"));
    dir.write(
        "after/bench.tsv",
        benchTable({"a.txt\t50\t130.5\t0.0\toptimal\t1", "a.txt\t800\t141\t0.0\toptimal\t3",
                    "b.txt\t20000\t160\t6.25\ttime out\t9", "d.txt\t10\t70\t0.0\toptimal\t1"}));
    const ProgramRun run = runProgram(kBenchCompare, {"before.tsv", "after"}, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 9u) << run.out;
    EXPECT_EQ(lines[2],
              "| a.txt | roadfleet | 2 / 2 | optimal / optimal | 130.5 / 130.5 | "
              "100 / 50 | 0.50 | 1 / 1 |  |");
    EXPECT_EQ(lines[3],
              "| a.txt | roadfleet | 2 / 2 | optimal / optimal | 140 / 141 | "
              "200 / 800 | 4.00 | 3 / 3 | objective differs |");
    EXPECT_EQ(lines[4],
              "| b.txt | roadfleet | 2 / 2 | optimal / time out | 150 / 160 | "
              "400 / 20000 | 50.00 | 5 / 9 | status differs |");
    EXPECT_EQ(lines[5],
              "| c.txt | roadfleet | 2 / - | optimal / - | 90 / - | 50 / - | - | "
              "1 / - |  |");
    EXPECT_EQ(lines[6],
              "| d.txt | roadfleet | - / 2 | - / optimal | - / 70 | - / 10 | - | "
              "- / 1 |  |");
    EXPECT_EQ(lines[8],
              "geometric mean of after/before elapsed_ms over 2 rows of the same status: 1.41");
}

TEST(BenchCompare, RefusesAFileThatIsNoBenchmarkTable) {
    TempDir dir;
    dir.write("before.tsv", kHeader + "\n");
    dir.write("notes.txt", "instance, program\n");
    const ProgramRun run = runProgram(kBenchCompare, {"before.tsv", "notes.txt"}, dir.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("notes.txt: not a benchmark table"), std::string::npos) << run.err;
}

// The table's priced_columns and the solution file's count the same columns,
// the ones the pricer made; the file's columns also hold the starting routes.
TEST_F(BenchScripts, PricedColumnsAreTheSolutionFilesPricedColumns) {
    ASSERT_EQ(bench("1", "out").exitStatus, 0);
    const auto rows = table("out");
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        const char* program;
        const char* instance;
        std::size_t row;
    } runs[] = {{FLEET_ROADFLEET, "a/road-8.txt", 1}, {FLEET_SEAFLEET, "sea-6.txt", 2}};
    for (const auto& r : runs) {
        const auto fields = splitTabs(rows[r.row]);
        ASSERT_EQ(fields.size(), 14u) << rows[r.row];
        const ProgramRun run = runProgram(
            r.program,
            {"--solution", "run.json", "--progress", "0", r.instance, fields[2], "2", "20"},
            dir.path());
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const nlohmann::json solution = nlohmann::json::parse(readFile(dir.file("run.json")));
        EXPECT_EQ(solution["priced_columns"].get<int64_t>(), std::stoll(fields[10])) << r.instance;
        // Both vehicles' starting routes.
        EXPECT_EQ(solution["columns"].get<int64_t>() - solution["priced_columns"].get<int64_t>(), 2)
            << r.instance;
    }
}

}  // namespace
}  // namespace fleet
