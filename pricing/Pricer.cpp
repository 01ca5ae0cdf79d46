#include "pricing/Pricer.h"

#include <cstdint>
#include <iostream>
#include <limits>

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>

#include "labelling/Search.h"
#include "master/ScipCall.h"

namespace fleet {

Pricer::Pricer(SCIP* scip, const char* name, Fleet fleet, int numCustomers, double lowerSpeed,
               double costOptimalSpeed, double upperSpeed, std::vector<Customer> customers,
               BitMatrix feasibleArcs, BitMatrix lowerSpeedArcs,
               std::vector<SCIP_CONS*> customerConstraints, SCIP_CONS* fleetConstraint,
               double epsilon, int maxRoutesPerCall,
               ArcConstraintMatrix& upperArcBranchingConstraints,
               ArcConstraintMatrix& lowerArcBranchingConstarints, NodeRecords& nodeRecords,
               double reductionShare, int vehicleCapacity, double driverCostPerSecond,
               long startClock, double timeLimit)
    : scip::ObjPricer(scip, name, kPricerDescription, 0, TRUE),
      PricerState(fleet, numCustomers, lowerSpeed, costOptimalSpeed, upperSpeed,
                  std::move(customers), std::move(feasibleArcs), std::move(lowerSpeedArcs),
                  std::move(customerConstraints), fleetConstraint, epsilon, maxRoutesPerCall,
                  upperArcBranchingConstraints, lowerArcBranchingConstarints, nodeRecords,
                  reductionShare, vehicleCapacity, driverCostPerSecond, startClock, timeLimit) {}

SCIP_DECL_PRICERINIT(Pricer::scip_init) {
    (void)pricer;
    return transformPricerHandles(scip, *this);
}

SCIP_DECL_PRICERREDCOST(Pricer::scip_redcost) {
    (void)pricer;
    (void)lowerbound;
    (void)stopearly;
    *result = SCIP_SUCCESS;
    bool exactSearchCut = false;
    FLEET_SCIP_CALL(priceRoutes(scip, false, exactSearchCut));
    // A search cut short by the time limit has not shown that no improving
    // column is left, so the node's LP value must not count as its bound.
    if (exactSearchCut)
        *result = SCIP_DIDNOTRUN;
    return SCIP_OKAY;
}

SCIP_DECL_PRICERFARKAS(Pricer::scip_farkas) {
    (void)pricer;
    bool exactSearchCut = false;
    FLEET_SCIP_CALL(priceRoutes(scip, true, exactSearchCut));
    // Likewise an infeasible LP is not proven infeasible by a cut-short search:
    // without this SCIP would report a feasible problem as infeasible.
    if (exactSearchCut)
        *result = SCIP_DIDNOTRUN;
    return SCIP_OKAY;
}

SCIP_RETCODE Pricer::priceRoutes(SCIP* scip, bool farkas, bool& exactSearchCut) {
    exactSearchCut = false;
    const double fleetDual = farkas ? SCIPgetDualfarkasLinear(scip, fleetConstraint)
                                    : SCIPgetDualsolLinear(scip, fleetConstraint);
    const int64_t nodeNumber = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
    // Nothing below appends to the node records, so the reference stays valid.
    NodeBranchingRecord* record = nodeRecordForPricing(nodeRecords, nodeNumber);
    if (record == nullptr) {
        reportMissingNodeRecord(nodeNumber);
        return SCIP_ERROR;
    }
    std::vector<double> pi;
    collectCustomerDuals(scip, *this, *record, farkas, pi);
    const bool isRoot = nodeNumber == 1;

    RouteList routeList;
    {
        BitMatrix graph =
            buildHeuristicPricingGraph(feasibleArcs, pi, fleetDual, numCustomers,
                                       record->arcConstraints, epsilon, reductionShare, customers);
        LabelPools labelsAtCustomer(numCustomers);
        generateRoutes(*this, pi, fleetDual, labelsAtCustomer, graph, *record, farkas, routeList,
                       isRoot, true);
    }
    if (routeList.empty() || !(routeList.front().reducedCost < -epsilon)) {
        BitMatrix graph = buildPricingGraph(feasibleArcs, pi, fleetDual, numCustomers,
                                            record->arcConstraints, epsilon, fleet);
        LabelPools labelsAtCustomer(numCustomers);
        exactSearchCut = !generateRoutes(*this, pi, fleetDual, labelsAtCustomer, graph, *record,
                                         farkas, routeList, isRoot, false);
    }
    if (!routeList.empty() && routeList.front().reducedCost <= -epsilon) {
        for (const Route& route : routeList) {
            // A failed column has been reported; the others are still worth adding.
            if (route.reducedCost <= -epsilon)
                (void)addColumn(scip, route);
        }
    }
    return SCIP_OKAY;
}

SCIP_RETCODE Pricer::addColumn(SCIP* scip, const Route& route) {
    return addRouteColumn(scip, *this, route);
}

SCIP_RETCODE transformPricerHandles(SCIP* scip, PricerState& state) {
    FLEET_SCIP_CALL(SCIPgetTransformedCons(scip, state.fleetConstraint, &state.fleetConstraint));
    for (SCIP_CONS*& cons : state.customerConstraints) {
        FLEET_SCIP_CALL(SCIPgetTransformedCons(scip, cons, &cons));
    }
    for (PricedColumn& column : state.columns) {
        FLEET_SCIP_CALL(SCIPgetTransformedVar(scip, column.variable, &column.variable));
    }
    return SCIP_OKAY;
}

NodeBranchingRecord* nodeRecordForPricing(NodeRecords& records, int64_t nodeNumber) {
    if (nodeNumber == 1 && records.empty())
        records.push_back({1, {}});
    if (nodeNumber < std::numeric_limits<int32_t>::min() ||
        nodeNumber > std::numeric_limits<int32_t>::max()) {
        return nullptr;
    }
    return findNodeRecord(records, static_cast<int32_t>(nodeNumber));
}

void collectCustomerDuals(SCIP* scip, const PricerState& state, const NodeBranchingRecord& record,
                          bool farkas, std::vector<double>& pi) {
    auto dual = [&](SCIP_CONS* cons) {
        return farkas ? SCIPgetDualfarkasSetppc(scip, cons) : SCIPgetDualsolSetppc(scip, cons);
    };
    const int n = state.numCustomers;
    pi.assign(n, 0.0);
    for (const ArcBranchingConstraint& entry : record.arcConstraints) {
        if (!entry.isUpper)
            continue;
        if (entry.idStartCustomer < 0 || entry.idStartCustomer >= n)
            continue;
        pi[entry.idStartCustomer] -= dual(entry.constraint);
    }
    for (int j = 0; j < n && j < static_cast<int>(state.customerConstraints.size()); ++j) {
        pi[j] -= dual(state.customerConstraints[j]);
    }
}

void reportMissingNodeRecord(int64_t nodeNumber) {
    std::cout << "No branching record for node " << nodeNumber << std::endl;
}

}  // namespace fleet
