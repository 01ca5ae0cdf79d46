// A planner's own data: JSON instances and vehicles given apart, through the
// programs, fleet-check and fleet-convert as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/MalformedJson.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

using nlohmann::json;
using testing::MalformedJson;
using testing::ProgramRun;
using testing::readFile;
using testing::resultsLine;
using testing::runProgram;
using testing::TempDir;

// Runs the solvers, the checker and the converter in temporary folders and judges each run by its
// exit status, its two output streams and the files it leaves. A typical test writes or converts
// an instance, solves it, takes the objective from the results line and hands the solution file to
// the checker with the same instance and customer count. Bare file names in the arguments mean
// files in the run's own folder, so a file must be written there before the run that names it.
// Refused input is recognised by the start of standard error and by what was not written.
const std::string kExamples = std::string(FLEET_SOURCE_DIR) + "/examples/";

// The objective in the results line of the last run in `dir`, when it is a proven optimum.
std::string objectiveOf(const TempDir& dir) {
    const auto line = resultsLine(dir);
    // Field 4 holds the objective and field 6 the status, which is empty for a proven optimum. A
    // status such as "infeasible", or a line without seven fields, gives the text "no optimum",
    // which is not a number: std::stod throws on it.
    return line.size() == 7 && line[6] == "" ? line[4] : "no optimum";
}

// Converts `instance` into `dir`/`name` with fleet-convert.
void convert(const TempDir& dir, const std::string& instance, const std::string& name) {
    const ProgramRun run = runProgram(FLEET_CONVERT, {instance}, dir.path());
    // ASSERT_EQ needs a function that returns void, so the converted text goes into a file instead
    // of being returned.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    dir.write(name, run.out);
}

class MalformedJsonFile : public ::testing::TestWithParam<MalformedJson> {};

TEST_P(MalformedJsonFile, ProgramStopsBeforeSolvingWithTheFieldNamed) {
    const MalformedJson& c = GetParam();
    TempDir dir;
    dir.write("instance.json", c.text);
    const ProgramRun run =
        runProgram(c.truck ? FLEET_ROADFLEET : FLEET_SEAFLEET,
                   {"instance.json", std::to_string(c.customers), "1", "10"}, dir.path());
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    const std::string message = "Unreadable instance file instance.json: " + c.message + "\n";
    // Only the start of standard error is compared, so output after the message does not matter.
    // If the output is shorter than the message, substr returns all of it and the comparison fails
    // with both texts shown.
    EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
    // The banner, the SCIP log and the results file are separate traces of a started run; checking
    // all three pins the refusal to a point before any of them appears.
    EXPECT_EQ(run.out.find("Start Branch-and-Price"), std::string::npos) << run.out;
    EXPECT_TRUE(dir.filesStartingWith("scip_details_").empty());
    EXPECT_TRUE(dir.filesStartingWith("Branch-and-Price-").empty()) << "not even a header";
}

// The names become part of the test names, so GoogleTest needs them unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, MalformedJsonFile,
                         ::testing::ValuesIn(testing::malformedJsonInstances()),
                         [](const auto& info) { return std::string(info.param.name); });

