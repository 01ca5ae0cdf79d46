// The program against every elementary route of small generated instances,
// enumerated and priced at their least cost apart from the program
// (support/RouteTree.h), with reduced costs written out by the test: what a
// prefix's completion bound promises (no route through it has a lower reduced
// cost), what the least route bound promises (no route at all has), what the
// route pricing gives each route, and the same answers once the customers sit
// at indices past the first word of a visited set. The bounds also hold for
// every ng-route of a search that remembers a few customers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "labelling/ArcFixing.h"
#include "labelling/CompletionBound.h"
#include "labelling/Extension.h"
#include "labelling/RouteSchedule.h"
#include "labelling/Search.h"
#include "labelling/SearchFixtures.h"
#include "support/RouteTree.h"

namespace fleet {
namespace {

using testing::DualTerms;
using testing::RouteNode;
using testing::RouteTree;

// --- The program's interfaces, called in one place ----------------------------

// The cut duals of `d` as the program takes them.
CutDuals cutDualsOf(const DualTerms& d) {
    CutDuals cuts;
    cuts.n = static_cast<int>(d.pi.size());
    for (const auto& row : d.arc)
        cuts.values.insert(cuts.values.end(), row.begin(), row.end());
    for (std::size_t r = 0; r < d.subsetRows.size(); ++r)
        cuts.addSubsetRow(d.subsetRows[r], d.charges[r],
                          r < d.memories.size() ? d.memories[r] : std::vector<uint8_t>{});
    return cuts;
}

// The duals of `d` as a pricing call takes them.
PricingDuals pricingDualsOf(const DualTerms& d) {
    const CutDuals cuts = cutDualsOf(d);
    return testing::dualsOf(d.pi, d.fleetDual, d.farkas, &cuts);
}

// The bounds built for one set of duals on one graph, and the two questions
// asked of them: the bound of a route's prefix (the label the search holds at
// its end, with what its path surely costs and its dual cost) and the least
// bound of any route.
class BoundsUnderTest {
  public:
    BoundsUnderTest(const SearchInput& in, const BitMatrix& graph, const DualTerms& d)
        : in_(in), cuts_(cutDualsOf(d)) {
        bounds_.prepare(in.model, in.customers, graph, d.pi, in.vehicleCapacity, d.farkas,
                        in.tuning.bounds, cuts_.empty() ? nullptr : &cuts_);
        bounds_.build();
    }

    double ofPrefix(const std::vector<int>& ids, double dualCost) const {
        Label label;
        label.visited.assign(in_.wordsPerRow, 0);
        for (int id : ids) {
            const Customer& c = in_.customers[id];
            label.prefix =
                label.path.empty()
                    ? rootPrefix(in_.model, c)
                    : extendPrefix(in_.model, label.prefix, in_.customers[label.lastCustomer()], c);
            label.path.push_back(stopAt(in_.customers, label.lastCustomer(), id));
            label.load += c.demand;
            // An ng-route's label keeps what its last customer remembers.
            if (!in_.ngMemory.empty()) {
                for (std::size_t w = 0; w < label.visited.size(); ++w)
                    label.visited[w] &= in_.ngMemory[id][w];
            }
            setBit(label.visited.data(), id);
        }
        label.dualCost = dualCost;
        return bounds_.routeBound(label);
    }
    double leastRoute(const BitMatrix& graph, double fleetDual) const {
        return bounds_.leastRouteBound(graph, fleetDual);
    }

