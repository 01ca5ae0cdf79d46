#pragma once

// The independent check of the branch-and-price optimum: every elementary
// route that the label extension accepts (on the windows the search reads,
// cut to the depot's closing time where it binds), priced by the project's
// cost code,
// and the set-partitioning problem with exactly v routes over all of them,
// solved by SCIP as a plain MIP.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <scip/scip.h>
#include <scip/scipdefplugins.h>

#include "driver/ProgramVariant.h"
#include "instance/InstanceData.h"
#include "labelling/CostCurve.h"
#include "labelling/Extension.h"
#include "network/DepotClosing.h"
#include "network/SearchInput.h"
#include "run/FleetSize.h"
#include "support/RunProgram.h"

namespace fleet::testing {

struct RouteEnumeration {
    std::map<uint32_t, double> cheapest;  // customer set -> cheapest route over it
    long routes = 0;                      // accepted customer sequences
    long unpriced = 0;                    // sequences whose route cost was never set
};

class RouteEnumerator {
  public:
    RouteEnumerator(const InstanceData& data, int n, const ProgramVariant& variant)
        : n_(n),
          model_(variant.costModel(data)),
          customers_(withinClosingTime(data.customers, model_)),
          arcs_(arcsFor(data, n, model_)),
          duals_(PricingDuals::none(static_cast<int>(data.customers.size()))),
          maker_(customers_, model_, arcs_.lowerSpeedArcs, arcs_.feasibleArcs,
                 static_cast<double>(data.vehicleCapacity)) {}

    RouteEnumeration run() {
        RouteEnumeration result;
        Label label;
        for (const Customer& c : customers_) {
            if (c.id < 0 || c.id >= n_ || !arcs_.feasibleArcs[c.id][c.id])
                continue;
            // As in the search, a first customer the extension refuses (capacity, or out
            // of reach at the top speed) starts no route.
            if (!maker_.root(c.id, duals_, label))
                continue;
            maker_.price(label, false);
            grow(label, uint32_t{1} << c.id, result);
        }
        return result;
    }

  private:
    static ArcMatrices arcsFor(const InstanceData& data, int n, const CostModel& model) {
        return buildArcMatrices(data.customers, n, model);
    }

    void grow(const Label& label, uint32_t set, RouteEnumeration& result) {
        ++result.routes;
        if (label.routeCost == 0.0) {
            ++result.unpriced;
        } else {
            auto [it, fresh] = result.cheapest.emplace(set, label.routeCost);
            if (!fresh && label.routeCost < it->second)
                it->second = label.routeCost;
        }
        Label next;
        for (const Customer& u : customers_) {
            if (u.id < 0 || u.id >= n_ || label.visits(u.id))
                continue;
            if (!arcs_.feasibleArcs[label.lastCustomer()][u.id])
                continue;
            if (!maker_.extend(label, u.id, duals_, next))
                continue;
            maker_.price(next, false);
            grow(next, set | (uint32_t{1} << u.id), result);
        }
    }

    int n_;
    CostModel model_;
    std::vector<Customer> customers_;  // as the search reads them
    ArcMatrices arcs_;
    PricingDuals duals_;
    LabelMaker maker_;
};

// The set-partitioning optimum with exactly v routes (or as many as `fleet`
// allows); nothing when infeasible.
inline std::optional<double> setPartitioningOptimum(const RouteEnumeration& routes, int n,
                                                    FleetSize fleet) {
    SCIP* scip = nullptr;
    EXPECT_EQ(SCIPcreate(&scip), SCIP_OKAY);
    EXPECT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
    SCIPsetMessagehdlrQuiet(scip, TRUE);
    EXPECT_EQ(SCIPcreateProbBasic(scip, "check"), SCIP_OKAY);
    std::vector<SCIP_VAR*> vars;
    std::vector<std::vector<SCIP_VAR*>> inRow(n);
    for (const auto& [set, cost] : routes.cheapest) {
        SCIP_VAR* var = nullptr;
        EXPECT_EQ(SCIPcreateVarBasic(scip, &var, nullptr, 0.0, 1.0, cost, SCIP_VARTYPE_BINARY),
                  SCIP_OKAY);
        EXPECT_EQ(SCIPaddVar(scip, var), SCIP_OKAY);
        vars.push_back(var);
        for (int i = 0; i < n; ++i) {
            if (set >> i & 1u)
                inRow[i].push_back(var);
        }
    }
    std::vector<SCIP_CONS*> conss;
    for (int i = 0; i < n; ++i) {
        SCIP_CONS* cons = nullptr;
        EXPECT_EQ(SCIPcreateConsBasicSetpart(scip, &cons, ("S" + std::to_string(i)).c_str(),
                                             static_cast<int>(inRow[i].size()), inRow[i].data()),
                  SCIP_OKAY);
        conss.push_back(cons);
    }
    SCIP_CONS* fleetRow = nullptr;
    std::vector<double> ones(vars.size(), 1.0);
    EXPECT_EQ(SCIPcreateConsBasicLinear(scip, &fleetRow, "R0", static_cast<int>(vars.size()),
                                        vars.data(), ones.data(), fleet.fewest, fleet.most),
              SCIP_OKAY);
    conss.push_back(fleetRow);
    for (SCIP_CONS*& cons : conss) {
        EXPECT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
        EXPECT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
    }
    for (SCIP_VAR*& var : vars)
        EXPECT_EQ(SCIPreleaseVar(scip, &var), SCIP_OKAY);
    EXPECT_EQ(SCIPsolve(scip), SCIP_OKAY);
    std::optional<double> optimum;
    if (SCIPgetStatus(scip) == SCIP_STATUS_OPTIMAL)
        optimum = SCIPgetPrimalbound(scip);
    EXPECT_TRUE(optimum || SCIPgetStatus(scip) == SCIP_STATUS_INFEASIBLE);
    EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
    return optimum;
}

// What a program run reports: the results line and, from SCIP's summary in
// the output, the primal bound at full precision and the node count.
struct ReportedRun {
    int exitStatus = -1;
    std::vector<std::string> fields;  // the results line
    double primalBound = 0.0;
    long nodes = -1;
    std::string out;
};

inline ReportedRun runSolver(const std::string& program, const std::string& resultsPrefix,
                             const std::string& instance, int n, int v, double seconds,
                             const TempDir& dir, std::vector<std::string> options = {}) {
    ReportedRun run;
    for (const std::string& a :
         {instance, std::to_string(n), std::to_string(v), std::to_string(seconds)}) {
        options.push_back(a);
    }
    const ProgramRun done = runProgram(program, options, dir.path());
    run.exitStatus = done.exitStatus;
    run.out = done.out + done.err;
    const auto files = dir.filesStartingWith(resultsPrefix);
    if (files.size() == 1) {
        const auto lines = splitLines(readFile(dir.file(files[0])));
        if (lines.size() >= 2)
            run.fields = splitTabs(lines.back());
    }
    std::smatch match;
    if (std::regex_search(done.out, match, std::regex(R"(Primal Bound\s*:\s*([-+0-9.e]+))"))) {
        run.primalBound = std::stod(match[1]);
    }
    if (std::regex_search(done.out, match, std::regex(R"(Solving Nodes\s*:\s*([0-9]+))"))) {
        run.nodes = std::stol(match[1]);
    }
    return run;
}

}  // namespace fleet::testing