// The JSON form of a benchmark file is the same instance: the same optimum,
// and the solution files and the checker work on it. Its vehicle spells out
// every value of the default truck, so this is also that truck's optimum.
TEST(JsonInstance, RoadfleetFindsUK10_01sOptimumInItsJsonForm) {
    const std::string instance = std::string(FLEET_SHARED_DATA) + "/prplib/UK10_01.txt";
    if (!std::filesystem::exists(instance))
        GTEST_SKIP() << "benchmark instance not found: " << instance;
    // Two folders keep the results of the runs apart, so each objective below belongs to one form
    // of the instance.
    TempDir text, converted;
    ASSERT_EQ(
        runProgram(FLEET_ROADFLEET, {"--progress", "0", instance, "10", "3", "120"}, text.path())
            .exitStatus,
        0);
    EXPECT_EQ(objectiveOf(text), "182.848");

    convert(converted, instance, "UK10_01.json");
    const ProgramRun run =
        runProgram(FLEET_ROADFLEET,
                   {"--progress", "0", "--solution", "run.json", "--sol", "run.sol", "--timeline",
                    "run.svg", "UK10_01.json", "10", "3", "120"},
                   converted.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(objectiveOf(converted), "182.848");
    EXPECT_TRUE(std::filesystem::file_size(converted.file("run.svg")) > 0);

    const json solution = json::parse(readFile(converted.file("run.json")));
    EXPECT_EQ(solution["depot"]["due"], 32400.0);
    for (const json& route : solution["routes"]) {
        // Customers carry the file's numbers and names: node k is the k-th customer.
        const json& first = route["stops"][1];
        // Stop 0 is the start at the depot, so stop 1 is the route's first customer. The JSON
        // comparison also covers the type: an id written as the string "4" would not equal node 4.
        EXPECT_EQ(first["id"], first["node"]);
        EXPECT_TRUE(first["name"].is_string() && !first["name"].get<std::string>().empty());
        // The last stop is the return to the depot, so its arrival is the route's return time and
        // must respect the depot's due time of 32400.
        EXPECT_EQ(route["return_time"], route["stops"].back()["arrival"]);
        EXPECT_LE(route["return_time"].get<double>(), 32400.0);
    }
    // Both solution formats of the one run must pass against the converted instance.
    for (const char* file : {"run.json", "run.sol"}) {
        const ProgramRun check = runProgram(
            FLEET_CHECK, {"--vehicles", "3", "UK10_01.json", "10", file}, converted.path());
        EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("fleet-check: road instance UK10_01.json"), std::string::npos);
    }
}

TEST(JsonInstance, SeafleetFindsTheSameOptimumInTheJsonForm) {
    TempDir text, converted;
    const std::string instance = kExamples + "sea-6.txt";
    ASSERT_EQ(runProgram(FLEET_SEAFLEET, {instance, "6", "2", "120"}, text.path()).exitStatus, 0);
    convert(converted, instance, "sea-6.json");
    const ProgramRun run =
        runProgram(FLEET_SEAFLEET, {"--solution", "run.json", "sea-6.json", "6", "2", "120"},
                   converted.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    // Checked before the two runs are compared: two failed runs would both give "no optimum" and
    // count as equal.
    EXPECT_NE(objectiveOf(text), "no optimum");
    EXPECT_EQ(objectiveOf(converted), objectiveOf(text));
    const ProgramRun check =
        runProgram(FLEET_CHECK, {"sea-6.json", "6", "run.json"}, converted.path());
    EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
    // No argument tells the checker which kind of instance this is; it has to come from the JSON
    // file.
    EXPECT_NE(check.out.find("fleet-check: maritime instance"), std::string::npos);
    // The bundled JSON example is this conversion.
    EXPECT_EQ(readFile(converted.file("sea-6.json")), readFile(kExamples + "sea-6.json"));
}

// Another truck on a benchmark file: a dearer optimum, which the checker
// confirms with the same vehicle and refuses without it.
TEST(VehicleFile, AnotherTruckChangesTheCostsAndTheCheckerReadsItToo) {
    TempDir dir;
    const std::string instance = kExamples + "road-8.txt";
    // Only the kind and two values are given; a vehicle file may leave out the rest.
    dir.write("heavy.json", R"({"vehicle": {"kind": "truck", "curb_weight": 12000,
                                "fuel_price": 1.8}})");
    ASSERT_EQ(
        runProgram(FLEET_ROADFLEET, {"--progress", "0", instance, "8", "2", "120"}, dir.path())
            .exitStatus,
        0);
    // Read before the next run, because both runs share this folder and objectiveOf looks at the
    // last one.
    const double own = std::stod(objectiveOf(dir));
    const ProgramRun run = runProgram(FLEET_ROADFLEET,
                                      {"--progress", "0", "--vehicle", "heavy.json", "--solution",
                                       "run.json", instance, "8", "2", "120"},
                                      dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_GT(std::stod(objectiveOf(dir)), own);
    const json solution = json::parse(readFile(dir.file("run.json")));
    EXPECT_EQ(solution["fuel"]["price_per_litre"], 1.8);

    const ProgramRun same =
        runProgram(FLEET_CHECK, {"--vehicle", "heavy.json", instance, "8", "run.json"}, dir.path());
    EXPECT_EQ(same.exitStatus, 0) << same.out << same.err;
    const ProgramRun other = runProgram(FLEET_CHECK, {instance, "8", "run.json"}, dir.path());
    // Status 1 means that the checker read its input and refused the solution.
    EXPECT_EQ(other.exitStatus, 1) << other.out;
    // The default truck's formula prices every leg differently, and buys a litre at 1.4.
    EXPECT_NE(other.out.find("differs from the formula's"), std::string::npos) << other.out;
    // Litres follow from cost and price: a fuel cost of 18 is 10 litres at 1.8 but about 12.86 at
    // 1.4, so the litres written for the heavy truck cannot match the default price.
    EXPECT_NE(other.out.find("l differs from fuel cost / 1.4 = "), std::string::npos) << other.out;
}

