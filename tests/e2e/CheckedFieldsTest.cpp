// fleet-check on the programs' own solution files with one field broken at a
// time: every figure of the file, the routes' sums and the run's header alike,
// is refused with a message that names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace fleet {
namespace {

using nlohmann::json;
using testing::ProgramRun;
using testing::readFile;
using testing::runProgram;
using testing::splitLines;
using testing::TempDir;

// One program with the instance and customer count it is run on. `SetUp` hands these values to the
// program and `check` hands the same ones to fleet-check, so the solution is always judged against
// the instance that produced it. The count is text because it is only ever a command line
// argument.
struct Example {
    const char* program;
    const char* instance;
    const char* customers;
};

const Example kRoad = {FLEET_ROADFLEET, FLEET_SOURCE_DIR "/examples/road-8.txt", "8"};
const Example kSea = {FLEET_SEAFLEET, FLEET_SOURCE_DIR "/examples/sea-6.txt", "6"};

// Which runs a row applies to. The rows on fuel need it: two change factors that a road solution
// holds, one adds factors to a sea solution.
enum class Fleets { Both, RoadOnly, SeaOnly };

// SCIP's gap in percent, for a header made consistent again.
double gapOf(double objective, double bound) {
    // The difference is taken relative to the smaller magnitude of the two: objective 100 and
    // bound 90 give 100 * 10 / 90, about 11.11. Neither value may be zero, as the division has no
    // guard; `timeOutWithBound` comes here only with a bound above zero.
    return 100.0 * std::fabs(objective - bound) / std::min(std::fabs(objective), std::fabs(bound));
}

// A time out whose bound is `bound`: the gap follows it (null when there is none).
void timeOutWithBound(json& s, const json& bound) {
    s["status"] = "time out";
    s["dual_bound"] = bound;
    // The type is tested first because reading a double from a null bound would throw. A bound of
    // -5 is a number but not above zero, so its gap is null too.
    s["gap_pct"] = bound.is_number() && bound.get<double>() > 0.0
                       ? json(gapOf(s["objective"].get<double>(), bound.get<double>()))
                       : json(nullptr);
}

// The key must be present: on a const json, `[]` does not insert a missing one.
double objectiveOf(const json& s) { return s["objective"].get<double>(); }

// One change to a solution and the answer expected from the checker. `breakIt` edits a copy of the
// run's solution in place, and `violation` is a part of the message, not the whole line.
struct Row {
    const char* broken;
    Fleets fleets;
    std::function<void(json&)> breakIt;
    std::string violation;  // empty: the file still passes
    // Rows that leave this out also demand a count of exactly one violation. The row that raises
    // only the dual bound of an optimum sets it to false, since the gap in the file still belongs
    // to the old bound.
    bool alone = true;      // the one violation of the file
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // A route's sums and its stops' figures from the instance.
        {"a route's load", Fleets::Both,
         [](json& s) { s["routes"][0]["load"] = s["routes"][0]["load"].get<int>() + 1; },
         "route 1: load "},
        {"a route's distance", Fleets::Both,
         [](json& s) { s["routes"][0]["distance"] = s["routes"][0]["distance"].get<int>() + 1; },
         "route 1: distance "},
        {"a route's duration", Fleets::Both,
         [](json& s) {
             // Indices count from 0 and the checker's messages from 1, so `routes[1]` is reported
             // as route 2.
             s["routes"][1]["duration"] = s["routes"][1]["duration"].get<double>() + 1.0;
         },
         "route 2: duration "},
        {"a stop's demand", Fleets::Both,
         [](json& s) {
             // The reference matters: with a plain `auto` the change would go to a copy and the
             // file would stay intact.
             auto& stop = s["routes"][0]["stops"][1];
             stop["demand"] = stop["demand"].get<int>() + 1;
         },
         "): demand "},
        {"a stop's service time", Fleets::Both,
         [](json& s) {
             auto& stop = s["routes"][1]["stops"][1];
             stop["service_time"] = stop["service_time"].get<int>() + 1;
         },
         "service time "},
        {"a route's vehicle number", Fleets::Both, [](json& s) { s["routes"][0]["vehicle"] = 2; },
         "route 1: vehicle 2"},
        {"a route's column", Fleets::Both, [](json& s) { s["routes"][0]["column"] = "x_99"; },
         "route 1: column \"x_99\""},
        {"a route's cost schedule", Fleets::Both,
         [](json& s) { s["routes"][0]["cost_schedule"] = "guessed"; },
         "route 1: cost schedule \"guessed\""},
        // The run's header against itself.
        {"a dual bound above the objective of an optimum", Fleets::Both,
         [](json& s) { s["dual_bound"] = objectiveOf(s) + 1.0; }, "lies above the objective",
         false},
        {"a dual bound above the objective of a time out", Fleets::Both,
         [](json& s) { timeOutWithBound(s, objectiveOf(s) + 1.0); }, "lies above the objective"},
        {"an optimum whose bound falls short", Fleets::Both,
         [](json& s) {
             // The helper also writes the status, so "optimal" has to be set after it. With an
             // objective of 100 the bound becomes 99 and the gap about 1.01, which agree, leaving
             // the status as the one contradiction.
             timeOutWithBound(s, objectiveOf(s) - 1.0);
             s["status"] = "optimal";
         },
         "status \"optimal\", but the dual bound "},
        {"an optimum without a bound", Fleets::Both,
         [](json& s) {
             timeOutWithBound(s, nullptr);
             s["status"] = "optimal";
         },
         "status \"optimal\", but the dual bound null"},
        {"a gap that the bounds do not give", Fleets::Both, [](json& s) { s["gap_pct"] = 5.0; },
         "gap 5 % differs from the one of the objective and the dual bound: 0 %"},
        {"no gap although the bounds give one", Fleets::Both,
         [](json& s) { s["gap_pct"] = nullptr; }, "gap null differs"},
        {"a gap for a bound below zero", Fleets::Both,
         [](json& s) {
             // For -5 the helper writes a null gap, which the next line replaces; in the opposite
             // order the 3 would be lost.
             timeOutWithBound(s, -5.0);
             s["gap_pct"] = 3.0;
         },
         "gap 3 % differs from the one of the objective and the dual bound: none"},
        {"routes of an infeasible run", Fleets::Both, [](json& s) { s["status"] = "infeasible"; },
         "status \"infeasible\", but the file holds routes"},
        {"no status", Fleets::Both, [](json& s) { s["status"] = ""; }, "the status is missing"},
        {"more priced columns than columns", Fleets::Both,
         [](json& s) { s["priced_columns"] = s["columns"].get<int>() + 1; }, "priced columns "},
        {"fewer columns than routes", Fleets::Both,
         [](json& s) {
             // Both counts change together: with one column and the old number of priced columns,
             // the file could also break the rule that priced columns do not exceed columns.
             s["columns"] = 1;
             s["priced_columns"] = 0;
         },
         "columns 1, fewer than the 2 routes"},
        {"a negative node count", Fleets::Both, [](json& s) { s["nodes"] = -1; },
         "nodes -1 is negative"},
        {"a unit", Fleets::Both, [](json& s) { s["units"]["distance"] = "km"; },
         "units: distance in \"km\""},
        {"a quantity without a unit", Fleets::Both, [](json& s) { s["units"].erase("time"); },
         "units: time in no unit"},
        {"the fuel price", Fleets::RoadOnly, [](json& s) { s["fuel"]["price_per_litre"] = 1.5; },
         "fuel: price per litre 1.5"},
        {"the CO2 factor", Fleets::RoadOnly, [](json& s) { s["fuel"]["co2_kg_per_litre"] = 3.0; },
         "fuel: CO2 per litre 3 kg"},
        {"fuel factors at sea", Fleets::SeaOnly,
         [](json& s) { s["fuel"] = {{"price_per_litre", 1.4}, {"co2_kg_per_litre", 2.676492}}; },
         "fuel: factors for a maritime solution"},
        // What a run may well write.
        {"a time out with its gap", Fleets::Both,
         [](json& s) { timeOutWithBound(s, 0.9 * objectiveOf(s)); }, ""},
        {"a time out with a bound below zero and no gap", Fleets::Both,
         [](json& s) { timeOutWithBound(s, -5.0); }, ""},
        {"a time out before any bound", Fleets::Both, [](json& s) { timeOutWithBound(s, nullptr); },
         ""},
        {"a duration within the time tolerance", Fleets::Both,
         [](json& s) {
             // Half a millionth has to be accepted, whereas the earlier duration row adds a whole
             // 1.0 and has to be refused.
             s["routes"][0]["duration"] = s["routes"][0]["duration"].get<double>() + 5e-7;
         },
         ""},
    };
    return table;
}

