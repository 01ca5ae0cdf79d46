/*
 * Lets a test drive SCIP's column generation by hand. ScriptedMaster builds the problem and a
 * PricerState over its rows. ScriptedPricer, once included, turns each pricing call into a call of
 * the test's script. The master comes first and must outlive the solve, because the pricer holds
 * only a reference to its state. SCIP runs the pricer's init callback before the first pricing
 * call, and that is where the state's handles are passed to transformPricerHandles.
 */
#pragma once

// A small master problem in SCIP whose columns come from the test instead of
// route generation: the rows S0..S(n-1) and R0, the branching records and the
// pricer's state, plus a pricer that hands SCIP the test's routes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <objscip/objpricer.h>
#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>
#include <scip/scip.h>
#include <scip/scipdefplugins.h>

#include "pricing/ArcBranchingRecords.h"
#include "pricing/Pricer.h"
#include "pricing/PricerState.h"

namespace fleet::testing {

// The reduced cost is a fixed -1, not worked out from duals, so the route looks improving whatever
// the LP holds.
inline Route routeThrough(const std::vector<int>& ids, double cost) {
    Route route;
    for (int id : ids)
        route.path.push_back({id});
    route.routeCost = cost;
    route.reducedCost = -1.0;
    return route;
}

// Coefficient of `var` in a set-partitioning/-covering or linear constraint.
inline double coefficientOf(SCIP* scip, SCIP_CONS* cons, SCIP_VAR* var) {
    // The handler's name picks the accessors, as SCIP's setppc and linear getters each take only
    // constraints of their own handler.
    const std::string kind = SCIPconshdlrGetName(SCIPconsGetHdlr(cons));
    if (kind == "setppc") {
        SCIP_VAR** vars = SCIPgetVarsSetppc(scip, cons);
        // A setppc row stores no coefficients, so each occurrence counts as 1: a variable added
        // twice gives 2, an absent one 0.
        double total = 0.0;
        for (int k = 0; k < SCIPgetNVarsSetppc(scip, cons); ++k)
            total += vars[k] == var ? 1.0 : 0.0;
        return total;
    }
    EXPECT_EQ(kind, "linear");
    SCIP_VAR** vars = SCIPgetVarsLinear(scip, cons);
    SCIP_Real* vals = SCIPgetValsLinear(scip, cons);
    double total = 0.0;
    for (int k = 0; k < SCIPgetNVarsLinear(scip, cons); ++k)
        total += vars[k] == var ? vals[k] : 0.0;
    return total;
}

// Counts stored entries, not distinct variables: a variable added twice counts as two terms.
inline int termsIn(SCIP* scip, SCIP_CONS* cons) {
    const std::string kind = SCIPconshdlrGetName(SCIPconsGetHdlr(cons));
    return kind == "setppc" ? SCIPgetNVarsSetppc(scip, cons) : SCIPgetNVarsLinear(scip, cons);
}

// SCIP with the master rows; the fleet row is R0 = fleetSize (a fraction keeps
// every LP solution fractional, which the branching tests use).
class ScriptedMaster {
  public:
    ScriptedMaster(int n, double fleetSize, Fleet fleet = Fleet::Road, double epsilon = 1e-5)
        : records(makeBranchingRecords(n)) {
        EXPECT_EQ(SCIPcreate(&scip), SCIP_OKAY);
        EXPECT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
        SCIPsetMessagehdlrQuiet(scip, TRUE);
        EXPECT_EQ(SCIPcreateProbBasic(scip, "Brambleway"), SCIP_OKAY);
        std::vector<SCIP_CONS*> rows(n, nullptr);
        char name[255];
        for (int i = 0; i < n; ++i) {
            SCIPsnprintf(name, 255, "S%d", i);
            EXPECT_EQ(SCIPcreateConsBasicSetpart(scip, &rows[i], name, 0, nullptr), SCIP_OKAY);
            // The row starts empty and demands a sum of 1. Modifiable tells SCIP that columns may
            // still arrive; otherwise presolving could declare the problem infeasible at once.
            EXPECT_EQ(SCIPsetConsModifiable(scip, rows[i], TRUE), SCIP_OKAY);
            EXPECT_EQ(SCIPaddCons(scip, rows[i]), SCIP_OKAY);
        }
        SCIP_CONS* fleetRow = nullptr;
        EXPECT_EQ(SCIPcreateConsBasicLinear(scip, &fleetRow, "R0", 0, nullptr, nullptr, fleetSize,
                                            fleetSize),
                  SCIP_OKAY);
        EXPECT_EQ(SCIPsetConsModifiable(scip, fleetRow, TRUE), SCIP_OKAY);
        EXPECT_EQ(SCIPaddCons(scip, fleetRow), SCIP_OKAY);
        // Creating a constraint leaves the creator with a reference of its own besides the one
        // SCIPaddCons takes, so the handles are kept for the destructor to release.
        captured = rows;
        captured.push_back(fleetRow);

        SearchInput search;
        search.model = fleet == Fleet::Road ? roadCostModel() : seaCostModel(3.0);
        search.model.epsilon = epsilon;
        search.numCustomers = n;
        search.customers.resize(n);
        for (int i = 0; i < n; ++i)
            search.customers[i].id = i;
        // Every arc is allowed, the diagonal included, so the arc data rules out none of the
        // test's routes.
        search.feasibleArcs.assign(n, std::vector<bool>(n, true));
        search.lowerSpeedArcs = search.feasibleArcs;
        search.vehicleCapacity = 100;
        // Must follow the filling of both arc matrices and come before the move below, after which
        // `search` can no longer be relied on.
        packArcWords(search);
        state = std::make_unique<PricerState>(std::move(search), rows, fleetRow, records);
    }
    // The constraints are released while SCIP still exists. Members are destroyed only after this
    // body, so `state` is still there when SCIPfree deletes the pricer that refers to it.
    ~ScriptedMaster() {
        for (SCIP_CONS*& cons : captured)
            SCIPreleaseCons(scip, &cons);
        EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
    }
    // A copy would release the same constraints and free the same SCIP a second time.
    ScriptedMaster(const ScriptedMaster&) = delete;
    ScriptedMaster& operator=(const ScriptedMaster&) = delete;

