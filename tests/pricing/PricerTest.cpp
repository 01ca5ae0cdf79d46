#include <gtest/gtest.h>

#include <objscip/objpricer.h>
#include <scip/scip.h>
#include <scip/scipdefplugins.h>

#include <regex>
#include <string>
#include <vector>

#include "branching/Branching.h"
#include "master/MasterProblem.h"
#include "master/PluginSetup.h"
#include "pricing/Pricer.h"
#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

TEST(NodeRecords, RootRecordIsMadeOnceAndOtherNodesAreLookedUp) {
    NodeRecords records;
    EXPECT_EQ(nodeRecordForPricing(records, 2), nullptr);
    EXPECT_TRUE(records.empty());
    NodeBranchingRecord* root = nodeRecordForPricing(records, 1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->nodeNumber, 1);
    EXPECT_TRUE(root->arcConstraints.empty());
    nodeRecordForPricing(records, 1);
    EXPECT_EQ(records.size(), 1u);
    records.push_back({5, {ArcBranchingConstraint(0, 1, true, nullptr)}});
    records.push_back({5, {}});
    NodeBranchingRecord* found = nodeRecordForPricing(records, 5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->arcConstraints.size(), 1u);  // the first record of that number
    EXPECT_EQ(nodeRecordForPricing(records, 4), nullptr);
    // Once the list holds records, the root gets no second one.
    records.erase(records.begin());
    EXPECT_EQ(nodeRecordForPricing(records, 1), nullptr);
}

const char* pricerNameOf(Fleet fleet) {
    return fleet == Fleet::Road ? "Kestrel_Pricer" : "Maritime-Transportation-Pricer";
}

// A solver set up as the program sets it up, for a generated instance.
struct ProgramSetUp {
    ProgramSetUp(Fleet fleet, const GeneratorOptions& options, int v, const Tuning& tuning = {},
                 FleetRule rule = FleetRule::Exact) {
        const GeneratedInstance generated = generateInstance(options);
        const bool road = fleet == Fleet::Road;
        dir.write("instance.txt", road ? roadFormat(generated) : maritimeFormat(generated));
        n = options.customers;
        data = prepareInstanceData(n + 1);
        const std::string path = dir.file("instance.txt").string();
        EXPECT_TRUE(road ? readRoadInstance(path, n + 1, data)
                         : readMaritimeInstance(path, n, data));
        settings.model = costModelFor(fleet, data);
        settings.pricerName = pricerNameOf(fleet);
        settings.n = n;
        settings.v = v;
        settings.fleet = rule;
        settings.maxRoutesPerCall = n / 2 > 0 ? n / 2 : 1;
        settings.timeLimit = 60;
        // The instances below branch at a fractional root, which cuts would close.
        settings.cuts = CutSettings{false, false};
        settings.tuning = tuning;
        arcs = buildArcMatrices(data.customers, n, settings.model);
        EXPECT_EQ(SCIPcreate(&scip), SCIP_OKAY);
        EXPECT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
        SCIPsetMessagehdlrQuiet(scip, TRUE);
        EXPECT_EQ(buildMasterModel(scip, n, FleetSize::of(rule, v), rows, fleetRow), SCIP_OKAY);
        EXPECT_EQ(setUpPlugins(scip, data, settings, arcs, rows, fleetRow, plugins), SCIP_OKAY);
    }
    ~ProgramSetUp() {
        for (SCIP_CONS*& cons : rows)
            SCIPreleaseCons(scip, &cons);
        SCIPreleaseCons(scip, &fleetRow);
        EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
    }
    Pricer& pricer() const {
        return *dynamic_cast<Pricer*>(SCIPfindObjPricer(scip, settings.pricerName));
    }

    testing::TempDir dir;
    int n = 0;
    InstanceData data;
    MasterSettings settings;
    ArcMatrices arcs;
    SCIP* scip = nullptr;
    std::vector<SCIP_CONS*> rows;
    SCIP_CONS* fleetRow = nullptr;
    PluginData plugins;
};

