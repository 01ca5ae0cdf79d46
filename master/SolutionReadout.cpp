/*
 * Copies the outcome of a solve from SCIP into the result, reading the routes from the pricer's
 * own column list, so SCIP must still hold that pricer. The figures that need no pricer are
 * written first and stand even when the lookup by name or type fails.
 */
#include "master/SolutionReadout.h"

#include <objscip/objpricer.h>

#include "pricing/Pricer.h"

namespace fleet {

void readSolution(SCIP* scip, const char* pricerName, RunResult& result) {
    result.dualBound = SCIPgetDualbound(scip);
    result.scipGapPercent = SCIPgetGap(scip) * 100.0;
    result.nodes = SCIPgetNTotalNodes(scip);
    result.solution.clear();
    SCIP_SOL* best = SCIPgetBestSol(scip);
    result.hasSolution = best != nullptr;
    const auto* pricer = dynamic_cast<const Pricer*>(SCIPfindObjPricer(scip, pricerName));
    if (pricer == nullptr)
        return;
    result.columns = static_cast<int64_t>(pricer->columns.size());
    // SCIP's own count, the one its statistics show.
    result.pricedColumns = SCIPpricerGetNVarsFound(SCIPfindPricer(scip, pricerName));
    if (best == nullptr)
        return;
    for (const PricedColumn& column : pricer->columns) {
        // An integral value may be off by SCIP's tolerance: 0.9999999 counts as driven, 0.0000001
        // does not.
        if (SCIPgetSolVal(scip, best, column.variable) > 0.5) {
            result.solution.push_back({column.customerIds, SCIPvarGetObj(column.variable),
                                       SCIPvarGetName(column.variable)});
        }
    }
}

}  // namespace fleet
