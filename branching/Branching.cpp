/*
 * Branches on arcs between customers while SCIP solves a model whose columns are routes. SCIP
 * calls branchExecLp, which reaches the rule object through a global pointer, has it sum the
 * columns' LP values into arc flows and pick the arc with flow nearest one half, then creates one
 * child that forces the arc and one that forbids it. Each child gets a row and a record in the
 * pricer listing the arc decisions that hold there. A node must have its record before it is
 * branched on, because its children copy that list.
 */
#include "branching/Branching.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iostream>

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>

#include "pricing/Pricer.h"

namespace fleet {

// The callback is a plain function registered without rule data, so this pointer is its way to the
// object. The object constructed last wins.
Branching* currentBranching = nullptr;

Branching::Branching(SCIP* scip, PricerState& pricer_, double epsilon_)
    : scip::ObjBranchrule(scip, "branch rule", "branch rule", 1, -1, 1.0),
      pricer(pricer_),
      epsilon(epsilon_) {
    currentBranching = this;
}

Branching::~Branching() {
    // Cleared only if it still points here, so destroying an older object does not cut off a newer
    // one.
    if (currentBranching == this)
        currentBranching = nullptr;
}

// values[c] belongs to columns[c], and the flow of arc i to j lands at i * n + j. Two columns at
// 0.5 that both drive 2 to 3 give that arc a flow of 1.0. A column with fewer than two ids adds
// nothing.
void accumulateArcFlows(const std::vector<PricedColumn>& columns, const BitMatrix& feasibleArcs,
                        int n, const std::vector<double>& values, std::vector<double>& flow) {
    assert(static_cast<int>(feasibleArcs.size()) == n && values.size() == columns.size());
    flow.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::vector<int>& ids = columns[c].customerIds;
        for (std::size_t k = 0; k + 1 < ids.size(); ++k) {
            const int i = ids[k];
            const int j = ids[k + 1];
            assert(i >= 0 && i < n && j >= 0 && j < n);
            if (!feasibleArcs[i][j])
                continue;
            flow[static_cast<std::size_t>(i) * n + j] += values[c];
        }
    }
}

// Flows of 0.3 and 0.6 lie 0.2 and 0.1 from one half, so the second arc wins. The strict
// comparison keeps the first arc in row order on a tie. With no fractional flow the untouched
// BranchingArc is returned, which the caller tests for -1.
BranchingArc arcClosestToHalf(const std::vector<double>& flow, int n, double epsilon) {
    BranchingArc arc;
    double best = 0.5;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const double f = flow[static_cast<std::size_t>(i) * n + j];
            // Skips flows that count as 0 or 1 within the tolerance, and also flows above 1, which
            // repeated visits can produce.
            if (f < epsilon || f > 1 - epsilon)
                continue;
            const double d = f - 0.5 > 0 ? f - 0.5 : 0.5 - f;
            if (d < best) {
                best = d;
                arc = {i, j};
            }
        }
    }
    return arc;
}

bool Branching::selectBranchingArc() {
    branchStartCustomer = -1;
    branchEndCustomer = -1;
    const int n = pricer.search.numCustomers;
    std::vector<double> values;
    values.reserve(pricer.columns.size());
    for (const PricedColumn& column : pricer.columns) {
        // Pushed in column order, since the flow sum pairs values and columns by index.
        values.push_back(SCIPvarGetLPSol(column.variable));
    }
    std::vector<double> flow;
    accumulateArcFlows(pricer.columns, pricer.search.feasibleArcs, n, values, flow);
    const BranchingArc arc = arcClosestToHalf(flow, n, epsilon);
    branchStartCustomer = arc.start;
    branchEndCustomer = arc.end;
    if (branchStartCustomer == -1 || branchEndCustomer == -1) {
        std::cout << "no arc Branching con" << std::endl;
        return false;
    }
    return true;
}