  private:
    const SearchInput& in_;
    CutDuals cuts_;
    CompletionBounds bounds_;
};

// The search's graph for these duals: the exact arc reduction.
BitMatrix graphOf(const SearchInput& in, const DualTerms& d) {
    return buildPricingGraph(in.feasibleArcs, closingDuals(d.pi, cutDualsOf(d)), d.fleetDual,
                             in.numCustomers, {}, in.model);
}

struct BestRoute {
    std::vector<int> ids;  // empty when no route has a negative reduced cost
    double reducedCost = 0.0;
    double routeCost = 0.0;
};

// The exact search on that graph at the root: its best route.
BestRoute searchBest(const SearchInput& in, const DualTerms& d) {
    BitMatrix graph = graphOf(in, d);
    RouteList routes;
    EXPECT_TRUE(testing::searchRoutes(in, graph, pricingDualsOf(d), routes, {},
                                      testing::searchHow(true, false)));
    BestRoute best;
    if (routes.empty())
        return best;
    best.ids = customerIdsOf(routes.front());
    best.reducedCost = routes.front().reducedCost;
    best.routeCost = routes.front().routeCost;
    return best;
}

// What a solution's route is priced at (NaN where the pricing refuses it),
// and which schedule prices it.
double priceOf(const SearchInput& in, const std::vector<int>& ids, CostSource* source = nullptr) {
    const RouteSchedule s = scheduleBehindCost(in.customers, ids, in.model, in.lowerSpeedArcs);
    if (source != nullptr)
        *source = s.source;
    const bool priced = s.source != CostSource::NotExtendable && s.source != CostSource::Unpriced;
    return priced ? s.routeCost : std::nan("");
}

// --- Instances, duals and the checks ------------------------------------------------

struct InstanceCase {
    Fleet fleet;
    uint32_t seed;
    int customers;
    int capacityInDemands;  // vehicle capacity in units of the largest demand
    double width;           // of the windows, as a share of the horizon
    double closing = 0.0;   // the depot's closing time as a share of the horizon; 0: never
};

// Tight to wide windows, two to three customers' worth of capacity; a depot
// that closes early enough that some routes are late whatever their speed
// and others must hurry home.
const std::vector<InstanceCase>& instanceTable() {
    static const std::vector<InstanceCase> table = {
        {Fleet::Road, 101, 9, 3, 0.25},      {Fleet::Road, 113, 10, 2, 0.35},
        {Fleet::Road, 103, 11, 3, 0.15},     {Fleet::Sea, 201, 9, 3, 0.3},
        {Fleet::Sea, 202, 10, 2, 0.6},       {Fleet::Sea, 212, 11, 2, 0.25},
        {Fleet::Road, 101, 9, 3, 0.25, 0.8}, {Fleet::Sea, 201, 9, 3, 0.3, 0.7},
    };
    return table;
}

GeneratedInstance generatedOf(const InstanceCase& c) {
    GeneratorOptions o =
        c.fleet == Fleet::Road ? GeneratorOptions{} : maritimeOptions(c.seed, c.customers);
    o.seed = c.seed;
    o.customers = c.customers;
    o.capacity = o.maxDemand * c.capacityInDemands;
    o.minWidth = static_cast<int>(o.horizon * c.width * 0.5);
    o.maxWidth = static_cast<int>(o.horizon * c.width);
    return generateInstance(o);
}

// The search's input; the depot closes at `closing` x its due time when given.
SearchInput inputOf(const InstanceData& data, Fleet fleet, double closing = 0.0) {
    CostModel model = costModelFor(fleet, data);
    if (closing > 0.0)
        model.closingTime = closing * *data.depotDueTime;
    const int n = static_cast<int>(data.customers.size());
    SearchInput in = makeSearchInput(data, n, model, buildArcMatrices(data.customers, n, model));
    in.maxRoutesPerCall = 5;
    return in;
}

SearchInput inputOf(const GeneratedInstance& g, Fleet fleet) {
    return inputOf(testing::readGenerated(g, fleet), fleet);
}

// A grid of a minute or of 0.4 maritime hours: routes are checked against
// costs of schedules the model allows, so a coarser grid only makes the
// checks a little weaker.
double treeStep(Fleet fleet) { return fleet == Fleet::Road ? 60.0 : 0.4; }

struct Enumerated {
    std::string name;
    SearchInput in;
    RouteTree tree;
    std::vector<std::vector<int>> ids;  // by node
    std::vector<double> price;          // the program's, by node
    std::vector<CostSource> source;     // of the program's price, by node
};

// The routes over `arcs` on the instance's own windows `customers` (those
// the search reads are cut to the depot's closing time): a route that cannot
// be back in time costs infinity in the tree. With an ng-memory in the
// input, its ng-routes.
Enumerated enumerated(const std::string& name, SearchInput in,
                      const std::vector<Customer>& customers, const BitMatrix& arcs) {
    Enumerated e{name, std::move(in), {}, {}, {}, {}};
    e.tree = testing::enumerateRoutes(customers, arcs, e.in.vehicleCapacity, e.in.model,
                                      treeStep(e.in.model.fleet), 200000,
                                      e.in.ngMemory.empty() ? nullptr : &e.in.ngMemory);
    EXPECT_TRUE(e.tree.complete) << name;
    for (std::size_t i = 0; i < e.tree.nodes.size(); ++i) {
        e.ids.push_back(e.tree.idsOf(static_cast<int32_t>(i)));
        e.source.emplace_back();
        e.price.push_back(priceOf(e.in, e.ids.back(), &e.source.back()));
    }
    return e;
}

// `ngSize` 0: elementary routes; else ng-routes remembering that many customers.
std::vector<Enumerated> enumeratedTable(Fleet fleet, int ngSize = 0) {
    std::vector<Enumerated> out;
    for (const InstanceCase& c : instanceTable()) {
        if (c.fleet != fleet)
            continue;
        std::ostringstream name;
        name << (fleet == Fleet::Road ? "road" : "sea") << " seed " << c.seed << " customers "
             << c.customers;
        if (c.closing > 0.0)
            name << " closing at " << c.closing;
        const InstanceData data = testing::readGenerated(generatedOf(c), fleet);
        SearchInput in = inputOf(data, fleet, c.closing);
        buildNgMemory(in, ngSize);
        if (ngSize > 0)
            name << " ng " << ngSize;
        const BitMatrix arcs =
            buildFeasibleArcs(data.customers, static_cast<int>(data.customers.size()), in.model);
        out.push_back(enumerated(name.str(), std::move(in), data.customers, arcs));
    }
    return out;
}

enum class Cuts { None, ArcsAndSubsetRows };

// Duals that make a good share of the routes pay: each customer's pi about
// what serving it alone costs (some left at 0, so the arc reduction drops
// them), and, when asked, credits on the arcs into a few customer sets with
// pi raised to match, and subset rows that charge a route.
DualTerms drawDuals(const Enumerated& e, std::mt19937& rng, bool farkas, Cuts cuts) {
    const int n = e.in.numCustomers;
    auto uniform = [&] { return rng() / 4294967296.0; };
    std::vector<double> alone(n, 0.0);
    double scale = 0.0;
    for (const RouteNode& node : e.tree.nodes) {
        if (node.parent < 0 && std::isfinite(node.cost)) {
            alone[node.customer] = node.cost;
            scale = std::max(scale, node.cost);
        }
    }
    DualTerms d;
    d.farkas = farkas;
    d.pi.resize(n);
    for (int j = 0; j < n; ++j)
        d.pi[j] = uniform() < 0.15 ? 0.0 : -alone[j] * (0.3 + 0.9 * uniform());
    d.fleetDual = scale * (uniform() - 0.6);
    if (cuts == Cuts::None)
        return d;
    d.arc.assign(n + 1, std::vector<double>(n, 0.0));
    for (int k = 0, sets = 1 + static_cast<int>(uniform() * 3); k < sets; ++k) {
        std::vector<uint8_t> member(n);
        for (uint8_t& m : member)
            m = uniform() < 0.5;
        const double credit = 0.4 * scale * uniform();
        for (int from = -1; from < n; ++from) {
            for (int to = 0; to < n; ++to) {
                if (member[to] && (from < 0 || !member[from]))
                    d.arc[from < 0 ? n : from][to] -= credit;
            }
        }
    }
    for (double& p : d.pi) {
        if (uniform() < 0.3)
            p = std::max(p, 0.0) + 0.1 * scale * uniform();
    }
    for (int k = 0, rows = static_cast<int>(uniform() * 8); k < rows; ++k) {
        std::array<int32_t, 3> triple{};
        for (int32_t& c : triple)
            c = static_cast<int32_t>(uniform() * n);
        if (triple[0] != triple[1] && triple[0] != triple[2] && triple[1] != triple[2]) {
            d.subsetRows.push_back(triple);
            d.charges.push_back(scale * uniform());
        }
    }
    // Half the draws give each row a memory of about half the customers.
    if (!d.subsetRows.empty() && uniform() < 0.5) {
        for (std::size_t r = 0; r < d.subsetRows.size(); ++r) {
            std::vector<uint8_t> memory(n);
            for (uint8_t& m : memory)
                m = uniform() < 0.5;
            d.memories.push_back(memory);
        }
    }
    return d;
}

struct BoundCheck {
    int violations = 0;  // prefixes whose bound lies above a route through them
    std::string firstViolation;
    double best = std::numeric_limits<double>::infinity();  // least reduced cost on the graph
    double least = 0.0;                                     // the least route bound
};

bool above(double bound, double reducedCost) {
    return bound > reducedCost + 1e-9 * (1.0 + std::fabs(reducedCost));
}

// Every prefix on the graph against the least reduced cost of the routes
// through it. A route costs the least of the oracle's schedule and the
// program's price: the search compares bounds with the latter.
BoundCheck checkBounds(const Enumerated& e, const DualTerms& d) {
    const RouteTree& tree = e.tree;
    const BitMatrix graph = graphOf(e.in, d);
    const BoundsUnderTest bounds(e.in, graph, d);
    const std::size_t size = tree.nodes.size();
    std::vector<uint8_t> onGraph(size, 0);
    std::vector<double> dual(size), below(size);
    for (std::size_t i = 0; i < size; ++i) {
        const RouteNode& node = tree.nodes[i];
        const int p = node.parent;
        onGraph[i] = p < 0 ? graph[node.customer][node.customer]
                           : onGraph[p] && graph[tree.nodes[p].customer][node.customer];
        if (!onGraph[i])
            continue;
        dual[i] = d.of(e.ids[i]);
        const double cost = std::isnan(e.price[i]) ? node.cost : std::min(node.cost, e.price[i]);
        // A path that cannot be back by the closing time is no route.
        below[i] = !std::isfinite(cost) ? cost : d.farkas ? dual[i] : dual[i] + cost;
    }
    // Depth first: a node's routes are its own and those of the nodes after it.
    for (std::size_t i = size; i-- > 0;) {
        const int p = tree.nodes[i].parent;
        if (onGraph[i] && p >= 0)
            below[p] = std::min(below[p], below[i]);
    }
    BoundCheck out;
    for (std::size_t i = 0; i < size; ++i) {
        if (!onGraph[i])
            continue;
        if (tree.nodes[i].parent < 0)
            out.best = std::min(out.best, below[i]);
        const std::vector<int>& ids = e.ids[i];
        const double bound = bounds.ofPrefix(ids, dual[i]);
        if (above(bound, below[i]) && out.violations++ == 0) {
            std::ostringstream s;
            s << "prefix";
            for (int id : ids)
                s << " " << id;
            s << ": bound " << bound << " above " << below[i];
            out.firstViolation = s.str();
        }
    }
    out.least = bounds.leastRoute(graph, d.fleetDual);
    return out;
}

// Two draws of duals for each of exact and Farkas pricing, without and with
// cut duals, on each instance of the fleet's table.
void checkBoundsOnTable(Fleet fleet, int ngSize = 0) {
    int repeating = 0;  // instances with routes that come back to a customer
    for (const Enumerated& e : enumeratedTable(fleet, ngSize)) {
        repeating += std::any_of(e.ids.begin(), e.ids.end(), [](std::vector<int> ids) {
            std::sort(ids.begin(), ids.end());
            return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
        });
        std::mt19937 rng(static_cast<uint32_t>(e.tree.nodes.size()));
        int improving = 0;
        for (bool farkas : {false, true}) {
            for (Cuts cuts : {Cuts::None, Cuts::ArcsAndSubsetRows}) {
                for (int draw = 0; draw < 2; ++draw) {
                    const std::string name = e.name + (farkas ? " farkas" : " exact") +
                                             (cuts == Cuts::None ? "" : " with cut duals");
                    const BoundCheck check = checkBounds(e, drawDuals(e, rng, farkas, cuts));
                    EXPECT_EQ(check.violations, 0) << name << ", first " << check.firstViolation;
                    EXPECT_FALSE(above(check.least, check.best)) << name;
                    improving += check.best < -e.in.model.epsilon;
                }
            }
        }
        // Most draws leave routes that pay, so the bounds have work to do.
        EXPECT_GE(improving, 4) << e.name;
    }
    EXPECT_EQ(repeating > 0, ngSize > 0);
}

TEST(CompletionBounds, HoldForEveryEnumeratedRoadRoute) { checkBoundsOnTable(Fleet::Road); }

TEST(CompletionBounds, HoldForEveryEnumeratedSeaRoute) { checkBoundsOnTable(Fleet::Sea); }

// ng-routes remembering three customers come back to customers the load
// table's memory of eight would bar: its memory is cut to the route's.
TEST(CompletionBounds, HoldForEveryEnumeratedNgRoute) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea})
        checkBoundsOnTable(fleet, 3);
}

