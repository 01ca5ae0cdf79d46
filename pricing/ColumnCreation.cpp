#include <algorithm>
#include <cstdio>
#include <iostream>

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>

#include "network/CutSets.h"
#include "pricing/Pricer.h"

namespace fleet {

void formatColumnName(const std::vector<int>& customerIds, char (&name)[255]) {
    constexpr int kLongest = static_cast<int>(sizeof name) - 1;
    int length = std::snprintf(name, sizeof name, "x");
    for (int id : customerIds) {
        if (length >= kLongest)
            break;
        const int written = std::snprintf(name + length, sizeof name - length, "_%d", id);
        if (written < 0)
            break;
        length = std::min(length + written, kLongest);
    }
}

namespace {

const ArcBranchingConstraint* branchedArc(const ArcConstraintMatrix& matrix, int from, int to) {
    if (from >= static_cast<int>(matrix.size()))
        return nullptr;
    const auto& row = matrix[from];
    if (to >= static_cast<int>(row.size()) || !row[to].inUse())
        return nullptr;
    return &row[to];
}

// Our own capture of the new variable; a failed step still drops it. A failed
// release here can only be reported: the step that failed is returned already.
struct VariableCapture {
    SCIP* scip;
    SCIP_VAR* var = nullptr;
    ~VariableCapture() {
        if (var != nullptr) {
            const SCIP_RETCODE released = SCIPreleaseVar(scip, &var);
            if (released != SCIP_OKAY)
                SCIPerrorMessage("Error <%d> in function call\n", released);
        }
    }
};

SCIP_RETCODE addColumnCoefficients(SCIP* scip, PricerState& state, const std::vector<int>& ids,
                                   SCIP_VAR* var) {
    const int k = static_cast<int>(ids.size());
    for (int i = 0; i < k; ++i) {
        SCIP_CALL(SCIPaddCoefSetppc(scip, state.customerConstraints[ids[i]], var));
        if (i + 1 < k) {
            // Both entries of an arc are created together, so the upper one says it all.
            if (const ArcBranchingConstraint* forcing =
                    branchedArc(state.upperArcBranchingConstraints, ids[i], ids[i + 1])) {
                SCIP_CALL(SCIPaddCoefSetppc(scip, forcing->constraint, var));
                SCIP_CALL(SCIPaddCoefLinear(
                    scip, state.lowerArcBranchingConstarints[ids[i]][ids[i + 1]].constraint, var,
                    -1.0));
            }
        }
    }
    return SCIP_OKAY;
}

}  // namespace

SCIP_RETCODE addRouteColumn(SCIP* scip, PricerState& state, const Route& route) {
    std::vector<int> ids;
    ids.reserve(route.path.size());
    const int rows = static_cast<int>(state.customerConstraints.size());
    for (const Stop& stop : route.path) {
        if (stop.customer < 0 || stop.customer >= rows) {
            std::cerr << "Route visits customer " << stop.customer << " outside 0.." << rows - 1
                      << std::endl;
            return SCIP_INVALIDDATA;
        }
        ids.push_back(stop.customer);
    }
    char name[255];
    formatColumnName(ids, name);

    VariableCapture capture{scip};
    SCIP_CALL(SCIPcreateVar(scip, &capture.var, name, 0.0, 1.0, route.routeCost,
                            SCIP_VARTYPE_BINARY, FALSE, FALSE, nullptr, nullptr, nullptr, nullptr,
                            nullptr));
    SCIP_VAR* var = capture.var;
    // The bound 1 follows from the set-partitioning rows; keep it out of the LP.
    SCIP_CALL(SCIPchgVarUbLazy(scip, var, 1.0));
    SCIP_CALL(SCIPaddPricedVar(scip, var, 1.0));
    SCIP_CALL(addColumnCoefficients(scip, state, ids, var));

    if (state.search.model.fleet == Fleet::Sea) {
        for (const PricedColumn& existing : state.columns) {
            if (existing.customerIds != ids)
                continue;
            std::cout << "identical vars contained" << std::endl;
            // The dump is for reading, not for solving: when it cannot be
            // written the column is still completed, or the model would keep
            // a variable without its fleet-row coefficient.
            const SCIP_RETCODE written = SCIPwriteTransProblem(scip, "test.lp", "lp", FALSE);
            if (written != SCIP_OKAY)
                SCIPerrorMessage("Error <%d> in function call\n", written);
        }
    }
    for (const CutRow& cut : state.cuts) {
        const int32_t coefficient = cutCoefficient(cut.set, ids);
        if (coefficient > 0)
            SCIP_CALL(SCIPaddVarToRow(scip, cut.row, var, static_cast<double>(coefficient)));
    }
    state.columns.push_back({var, std::move(ids)});
    SCIP_CALL(SCIPaddCoefLinear(scip, state.fleetConstraint, var, 1.0));
    // The problem keeps the variable alive; the handle in `columns` stays valid.
    SCIP_CALL(SCIPreleaseVar(scip, &capture.var));
    return SCIP_OKAY;
}

}  // namespace fleet
