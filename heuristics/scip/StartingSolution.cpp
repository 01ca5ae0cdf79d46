/*
 * Turns ready-made routes into binary master variables, then offers SCIP the point that sets each
 * of them to 1. The customer rows and the fleet row in `state` must exist before the call, since
 * the coefficients go straight into them. The solution is built after the loop, when all columns
 * are in the problem.
 */
#include "heuristics/scip/StartingSolution.h"

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>

#include "pricing/Pricer.h"

namespace fleet {

SCIP_RETCODE addStartingSolution(SCIP* scip, PricerState& state, const std::vector<Route>& routes) {
    if (routes.empty())
        return SCIP_OKAY;
    const int rows = static_cast<int>(state.customerConstraints.size());
    std::vector<SCIP_VAR*> vars;
    for (const Route& route : routes) {
        std::vector<int> ids;
        for (const Stop& stop : route.path) {
            // The id indexes the customer rows below, so a stop outside them ends the call before
            // this route gets a variable.
            if (stop.customer < 0 || stop.customer >= rows)
                return SCIP_INVALIDDATA;
            ids.push_back(stop.customer);
        }
        char name[255];
        formatColumnName(ids, name);
        SCIP_VAR* var = nullptr;
        SCIP_CALL(SCIPcreateVar(scip, &var, name, 0.0, 1.0, route.routeCost, SCIP_VARTYPE_BINARY,
                                TRUE, FALSE, nullptr, nullptr, nullptr, nullptr, nullptr));
        SCIP_CALL(SCIPaddVar(scip, var));
        // As for a priced column: the bound 1 follows from the rows.
        SCIP_CALL(SCIPchgVarUbLazy(scip, var, 1.0));
        for (int id : ids)
            SCIP_CALL(SCIPaddCoefSetppc(scip, state.customerConstraints[id], var));
        SCIP_CALL(SCIPaddCoefLinear(scip, state.fleetConstraint, var, 1.0));
        // `ids` is moved away here, so its rows must be filled first.
        state.columns.push_back({var, std::move(ids)});
        vars.push_back(var);
        // The problem holds the variable; the handle in `columns` stays valid.
        SCIP_CALL(SCIPreleaseVar(scip, &var));
    }
    SCIP_SOL* sol = nullptr;
    SCIP_CALL(SCIPcreateSol(scip, &sol, nullptr));
    for (SCIP_VAR* var : vars)
        SCIP_CALL(SCIPsetSolVal(scip, sol, var, 1.0));
    SCIP_Bool stored = FALSE;
    SCIP_CALL(SCIPaddSolFree(scip, &sol, &stored));
    return SCIP_OKAY;
}

}  // namespace fleet