// Every route some schedule can drive is priced, at no more than the
// oracle's schedule costs, give or take the road's truncation. (That the
// price is no less than the least cost shows in the schedule behind it, which
// the table of sequences checks.)
TEST(RoutePricing, PricesEveryEnumeratedRouteNoDearerThanTheOracle) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        for (const Enumerated& e : enumeratedTable(fleet)) {
            int refused = 0, dearer = 0, late = 0, pricedLate = 0, hurried = 0;
            for (std::size_t i = 0; i < e.tree.nodes.size(); ++i) {
                const RouteNode& node = e.tree.nodes[i];
                const double allowance = testing::priceTruncation(e.in.model, e.ids[i].size() + 1);
                const bool route = std::isfinite(node.cost);
                refused += route && std::isnan(e.price[i]);
                dearer += e.price[i] > node.cost + allowance;
                late += !route;
                pricedLate += !route && !std::isnan(e.price[i]);
                hurried += e.source[i] == CostSource::ClosingTime;
            }
            EXPECT_EQ(refused, 0) << e.name;
            EXPECT_EQ(dearer, 0) << e.name;
            // A route no speed brings back by the closing time is refused.
            EXPECT_EQ(pricedLate, 0) << e.name;
            if (e.in.model.depotCloses()) {
                EXPECT_GT(late, 0) << e.name;
                EXPECT_GT(hurried, 0) << e.name;
            }
        }
    }
}