TEST(VehicleFile, AFaultyOrMissingVehicleFileStopsTheRun) {
    TempDir dir;
    const std::string instance = kExamples + "road-8.txt";
    // Zero is the boundary case: the value must be strictly positive.
    dir.write("bad.json", R"({"vehicle": {"kind": "truck", "air_density": 0}})");
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"bad.json",
         "Unreadable vehicle file bad.json: vehicle.air_density: must be positive, found 0\n"},
        {"none.json", "Unable to open vehicle file none.json\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(
            FLEET_ROADFLEET, {"--vehicle", c.file, instance, "8", "2", "10"}, dir.path());
        EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
        EXPECT_EQ(run.err.substr(0, std::string(c.message).size()), c.message) << run.err;
        EXPECT_TRUE(dir.filesStartingWith("Branch-and-Price-").empty());
        const ProgramRun check =
            runProgram(FLEET_CHECK, {"--vehicle", c.file, instance, "8", "x.sol"}, dir.path());
        // The checker answers an unusable vehicle file with 2, where the solver answers with 1.
        EXPECT_EQ(check.exitStatus, 2) << check.out << check.err;
    }
}

TEST(JsonInstance, TheRoadExampleSolvesAndPassesTheChecker) {
    TempDir dir;
    const std::string instance = kExamples + "road-hull-8.json";
    const ProgramRun run = runProgram(
        FLEET_ROADFLEET, {"--progress", "0", "--solution", "run.json", instance, "8", "2", "120"},
        dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(objectiveOf(dir), "no optimum");
    const ProgramRun check = runProgram(FLEET_CHECK, {instance, "8", "run.json"}, dir.path());
    EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
    // --format benchmark reads it as a road file, which it is not.
    const ProgramRun forced = runProgram(
        FLEET_ROADFLEET, {"--format", "benchmark", instance, "8", "2", "10"}, dir.path());
    // The same file solved above without the option, so the forced format alone causes the
    // refusal.
    EXPECT_EQ(forced.exitStatus, 1);
    EXPECT_NE(forced.err.find("Unreadable instance file"), std::string::npos) << forced.err;
}

TEST(FleetConvert, WritesJsonOrSaysWhatIsWrong) {
    TempDir dir;
    const ProgramRun front = runProgram(FLEET_CONVERT, {kExamples + "road-8.txt", "3"}, dir.path());
    ASSERT_EQ(front.exitStatus, 0) << front.err;
    // The second argument keeps the front of the file: three of its eight customers.
    EXPECT_EQ(json::parse(front.out)["customers"].size(), 3u);
    const ProgramRun again =
        runProgram(FLEET_CONVERT, {kExamples + "road-hull-8.json"}, dir.path());
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    // A JSON instance is accepted as input too, and its customers keep their own text ids.
    EXPECT_EQ(json::parse(again.out)["customers"][0]["id"], "POC");

    // Status 2 stands for wrong arguments and 1 for an instance that cannot be used. Asking for 9
    // customers goes one past the eight in the file. Each text ends before the part that is not
    // checked, such as the usage lines or the path.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{}, 2, "fleet-convert: one or two arguments expected\nusage: "},
        {{kExamples + "road-8.txt", "many"},
         2,
         "fleet-convert: CUSTOMERS must be a whole number, not \"many\""},
        {{"missing.txt"}, 1, "fleet-convert: cannot open the instance missing.txt\n"},
        {{kExamples + "road-8.txt", "9"}, 1, "Unreadable instance file "},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(FLEET_CONVERT, c.args, dir.path());
        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err) << run.err;
        // Standard output is what a user redirects into a file, so a refusal must not leave the
        // beginning of an instance there.
        EXPECT_EQ(run.out.find('{'), std::string::npos) << "no JSON for a refused file";
    }
}

}  // namespace
}  // namespace fleet