// A field the file must hold: without it the file is not a solution file.
const struct {
    // The same name that `removeIt` erases; the test looks for it in single quotes in the error
    // output.
    const char* key;
    std::function<void(json&)> removeIt;
} kRequired[] = {
    {"load", [](json& s) { s["routes"][0].erase("load"); }},
    {"duration", [](json& s) { s["routes"][0].erase("duration"); }},
    {"vehicle", [](json& s) { s["routes"][1].erase("vehicle"); }},
    {"demand", [](json& s) { s["routes"][0]["stops"][1].erase("demand"); }},
    {"service_time", [](json& s) { s["routes"][0]["stops"][1].erase("service_time"); }},
};

// The parameter picks the program: true is road, false is sea. GoogleTest builds a new fixture for
// each test and parameter, so every one solves its instance again in its own folder.
class CheckedFields : public ::testing::TestWithParam<bool> {
  protected:
    const Example& example() const { return GetParam() ? kRoad : kSea; }

    void SetUp() override {
        const Example& e = example();
        const ProgramRun run = runProgram(
            e.program,
            {"--progress", "0", "--solution", "run.json", e.instance, e.customers, "2", "60"},
            dir.path());
        // A fatal failure in `SetUp` keeps the test body from running, so no row is tried on a
        // missing or unsuitable solution.
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
        solution = json::parse(readFile(dir.file("run.json")));
        // Rows that change a single header field count on this start, for example the one that
        // expects a computed gap of 0 %.
        ASSERT_EQ(solution["status"], "optimal");
        // The rows index `routes[1]`, and one message names "the 2 routes".
        ASSERT_EQ(solution["routes"].size(), 2u);
    }