// --- Customers past the first word of a visited set ---------------------------------

constexpr int kPadding = 64;

// The instance with `kPadding` customers before its own, far from everything
// (so that no real customer counts them among its nearest), with the widest
// real window and a real demand: customers with no dual, which the arc
// reduction drops as the master's rows without a dual would be.
GeneratedInstance padded(const GeneratedInstance& g, int32_t far) {
    const int nodes = static_cast<int>(g.demand.size());
    const int size = nodes + kPadding;
    auto original = [&](int k) { return k == 0 ? 0 : k - kPadding; };
    auto isPadding = [&](int k) { return k >= 1 && k <= kPadding; };
    GeneratedInstance p = g;
    p.distances.assign(size, std::vector<int32_t>(size, far));
    p.demand.assign(size, *std::max_element(g.demand.begin() + 1, g.demand.end()));
    p.readyTime.assign(size, 0);
    p.dueTime.assign(size, *std::max_element(g.dueTime.begin() + 1, g.dueTime.end()));
    p.serviceTime.assign(size, 0);
    for (int i = 0; i < size; ++i) {
        p.distances[i][i] = 0;
        if (isPadding(i))
            continue;
        const int a = original(i);
        p.demand[i] = g.demand[a];
        p.readyTime[i] = g.readyTime[a];
        p.dueTime[i] = g.dueTime[a];
        p.serviceTime[i] = g.serviceTime[a];
        for (int j = 0; j < size; ++j) {
            if (!isPadding(j))
                p.distances[i][j] = g.distances[a][original(j)];
        }
    }
    return p;
}