namespace {

// How often the route drives the arc: an ng-route may drive it more than
// once, and its coefficient in the arc's rows counts each time, as the flows do.
int usesOfArc(const std::vector<int>& ids, int i, int j) {
    // For ids 1, 2, 1, 2 the arc from 1 to 2 counts 2 and the arc from 2 to 1 counts 1.
    int uses = 0;
    for (std::size_t k = 0; k + 1 < ids.size(); ++k)
        uses += static_cast<int>(ids[k] == i && ids[k + 1] == j);
    return uses;
}

int32_t nodeNumberOf(SCIP_NODE* node) { return static_cast<int32_t>(SCIPnodeGetNumber(node)); }

// Records hold 32-bit node numbers while SCIP's are 64-bit. A number out of range finds no record
// instead of wrapping onto that of another node.
const NodeBranchingRecord* recordOfNode(NodeRecords& records, int64_t nodeNumber) {
    if (nodeNumber < INT32_MIN || nodeNumber > INT32_MAX)
        return nullptr;
    return findNodeRecord(records, static_cast<int32_t>(nodeNumber));
}

}  // namespace

// Needs the arc that selectBranchingArc left in the two members. The current node's record is
// looked up before any child exists, so a missing one fails with the tree unchanged.
SCIP_RETCODE Branching::branchOnArc(SCIP* scip) {
    const int i = branchStartCustomer;
    const int j = branchEndCustomer;
    const int64_t nodeNumber = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
    const NodeBranchingRecord* parent = recordOfNode(pricer.nodeRecords, nodeNumber);
    if (parent == nullptr) {
        reportMissingNodeRecord(nodeNumber);
        return SCIP_ERROR;
    }
    assert(i >= 0 && j >= 0 && i < static_cast<int>(pricer.upperArcBranchingConstraints.size()) &&
           j < static_cast<int>(pricer.upperArcBranchingConstraints.size()));

    SCIP_NODE* forcingChild = nullptr;
    SCIP_NODE* forbiddingChild = nullptr;
    // Both children get the same selection priority and estimate, so neither is preferred through
    // these values.
    SCIP_CALL(SCIPcreateChild(scip, &forcingChild, 1.0, 1.0));
    SCIP_CALL(SCIPcreateChild(scip, &forbiddingChild, 1.0, 1.0));
    // Copied before the record list grows, which may move the parent's record.
    NodeBranchingRecord forcingRecord{nodeNumberOf(forcingChild), parent->arcConstraints};
    NodeBranchingRecord forbiddingRecord{nodeNumberOf(forbiddingChild), parent->arcConstraints};

    // Each arc has one slot per direction of the branch for the whole tree, and the two are filled
    // together. Being references, they also show whether the rows already exist.
    ArcBranchingConstraint& upper = pricer.upperArcBranchingConstraints[i][j];
    ArcBranchingConstraint& lower = pricer.lowerArcBranchingConstarints[i][j];
    if (!upper.inUse() && !lower.inUse()) {
        std::vector<SCIP_VAR*> onArc;
        for (const PricedColumn& column : pricer.columns) {
            for (int k = usesOfArc(column.customerIds, i, j); k > 0; --k)
                onArc.push_back(column.variable);
        }
        char name[255];

        SCIPsnprintf(name, 255, "arc_u_%d_%d", i, j);
        SCIP_CONS* forcing = nullptr;
        // A set covering row asks that the columns driving the arc sum to at least 1, which forces
        // the arc.
        SCIP_CALL(SCIPcreateConsBasicSetcover(scip, &forcing, name, 0, nullptr));
        // Modifiable tells SCIP that columns priced later may still join the row, so it must not
        // draw conclusions from the present ones alone, for instance when the row is still empty.
        SCIP_CALL(SCIPsetConsModifiable(scip, forcing, TRUE));
        SCIP_CALL(SCIPsetConsLocal(scip, forcing, TRUE));
        for (SCIP_VAR* var : onArc)
            SCIP_CALL(SCIPaddCoefSetppc(scip, forcing, var));
        // A child without its row would not enforce the branch.
        SCIP_CALL(SCIPaddConsNode(scip, forcingChild, forcing, nullptr));
        const ArcBranchingConstraint forcingEntry(i, j, true, forcing);
        forcingRecord.arcConstraints.push_back(forcingEntry);
        // The slot lets a later branching on this arc find the row and attach it again instead of
        // building a second one.
        storeArcConstraint(pricer.upperArcBranchingConstraints, forcingEntry);
        pricer.nodeRecords.push_back(std::move(forcingRecord));

        SCIPsnprintf(name, 255, "arc_l_%d_%d", i, j);
        SCIP_CONS* forbidding = nullptr;
        // The row reads 0 <= -(sum of columns on the arc), so nonnegative columns on it must all
        // be 0. The last two TRUE flags make it local and modifiable, like the forcing row.
        SCIP_CALL(SCIPcreateConsLinear(scip, &forbidding, name, 0, nullptr, nullptr, 0.0,
                                       SCIPinfinity(scip), TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE,
                                       FALSE, FALSE, FALSE));
        for (SCIP_VAR* var : onArc) {
            // A column listed twice ends up with coefficient -2, matching its two uses of the arc.
            SCIP_CALL(SCIPaddCoefLinear(scip, forbidding, var, -1.0));
        }
        SCIP_CALL(SCIPaddConsNode(scip, forbiddingChild, forbidding, nullptr));
        const ArcBranchingConstraint forbiddingEntry(i, j, false, forbidding);
        forbiddingRecord.arcConstraints.push_back(forbiddingEntry);
        storeArcConstraint(pricer.lowerArcBranchingConstarints, forbiddingEntry);
    } else {
        // Branched on before elsewhere in the tree: every column using the arc
        // is already in both constraints, so they are attached again as they are.
        SCIP_CALL(SCIPaddConsNode(scip, forcingChild, upper.constraint, nullptr));
        forcingRecord.arcConstraints.push_back(upper);
        pricer.nodeRecords.push_back(std::move(forcingRecord));
        SCIP_CALL(SCIPaddConsNode(scip, forbiddingChild, lower.constraint, nullptr));
        forbiddingRecord.arcConstraints.push_back(lower);
    }
    // Both cases above push the forcing record first and leave the forbidding one to this line.
    pricer.nodeRecords.push_back(std::move(forbiddingRecord));
    return SCIP_OKAY;
}