    // Writes the given solution to the test's folder and runs fleet-check there, which is why the
    // bare file name is enough. The run's own `run.json` is left alone.
    ProgramRun check(const json& file) {
        dir.write("broken.json", file.dump(2));
        return runProgram(FLEET_CHECK, {example().instance, example().customers, "broken.json"},
                          dir.path());
    }

    TempDir dir;
    // The solution as the program wrote it. Tests copy it before changing anything.
    json solution;
};

TEST_P(CheckedFields, EachBrokenFieldIsRefusedByName) {
    const bool road = GetParam();
    // The baseline: were the untouched file refused, a refusal further down would prove nothing
    // about the broken field.
    EXPECT_EQ(check(solution).exitStatus, 0) << "the file as written";
    for (const Row& row : rows()) {
        // Skips rows meant for the other program only: on a road run that is `SeaOnly`, on a sea
        // run `RoadOnly`. `Both` equals neither and always runs.
        if (row.fleets == (road ? Fleets::SeaOnly : Fleets::RoadOnly))
            continue;
        // A fresh copy per row keeps one row's damage out of the next, which the single violation
        // count relies on.
        json broken = solution;
        row.breakIt(broken);
        const ProgramRun run = check(broken);
        // An empty text is found in every string, so these rows need their own branch and are
        // judged by the exit status alone.
        if (row.violation.empty()) {
            EXPECT_EQ(run.exitStatus, 0) << row.broken << "\n" << run.out << run.err;
            continue;
        }
        EXPECT_EQ(run.exitStatus, 1) << row.broken << "\n" << run.out << run.err;
        const auto lines = splitLines(run.out);
        // `rfind` with position 0 matches only at the start of the line, so the expected text
        // counts only inside a reported violation, not elsewhere in the output.
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("violation: ", 0) == 0 &&
                   line.find(row.violation) != std::string::npos;
        });
        EXPECT_TRUE(named) << row.broken << ": expected \"" << row.violation << "\" in\n"
                           << run.out;
        // The closing line break in the searched text rules out a longer word such as
        // "violations".
        if (row.alone) {
            EXPECT_NE(run.out.find("fleet-check: 1 violation\n"), std::string::npos)
                << row.broken << "\n"
                << run.out;
        }
    }
}

TEST_P(CheckedFields, AFileWithoutARequiredFieldIsNotRead) {
    for (const auto& field : kRequired) {
        json broken = solution;
        field.removeIt(broken);
        const ProgramRun run = check(broken);
        // Status 2 with a message on the error stream, unlike the 1 for a file that is read but
        // holds a wrong figure.
        EXPECT_EQ(run.exitStatus, 2) << field.key << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find("is not a solution file"), std::string::npos) << run.err;
        // The quotes make the match exact, so a longer name that merely contains the key does not
        // pass.
        EXPECT_NE(run.err.find("'" + std::string(field.key) + "'"), std::string::npos)
            << field.key << ": " << run.err;
    }
}

// `Bool()` yields false and true, so each test runs once per program, and the lambda ends the test
// names in `Sea` or `Road` instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Programs, CheckedFields, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Road" : "Sea"); });

}  // namespace
}  // namespace fleet