// The same duals on the padded instance: the real customers moved up, none
// for the padding.
DualTerms paddedDuals(const DualTerms& d) {
    const int n = static_cast<int>(d.pi.size());
    DualTerms p = d;
    p.pi.assign(n + kPadding, 0.0);
    std::copy(d.pi.begin(), d.pi.end(), p.pi.begin() + kPadding);
    if (!d.arc.empty()) {
        p.arc.assign(n + kPadding + 1, std::vector<double>(n + kPadding, 0.0));
        for (int from = -1; from < n; ++from) {
            const auto& row = d.arc[from < 0 ? n : from];
            std::copy(row.begin(), row.end(),
                      p.arc[from < 0 ? n + kPadding : from + kPadding].begin() + kPadding);
        }
    }
    for (auto& row : p.subsetRows) {
        for (int32_t& c : row)
            c += kPadding;
    }
    // The padding is outside no memory: it is never visited.
    for (auto& memory : p.memories)
        memory.insert(memory.begin(), kPadding, 1);
    return p;
}

// The padded instance's own arcs among the real customers only: every route
// on the search's graph, without a tree over the padding.
BitMatrix realArcs(const SearchInput& in) {
    BitMatrix arcs = in.feasibleArcs;
    for (int i = 0; i < in.numCustomers; ++i) {
        for (int j = 0; j < in.numCustomers; ++j)
            arcs[i][j] = arcs[i][j] && i >= kPadding && j >= kPadding;
    }
    return arcs;
}

