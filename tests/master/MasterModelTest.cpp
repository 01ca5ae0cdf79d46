/*
 * Builds the master model in a fresh SCIP instance for each fleet rule, before a single column
 * exists, and reads the rows back through SCIP's own getters. The rows and the fleet row come back
 * through output arguments and stay held by the test until it releases them. A separate test pins
 * the format of the log file name.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <scip/scipdefplugins.h>

#include "master/MasterProblem.h"

namespace fleet {
namespace {

// The fleet row holds exactly v routes, or at most v.
TEST(MasterModel, HasARowPerCustomerAndTheFleetRowButNoVariables) {
    // Only the left-hand side differs: 3 routes exactly gives 3 <= sum <= 3, at most 3 gives 0 <=
    // sum <= 3.
    for (const auto& [fleet, lhs] :
         {std::pair{FleetSize::exactly(3), 3.0}, std::pair{FleetSize::atMost(3), 0.0}}) {
        SCIP* scip = nullptr;
        ASSERT_EQ(SCIPcreate(&scip), SCIP_OKAY);
        SCIPsetMessagehdlrQuiet(scip, TRUE);
        // The default plugins bring the setppc and linear constraint handlers, so they must be in
        // place before the rows are built.
        ASSERT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
        std::vector<SCIP_CONS*> rows;
        SCIP_CONS* fleetRow = nullptr;
        ASSERT_EQ(buildMasterModel(scip, 5, fleet, rows, fleetRow), SCIP_OKAY);

        EXPECT_STREQ(SCIPgetProbName(scip), "Brambleway");
        EXPECT_EQ(SCIPgetNConss(scip), 6);
        EXPECT_EQ(SCIPgetNVars(scip), 0);
        ASSERT_EQ(rows.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(SCIPconsGetName(rows[i]), "S" + std::to_string(i));
            EXPECT_STREQ(SCIPconshdlrGetName(SCIPconsGetHdlr(rows[i])), "setppc");
            EXPECT_EQ(SCIPgetTypeSetppc(scip, rows[i]), SCIP_SETPPCTYPE_PARTITIONING);
            // Modifiable tells SCIP that coefficients may still arrive. Without it an empty
            // partitioning row, 0 = 1, would count as infeasible.
            EXPECT_TRUE(SCIPconsIsModifiable(rows[i]));
        }
        EXPECT_STREQ(SCIPconsGetName(fleetRow), "R0");
        EXPECT_STREQ(SCIPconshdlrGetName(SCIPconsGetHdlr(fleetRow)), "linear");
        EXPECT_EQ(SCIPgetLhsLinear(scip, fleetRow), lhs);
        EXPECT_EQ(SCIPgetRhsLinear(scip, fleetRow), 3.0);
        EXPECT_TRUE(SCIPconsIsModifiable(fleetRow));

        // Each reference has to be given back before SCIPfree, which ends the instance the rows
        // belong to.
        for (SCIP_CONS*& row : rows)
            ASSERT_EQ(SCIPreleaseCons(scip, &row), SCIP_OKAY);
        ASSERT_EQ(SCIPreleaseCons(scip, &fleetRow), SCIP_OKAY);
        ASSERT_EQ(SCIPfree(&scip), SCIP_OKAY);
        EXPECT_EQ(BMSgetMemoryUsed(), 0);
    }
}

TEST(MasterModel, LogFileNameHoldsCountsAndMinuteStamp) {
    EXPECT_EQ(scipLogFileName(25, 3, "2026-03-11 21-20"),
              "scip_details_C_25_V_3_2026-03-11 21-20_.txt");
}

}  // namespace
}  // namespace fleet