TEST(PluginSetUp, BothProgramsRegisterTheirPluginsWithTheirConstants) {
    GeneratorOptions roadOptions;
    roadOptions.seed = 3;
    roadOptions.customers = 5;
    struct Case {
        Fleet fleet;
        GeneratorOptions options;
        const char* pricerName;
        double lowerSpeed, upperSpeed, epsilon, driverCost, costOptimalSpeed;
    } cases[] = {
        {Fleet::Road, roadOptions, "Kestrel_Pricer", 15.33035927, 25.0, 1e-5, 0.0022222222222222222,
         20.9711},
        {Fleet::Sea, maritimeOptions(3, 5), "Maritime-Transportation-Pricer", 14.097222222222221,
         20.0, 1e-6, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        ProgramSetUp setUp(c.fleet, c.options, 2);
        SCIP* scip = setUp.scip;
        SCIP_PRICER* registered = SCIPfindPricer(scip, c.pricerName);
        ASSERT_NE(registered, nullptr) << c.pricerName;
        EXPECT_TRUE(SCIPpricerIsActive(registered));
        EXPECT_EQ(SCIPpricerGetPriority(registered), 0);
        EXPECT_TRUE(SCIPpricerIsDelayed(registered));
        EXPECT_STREQ(SCIPpricerGetDesc(registered), "Finds tour with negative reduced cost.");

        SCIP_BRANCHRULE* rule = SCIPfindBranchrule(scip, "BranchRule");
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(SCIPbranchruleGetPriority(rule), 100000);
        EXPECT_EQ(SCIPbranchruleGetMaxdepth(rule), -1);
        EXPECT_EQ(SCIPbranchruleGetMaxbounddist(rule), 1.0);
        EXPECT_STREQ(SCIPbranchruleGetDesc(rule), "Meine Branch rule");

        const Pricer& pricer = setUp.pricer();
        const SearchInput& search = pricer.search;
        EXPECT_EQ(search.numCustomers, 5);
        EXPECT_EQ(search.model.lowerSpeed, c.lowerSpeed);
        EXPECT_EQ(search.model.upperSpeed, c.upperSpeed);
        EXPECT_EQ(search.model.epsilon, c.epsilon);
        EXPECT_EQ(search.model.driverCostPerSecond, c.driverCost);
        EXPECT_EQ(search.model.costOptimalSpeed, c.costOptimalSpeed);
        EXPECT_EQ(search.maxRoutesPerCall, 2);
        EXPECT_EQ(search.reductionShare, 0.6);
        EXPECT_EQ(search.vehicleCapacity, setUp.data.vehicleCapacity);
        EXPECT_EQ(search.deadline.timeLimit, 60.0);
        EXPECT_EQ(search.deadline.startClock, setUp.plugins.startClock);
        EXPECT_EQ(search.feasibleArcs, setUp.arcs.feasibleArcs);
        EXPECT_EQ(search.lowerSpeedArcs, setUp.arcs.lowerSpeedArcs);
        EXPECT_EQ(search.wordsPerRow, 1);
        EXPECT_EQ(pricer.customerConstraints, setUp.rows);
        EXPECT_EQ(pricer.fleetConstraint, setUp.fleetRow);
        EXPECT_TRUE(pricer.columns.empty());
        // The shared records are the master's own, not copies.
        const BranchingRecords& records = setUp.plugins.records;
        EXPECT_EQ(&pricer.nodeRecords, &records.nodeRecords);
        EXPECT_EQ(&pricer.upperArcBranchingConstraints, &records.upperArcBranchingConstraints);
        EXPECT_EQ(&pricer.lowerArcBranchingConstarints, &records.lowerArcBranchingConstarints);
        EXPECT_EQ(records.upperArcBranchingConstraints.size(), 5u);
        EXPECT_TRUE(records.nodeRecords.empty());

        ASSERT_NE(currentBranching, nullptr);
        EXPECT_EQ(&currentBranching->pricer, static_cast<const PricerState*>(&pricer));
        EXPECT_EQ(currentBranching->epsilon, c.epsilon);
        EXPECT_EQ(currentBranching->branchStartCustomer, -1);

        // No cuts: the pricer has no use for their duals.
        for (const char* separator : {"separating/aggregation/freq", "separating/gomory/freq",
                                      "separating/clique/freq", "separating/zerohalf/freq"}) {
            int frequency = 0;
            ASSERT_EQ(SCIPgetIntParam(scip, separator, &frequency), SCIP_OKAY);
            EXPECT_EQ(frequency, -1) << separator;
        }
    }
}

// Narrow windows make the root LP of this instance fractional.
GeneratorOptions fractionalRoad() {
    GeneratorOptions options;
    options.seed = 5;
    options.customers = 7;
    options.minWidth = 3000;
    options.maxWidth = 8000;
    return options;
}

TEST(PricerSolve, NodesMadeByTheArcRuleAllCarryRecords) {
    ProgramSetUp setUp(Fleet::Road, fractionalRoad(), 2);
    ASSERT_EQ(SCIPsolve(setUp.scip), SCIP_OKAY);
    EXPECT_EQ(SCIPgetStatus(setUp.scip), SCIP_STATUS_OPTIMAL);
    const long long nodes = SCIPgetNTotalNodes(setUp.scip);
    ASSERT_GT(nodes, 1);
    // Root plus two per branching; every column's variable is a priced one.
    EXPECT_EQ(setUp.plugins.records.nodeRecords.size() % 2, 1u);
    EXPECT_GE(static_cast<long long>(setUp.plugins.records.nodeRecords.size()), nodes);
    const Pricer& pricer = setUp.pricer();
    EXPECT_EQ(static_cast<int>(pricer.columns.size()), SCIPgetNVars(setUp.scip));
    for (const PricedColumn& column : pricer.columns) {
        EXPECT_TRUE(SCIPvarIsTransformed(column.variable));
    }
}

// A fractional road case and a sea case, each solved at the LP's duals alone
// and with `smoothedTuning`: both optimal at the same objective; `check` then
// looks at the two runs.
template <class Check>
void solveSmoothedAgainstPlain(const Tuning& smoothedTuning, Check check) {
    const struct {
        Fleet fleet;
        GeneratorOptions options;
    } cases[] = {{Fleet::Road, fractionalRoad()}, {Fleet::Sea, maritimeOptions(4, 6)}};
    for (const auto& c : cases) {
        Tuning plainTuning = smoothedTuning;
        plainTuning.stabilise.on = 0;
        ProgramSetUp plain(c.fleet, c.options, 2, plainTuning);
        ASSERT_EQ(SCIPsolve(plain.scip), SCIP_OKAY);
        ASSERT_EQ(SCIPgetStatus(plain.scip), SCIP_STATUS_OPTIMAL);

        ProgramSetUp smoothed(c.fleet, c.options, 2, smoothedTuning);
        ASSERT_EQ(SCIPsolve(smoothed.scip), SCIP_OKAY);
        EXPECT_EQ(SCIPgetStatus(smoothed.scip), SCIP_STATUS_OPTIMAL);
        EXPECT_NEAR(SCIPgetPrimalbound(smoothed.scip), SCIPgetPrimalbound(plain.scip),
                    1e-9 * SCIPgetPrimalbound(plain.scip));
        check(plain, smoothed);
    }
}

TEST(PricerSolve, SmoothedDualsThatMispriceStillReachTheOptimum) {
    // Smoothed duals that stay all but at the first centre keep finding routes
    // the true duals do not want: every such call must go on at the true duals.
    // Bound tables from the first label on give the node a bound, so a
    // centre, from its first calls.
    Tuning stuck;
    stuck.stabilise.on = 1;
    stuck.stabilise.factor = 0.99;
    stuck.stabilise.automatic = 0;
    stuck.bounds.buildAfter = 0;
    solveSmoothedAgainstPlain(stuck, [](ProgramSetUp& plain, ProgramSetUp& smoothed) {
        EXPECT_EQ(plain.pricer().stabilisation().smoothedCalls, 0);
        EXPECT_GT(smoothed.pricer().stabilisation().mispricings, 0);
        EXPECT_GT(SCIPgetNTotalNodes(smoothed.scip), 1);
    });
}

TEST(PricerSolve, SmoothedRoundsThatFindColumnsStillProbeForTheBound) {
    // A degenerate root whose smoothed rounds keep finding columns runs no
    // exact search, so a probe due after them must still run there; its bound
    // and its centre must not cut the optimum off.
    Tuning probing;
    probing.stabilise.on = 1;
    probing.stabilise.automatic = 0;
    probing.bounds.buildAfter = 0;
    probing.rounds.probeEvery = 1;
    probing.rounds.probeAfter = 0;
    probing.rounds.probeLabels = 40;
    solveSmoothedAgainstPlain(probing, [](ProgramSetUp&, ProgramSetUp& smoothed) {
        EXPECT_GT(smoothed.pricer().stabilisation().smoothedProbes, 0);
    });
}

// With fixing and enumeration at whatever gap, the tree of a fractional root
// ends its pricing at its first child and proves the same optimum, for a
// fleet of exactly v and of at most v routes (the fleet row a range).
TEST(PricerSolve, FixingAndEnumerationKeepTheOptimumAndEndThePricing) {
    Tuning anyGap;
    anyGap.fixing.on = 1;
    anyGap.fixing.gap = 1e20;
    anyGap.enumerate.gap = 1e20;
    Tuning off;
    off.fixing.on = 0;
    off.enumerate.on = 0;
    const struct {
        Fleet fleet;
        GeneratorOptions options;
        int v;
        FleetRule rule;
    } cases[] = {{Fleet::Road, fractionalRoad(), 2, FleetRule::Exact},
                 {Fleet::Road, fractionalRoad(), 3, FleetRule::AtMost},
                 {Fleet::Sea, maritimeOptions(4, 6), 2, FleetRule::Exact},
                 {Fleet::Sea, maritimeOptions(4, 6), 3, FleetRule::AtMost}};
    for (const auto& c : cases) {
        ProgramSetUp plain(c.fleet, c.options, c.v, off, c.rule);
        ASSERT_EQ(SCIPsolve(plain.scip), SCIP_OKAY);
        ASSERT_EQ(SCIPgetStatus(plain.scip), SCIP_STATUS_OPTIMAL);
        ASSERT_GT(SCIPgetNTotalNodes(plain.scip), 1) << "the root closed its gap";
        EXPECT_EQ(plain.pricer().gapCounts().fixingRuns, 0);

        ProgramSetUp closing(c.fleet, c.options, c.v, anyGap, c.rule);
        ASSERT_EQ(SCIPsolve(closing.scip), SCIP_OKAY);
        EXPECT_EQ(SCIPgetStatus(closing.scip), SCIP_STATUS_OPTIMAL);
        EXPECT_NEAR(SCIPgetPrimalbound(closing.scip), SCIPgetPrimalbound(plain.scip),
                    1e-9 * SCIPgetPrimalbound(plain.scip));
        const Pricer::GapCounts& counts = closing.pricer().gapCounts();
        EXPECT_GE(counts.fixingRuns, 1);
        EXPECT_TRUE(counts.enumerated);
        EXPECT_GT(counts.enumeratedRoutes, 0);
    }
}

TEST(PricerSolve, ChildMadeByAnotherRuleEndsTheSolveNamingTheNode) {
    // Without the steps at a small gap, which could leave the children nothing to price.
    Tuning tuning;
    tuning.fixing.on = 0;
    tuning.enumerate.on = 0;
    ProgramSetUp setUp(Fleet::Road, fractionalRoad(), 2, tuning);
    // SCIP's own rules branch first, making children the records know nothing of.
    ASSERT_EQ(SCIPsetBranchrulePriority(setUp.scip, SCIPfindBranchrule(setUp.scip, "BranchRule"),
                                        -10000000),
              SCIP_OKAY);
    ::testing::internal::CaptureStderr();
    const SCIP_RETCODE solved = SCIPsolve(setUp.scip);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(solved, SCIP_ERROR);
    EXPECT_TRUE(std::regex_search(out, std::regex("No branching record for node [0-9]+\n"))) << out;
    EXPECT_EQ(out.find("No branching record for node 1\n"), std::string::npos);
}

}  // namespace
}  // namespace fleet