TEST(MultiWordSets, CustomersPastTheFirstWordGiveTheUnpaddedAnswers) {
    for (const InstanceCase& c : {instanceTable()[0], instanceTable()[4]}) {
        const GeneratedInstance g = generatedOf(c);
        const SearchInput plainInput = inputOf(g, c.fleet);
        const Enumerated plain =
            enumerated("plain", plainInput, plainInput.customers, plainInput.feasibleArcs);
        const int32_t far = c.fleet == Fleet::Road ? 400000 : 6000;
        const SearchInput paddedInput = inputOf(padded(g, far), c.fleet);
        const Enumerated wide =
            enumerated("padded", paddedInput, paddedInput.customers, realArcs(paddedInput));
        ASSERT_EQ(wide.tree.nodes.size(), plain.tree.nodes.size());
        std::mt19937 rng(c.seed);
        for (Cuts cuts : {Cuts::None, Cuts::ArcsAndSubsetRows}) {
            for (bool farkas : {false, true}) {
                DualTerms d = drawDuals(plain, rng, farkas, cuts);
                // A positive fleet dual would open routes of padding alone.
                d.fleetDual = -std::fabs(d.fleetDual);
                const DualTerms dp = paddedDuals(d);
                const std::string name = std::string(c.fleet == Fleet::Road ? "road" : "sea") +
                                         (farkas ? " farkas" : " exact") +
                                         (cuts == Cuts::None ? "" : " with cut duals");

                const BestRoute a = searchBest(plain.in, d);
                const BestRoute b = searchBest(wide.in, dp);
                ASSERT_FALSE(a.ids.empty()) << name;
                std::vector<int> moved = a.ids;
                for (int& id : moved)
                    id += kPadding;
                EXPECT_EQ(b.ids, moved) << name;
                EXPECT_NEAR(b.reducedCost, a.reducedCost, 1e-9 * (1.0 + std::fabs(a.reducedCost)))
                    << name;
                EXPECT_EQ(b.routeCost, a.routeCost) << name;
                EXPECT_EQ(priceOf(wide.in, moved), priceOf(plain.in, a.ids)) << name;

                // Both find the least reduced cost of the enumeration.
                const BoundCheck check = checkBounds(wide, dp);
                EXPECT_EQ(check.violations, 0) << name << ", first " << check.firstViolation;
                EXPECT_NEAR(check.best, checkBounds(plain, d).best, 1e-9) << name;
                EXPECT_NEAR(a.reducedCost, check.best,
                            testing::priceTruncation(plain.in.model, a.ids.size() + 1))
                    << name;
                EXPECT_FALSE(above(check.least, check.best)) << name;
            }
        }
    }
}

}  // namespace
}  // namespace fleet