    SCIP* scip = nullptr;
    // Declared before `state`, so it is built before it and destroyed after it.
    BranchingRecords records;
    std::unique_ptr<PricerState> state;

  private:
    std::vector<SCIP_CONS*> captured;
};

// A pricer whose pricing calls run the test's script (node number, Farkas
// flag); it keeps the node records and handles the way the real pricer does.
class ScriptedPricer : public scip::ObjPricer {
  public:
    using Script = std::function<void(SCIP*, long long node, bool farkas)>;

    // The final TRUE delays the pricer: SCIP calls it only once no existing variable has a
    // negative reduced cost.
    ScriptedPricer(SCIP* scip, PricerState& state_, Script script_)
        : scip::ObjPricer(scip, "scripted", "test columns", 0, TRUE),
          state(state_),
          script(std::move(script_)) {}

    // SCIP calls this after transforming the problem, when the transformed rows, which are the
    // ones that carry LP duals, exist.
    SCIP_DECL_PRICERINIT(scip_init) override {
        (void)pricer;
        return transformPricerHandles(scip, state);
    }
    // SCIP_SUCCESS vouches for the search: if the script adds no column, SCIP takes the node's LP
    // as solved to optimality.
    SCIP_DECL_PRICERREDCOST(scip_redcost) override {
        (void)pricer;
        (void)lowerbound;
        (void)stopearly;
        *result = SCIP_SUCCESS;
        return price(scip, false);
    }
    // Called while the LP is infeasible, as it is at first with empty S rows. A script that adds
    // no column here lets SCIP cut the node off.
    SCIP_DECL_PRICERFARKAS(scip_farkas) override {
        (void)pricer;
        *result = SCIP_SUCCESS;
        return price(scip, true);
    }

    // The TRUE passed to SCIPincludeObjPricer hands ownership to SCIP, which deletes the pricer in
    // SCIPfree. The function returns void because the ASSERT macros need it to.
    static void include(SCIP* scip, PricerState& state, Script script) {
        ASSERT_EQ(
            SCIPincludeObjPricer(scip, new ScriptedPricer(scip, state, std::move(script)), TRUE),
            SCIP_OKAY);
        // SCIP does not call an included pricer until it is activated, which has to happen before
        // solving.
        ASSERT_EQ(SCIPactivatePricer(scip, SCIPfindPricer(scip, "scripted")), SCIP_OKAY);
    }

  private:
    SCIP_RETCODE price(SCIP* scip, bool farkas) {
        // SCIP numbers the root node 1, so scripts can tell the root from later nodes by this
        // value.
        const long long node = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
        // Comes before the script, so that the script finds this node's record keeping already
        // done.
        nodeRecordForPricing(state.nodeRecords, node);
        script(scip, node, farkas);
        return SCIP_OKAY;
    }

    PricerState& state;
    Script script;
};

}  // namespace fleet::testing
