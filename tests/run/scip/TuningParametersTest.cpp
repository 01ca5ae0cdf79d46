/*
 * Checks how tuning values travel through SCIP settings files, from file to Tuning and from a
 * printed report back to a Tuning. Each read uses a SCIP of its own, so no value set by one file
 * can leak into the next.
 */
#include "run/scip/TuningParameters.h"

#include <gtest/gtest.h>

#include <scip/scipdefplugins.h>

#include "support/RunProgram.h"

namespace fleet {
namespace {

using testing::TempDir;

// What a SCIP with the tuning parameters reads from a settings file.
Tuning tuningFrom(const std::string& settingsFile) {
    SCIP* scip = nullptr;
    EXPECT_EQ(SCIPcreate(&scip), SCIP_OKAY);
    EXPECT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
    Tuning tuning;
    EXPECT_EQ(readRunTuning(scip, settingsFile, tuning), SCIP_OKAY);
    EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
    return tuning;
}

TEST(TuningParameters, ASettingsFileSetsTheValuesItNamesAndNoOther) {
    TempDir dir;
    // The file mixes tuning parameters with limits/gap, one of SCIP's own, since a user's settings
    // file may hold both.
    dir.write("run.set",
              "fleet/search/heuristiclabels = 5000\n"
              "fleet/dive/time/atleast = 1.5\n"
              "limits/gap = 0.01\n");
    const std::string path = dir.file("run.set").string();
    ASSERT_TRUE(settingsFileReadable(path));
    const Tuning read = tuningFrom(path);
    const Tuning defaults;
    EXPECT_EQ(read.search.heuristicLabels, 5000);
    EXPECT_EQ(read.dive.time.atLeast, 1.5);
    EXPECT_EQ(read.bounds.work, defaults.bounds.work);
    EXPECT_EQ(read.cuts.subsetRows, defaults.cuts.subsetRows);
    // The log's report is itself a settings file that gives the same values.
    dir.write("report.set", tuningReport(read));
    const Tuning again = tuningFrom(dir.file("report.set").string());
    // Comparing the report texts covers each reported value at once, defaults included, and needs
    // numbers printed so that they read back unchanged.
    EXPECT_EQ(tuningReport(again), tuningReport(read));
}

TEST(TuningParameters, FilesSCIPCannotTakeAreNotReadable) {
    TempDir dir;
    dir.write("range.set", "fleet/cuts/subsetrows = 65\n");  // one bit each: at most 64
    dir.write("type.set", "fleet/rounds/heuristic = many\n");
    // absent.set is never written, so it stands for the missing file; the other two exist but hold
    // a value out of range and a word where a number belongs.
    for (const char* name : {"range.set", "type.set", "absent.set"})
        EXPECT_FALSE(settingsFileReadable(dir.file(name).string())) << name;
}

}  // namespace
}  // namespace fleet