// --- Arc fixing and route enumeration at a gap ----------------------------------------

namespace fleet {
namespace {

struct GapCase {
    const Enumerated* e;
    DualTerms d;
    std::vector<double> reducedCost;  // by tree node: the dual cost and the program's price
    double threshold;
};

// Thresholds that a few and a fair share of the routes fall below, for exact
// duals without and with cut duals.
std::vector<GapCase> gapCases(const std::vector<Enumerated>& table) {
    std::vector<GapCase> out;
    for (const Enumerated& e : table) {
        std::mt19937 rng(static_cast<uint32_t>(e.tree.nodes.size()) + 7);
        for (Cuts cuts : {Cuts::None, Cuts::ArcsAndSubsetRows}) {
            GapCase c{&e, drawDuals(e, rng, false, cuts), {}, 0.0};
            for (std::size_t i = 0; i < e.tree.nodes.size(); ++i)
                c.reducedCost.push_back(c.d.of(e.ids[i]) + e.price[i]);
            std::vector<double> sorted;
            for (double rc : c.reducedCost) {
                if (std::isfinite(rc))
                    sorted.push_back(rc);
            }
            std::sort(sorted.begin(), sorted.end());
            for (double share : {0.02, 0.15}) {
                c.threshold = sorted[static_cast<std::size_t>(share * (sorted.size() - 1))];
                out.push_back(c);
            }
        }
    }
    return out;
}

// Each case for elementary pricing and for a pricer of ng-routes that
// remember two customers: the steps search elementary routes either way.
std::vector<std::pair<GapCase, int>> gapRuns(const std::vector<Enumerated>& table) {
    std::vector<std::pair<GapCase, int>> out;
    for (const GapCase& c : gapCases(table)) {
        for (int ng : {0, 2})
            out.emplace_back(c, ng);
    }
    return out;
}

bool clearlyBelow(double reducedCost, double threshold) {
    return reducedCost < threshold - 1e-7 * (1.0 + std::fabs(threshold));
}

std::string nameOf(const GapCase& c, int ng) {
    std::ostringstream s;
    s << c.e->name << (c.d.arc.empty() ? "" : " with cut duals") << " threshold " << c.threshold
      << (ng > 0 ? " beside ng-routes" : "");
    return s.str();
}

// Every route below the threshold keeps every arc it uses, its start from the
// depot included; and the fixing removes arcs.
TEST(ArcFixing, KeepsEveryArcOfEveryRouteBelowTheThreshold) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        int removed = 0;
        const std::vector<Enumerated> table = enumeratedTable(fleet);
        for (const auto& [c, ng] : gapRuns(table)) {
            const Enumerated& e = *c.e;
            SearchInput in = e.in;
            buildNgMemory(in, ng);
            LabelSearch search(in);
            BitMatrix open = e.in.feasibleArcs;
            const GapOutcome outcome =
                fixArcs(search, in, pricingDualsOf(c.d), c.threshold, 10000000, open);
            ASSERT_TRUE(outcome.complete) << nameOf(c, ng);
            removed += outcome.removedArcs;
            int lost = 0;
            for (std::size_t i = 0; i < e.tree.nodes.size(); ++i) {
                if (!clearlyBelow(c.reducedCost[i], c.threshold))
                    continue;
                const std::vector<int>& ids = e.ids[i];
                bool kept = open[ids[0]][ids[0]];
                for (std::size_t k = 1; k < ids.size(); ++k)
                    kept = kept && open[ids[k - 1]][ids[k]];
                lost += !kept;
            }
            EXPECT_EQ(lost, 0) << nameOf(c, ng);
        }
        EXPECT_GT(removed, 0);
    }
}