SCIP_RETCODE includeArcBranchingRule(SCIP* scip) {
    SCIP_BRANCHRULE* rule = nullptr;
    // The -1 sets no depth limit and the 1.0 no limit on the bound distance. The final nullptr
    // means no rule data.
    SCIP_CALL(SCIPincludeBranchruleBasic(scip, &rule, "BranchRule", "Meine Branch rule", 100000, -1,
                                         1.0, nullptr));
    SCIP_CALL(SCIPsetBranchruleExecLp(scip, rule, branchExecLp));
    return SCIP_OKAY;
}

// Runs on a node's LP solution and reports success only once both children have their rows and
// records.
SCIP_DECL_BRANCHEXECLP(branchExecLp) {
    (void)branchrule;
    (void)allowaddcons;
    if (currentBranching == nullptr) {
        std::cerr << "Arc branching was asked for without its branching object" << std::endl;
        return SCIP_ERROR;
    }
    Branching& branching = *currentBranching;
    const int64_t nodeNumber = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
    if (recordOfNode(branching.pricer.nodeRecords, nodeNumber) == nullptr) {
        reportMissingNodeRecord(nodeNumber);
        return SCIP_ERROR;
    }
    // Without a fractional arc there is nothing to split on, and the error code returned stops the
    // solve instead of passing the node to another rule.
    if (!branching.selectBranchingArc()) {
        std::cout << "No node or arc branching candidate" << std::flush;
        return SCIP_BRANCHERROR;
    }
    // Children without their records or rows would be priced wrongly: a
    // failure ends the solve.
    SCIP_CALL(branching.branchOnArc(scip));
    *result = SCIP_BRANCHED;
    return SCIP_OKAY;
}

}  // namespace fleet