// The enumeration returns routes below the threshold, each once and priced
// as the program prices it, and for every route below the threshold one over
// the same customers that costs no more, in reduced cost and in cost: all a
// set-partitioning solution may need of them. (Two orders of one set can
// enter a capacity cut's set a different number of times or pay a subset row
// of a limited memory differently, so the cheaper in reduced cost may be the
// dearer route; a solution with it in place of the other would cost more.)
TEST(RouteEnumeration, FindsAnEqualOrBetterRouteOverTheSameCustomersForEveryRouteBelow) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        const std::vector<Enumerated> table = enumeratedTable(fleet);
        for (const auto& [c, ng] : gapRuns(table)) {
            const Enumerated& e = *c.e;
            std::map<std::vector<int>, std::size_t> node;  // by sequence
            for (std::size_t i = 0; i < e.tree.nodes.size(); ++i)
                node[e.ids[i]] = i;
            SearchInput in = e.in;
            buildNgMemory(in, ng);
            LabelSearch search(in);
            RouteList routes;
            const GapOutcome outcome =
                enumerateRoutes(search, in, pricingDualsOf(c.d), c.threshold, 10000000, 10000000,
                                e.in.feasibleArcs, routes);
            ASSERT_TRUE(outcome.complete) << nameOf(c, ng);
            std::set<std::vector<int>> seen;
            std::map<std::vector<int>, std::vector<std::size_t>> returnedOfSet;  // sorted customers
            for (const Route& route : routes) {
                const std::vector<int> ids = customerIdsOf(route);
                EXPECT_TRUE(seen.insert(ids).second) << nameOf(c, ng);
                EXPECT_LT(route.reducedCost, c.threshold) << nameOf(c, ng);
                ASSERT_TRUE(node.count(ids) > 0) << nameOf(c, ng);
                const double rc = c.reducedCost[node[ids]];
                EXPECT_NEAR(route.reducedCost, rc, 1e-6 * (1.0 + std::fabs(rc))) << nameOf(c, ng);
                std::vector<int> set = ids;
                std::sort(set.begin(), set.end());
                returnedOfSet[set].push_back(node[ids]);
            }
            const double tolerance = 1e-7 * (1.0 + std::fabs(c.threshold));
            int missing = 0;
            for (std::size_t i = 0; i < e.tree.nodes.size(); ++i) {
                if (!clearlyBelow(c.reducedCost[i], c.threshold))
                    continue;
                std::vector<int> set = e.ids[i];
                std::sort(set.begin(), set.end());
                const auto returned = returnedOfSet.find(set);
                const bool covered =
                    returned != returnedOfSet.end() &&
                    std::any_of(returned->second.begin(), returned->second.end(),
                                [&](std::size_t k) {
                                    return c.reducedCost[k] <= c.reducedCost[i] + tolerance &&
                                           e.price[k] <= e.price[i] + tolerance;
                                });
                missing += !covered;
            }
            EXPECT_EQ(missing, 0) << nameOf(c, ng);
            EXPECT_GT(routes.size(), 0u) << nameOf(c, ng);
        }
    }
}

// The threshold, the same for a fleet of exactly v routes and of at most v:
// the incumbent less the LP value, widened by what the v - 1 other routes may
// still gain below 0.
TEST(ArcFixing, ThresholdCountsTheOtherRoutesLeastReducedCost) {
    struct Row {
        double incumbent, lp, vehicles, least, threshold;
    };
    const std::vector<Row> rows = {
        {110.0, 100.0, 3.0, 0.0, 10.0},
        {110.0, 100.0, 3.0, -1.5, 13.0},
        {110.0, 100.0, 1.0, -1.5, 10.0},
        {110.0, 100.0, 3.0, 2.0, 10.0},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(gapThreshold(r.incumbent, r.lp, r.vehicles, r.least, 0.0), r.threshold);
}

}  // namespace
}  // namespace fleet
