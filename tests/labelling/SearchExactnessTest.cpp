// The labelling search against a brute-force enumeration of every elementary
// path (or every ng-path, for a search of ng-routes) that the extension
// accepts on the same graph, each priced by the same extension and cost-curve
// code.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "labelling/CostCurve.h"
#include "labelling/Dominance.h"
#include "labelling/Extension.h"
#include "labelling/LabellingFixtures.h"
#include "labelling/SearchFixtures.h"
#include "labelling/SplitSearch.h"

namespace fleet {
namespace {

using testing::pathIds;
using testing::readGenerated;
using testing::searchInputFor;

using Ids = std::vector<int32_t>;

struct Priced {
    double reducedCost;
    double routeCost;
};

struct Call {
    std::vector<double> pi;
    CutDuals cutDuals;  // cut duals on the arcs into a few sets; empty in most tables
    double fleetDual = 0.0;
    bool farkas = false;
    bool isRoot = true;
    bool heuristic = false;
    ArcDecisions constraints;
    double keepShare = 1.0;  // below 1: only this share of the graph's arcs, drawn at random
    uint32_t thinningSeed = 0;
    int parts = 1;  // above 1: the search split by first customer, on as many threads
};

enum class Paths { AsSearched, Elementary };

// Makes labels as the search does (ng-paths when its input has an ng-memory),
// on the enumeration's graph at the call's duals.
class Pricing {
  public:
    Pricing(const SearchInput& p, const Call& call, const BitMatrix& graph,
            Paths paths = Paths::AsSearched)
        : p_(p),
          call_(call),
          graph_(graph),
          model_(p.model),
          duals_(testing::dualsOf(call.pi, call.fleetDual, call.farkas, &call.cutDuals)),
          maker_(p.customers, p.model, p.lowerSpeedArcs, graph,
                 static_cast<double>(p.vehicleCapacity),
                 paths == Paths::Elementary || p.ngMemory.empty() ? nullptr : &p.ngMemory) {}

    // Writes into `child`, reusing its buffers: the enumeration makes millions.
    // A parent without a path starts the route.
    bool extend(const Label& parent, int32_t u, Label& child) const {
        const bool made = parent.path.empty() ? maker_.root(u, duals_, child)
                                              : maker_.extend(parent, u, duals_, child);
        if (!made)
            return false;
        maker_.price(child, call_.farkas);
        return true;
    }
    // The label of a whole sequence; false when some step is refused.
    bool label(const Ids& ids, Label& out) const {
        Label current;
        for (int32_t u : ids) {
            Label next;
            if (!extend(current, u, next))
                return false;
            current = std::move(next);
        }
        out = std::move(current);
        return !ids.empty();
    }

    const SearchInput& p_;
    const Call& call_;
    const BitMatrix& graph_;
    CostModel model_;
    PricingDuals duals_;
    LabelMaker maker_;
};

struct Best {
    double reducedCost;
    Ids ids;  // empty when no route is below -epsilon
};

// Every path that the extension accepts on the graph, elementary or ng: the
// best route among them, and the prices of the sequences asked for. An
// ng-path ends where capacity or the windows do.
struct Enumerated {
    Best best;
    std::map<Ids, Priced> asked;
    std::size_t paths = 0;
};

Enumerated enumerateAll(const Pricing& pricing, const std::vector<bool>& forcedStart,
                        const std::set<Ids>& asked = {}) {
    const SearchInput& p = pricing.p_;
    const BitMatrix& graph = pricing.graph_;
    Enumerated out{{-p.model.epsilon, {}}, {}, 0};
    // The labels of the current path; a deque, whose growth at the end keeps
    // the labels of the frames below in place.
    std::deque<Label> depth(p.numCustomers + 1);
    Ids ids;
    auto grow = [&](auto& self, std::size_t d) -> void {
        if (depth.size() <= d + 1)
            depth.resize(d + 2);
        const Label& l = depth[d];
        ++out.paths;
        if (!forcedStart[l.lastCustomer()]) {
            if (l.reducedCost < out.best.reducedCost)
                out.best = {l.reducedCost, ids};
            if (asked.count(ids) != 0)
                out.asked[ids] = {l.reducedCost, l.routeCost};
        }
        for (int u = 0; u < p.numCustomers; ++u) {
            if (l.visits(u) || !graph[l.lastCustomer()][u])
                continue;
            if (!pricing.extend(l, u, depth[d + 1]))
                continue;
            ids.push_back(u);
            self(self, d + 1);
            ids.pop_back();
        }
    };
    const Label none;
    for (int c = 0; c < p.numCustomers; ++c) {
        if (!graph[c][c] || !pricing.extend(none, c, depth[1]))
            continue;
        ids.assign(1, c);
        grow(grow, 1);
    }
    return out;
}

std::string describe(const Ids& ids) {
    std::ostringstream out;
    for (int32_t id : ids)
        out << id << " ";
    return out.str();
}

// Uniform in [0, 1) from the engine's raw output, the same on every platform.
double uniform(std::mt19937& rng) { return rng() / 4294967296.0; }

struct SearchResult {
    RouteList routes;
    BitMatrix graph;  // as the search left it
};

SearchResult search(const SearchInput& p, const Call& call, BitMatrix graph, bool isRoot,
                    bool heuristic) {
    SearchResult r;
    const PricingDuals duals =
        testing::dualsOf(call.pi, call.fleetDual, call.farkas, &call.cutDuals);
    if (call.parts > 1) {
        closeForcedEnds(graph, call.constraints);
        SearchCall how = testing::searchHow(isRoot, heuristic);
        how.graph = &graph;
        how.decisions = &call.constraints;
        how.duals = &duals;
        SplitSearch split(p, call.parts);
        EXPECT_TRUE(split.run(how, r.routes));
    } else {
        EXPECT_TRUE(testing::searchRoutes(p, graph, duals, r.routes, call.constraints,
                                          testing::searchHow(isRoot, heuristic)));
    }
    r.graph = std::move(graph);
    return r;
}

// Two routes whose costs differ in the last bits are a tie that rounding
// decides: dominance compares curves without a tolerance, so of two labels
// with equal curves either may survive.
bool findsBest(const RouteList& routes, const Best& best) {
    if (best.ids.empty())
        return routes.empty();
    if (routes.empty())
        return false;
    const double tolerance = 1e-9 * std::max(1.0, std::abs(best.reducedCost));
    return routes.front().reducedCost - best.reducedCost <= tolerance;
}

std::string describe(const RouteList& routes, const Best& best) {
    std::ostringstream d;
    d.precision(17);
    d << "best enumerated " << best.reducedCost << " (" << describe(best.ids) << "), search ";
    if (routes.empty()) {
        d << "none";
    } else {
        d << routes.front().reducedCost << " (" << describe(pathIds(routes.front())) << ")";
    }
    return d.str();
}

double pathLength(const Label& l, const std::vector<Customer>& customers) {
    double d = 0.0;
    for (std::size_t k = 0; k < l.path.size(); ++k)
        d += arcInto(customers, k == 0 ? -1 : l.path[k - 1].customer, l.path[k].customer);
    return d;
}

struct LoadReversal {
    Label dominating;  // prefix of the route the search returned
    Label dominated;   // prefix of the best route
    int32_t addedLoad = 0;
};

// On the road the fuel of an arc grows with the load still on board, so the
// customers added after a label make every arc it has driven dearer. Dominance
// compares load and the cost curves of the labels as they are: a label that is
// cheaper now but has driven further can become the dearer one once more load
// is added, and the label it dominated was the start of the best route. Found
// when both routes end in the same customers after prefixes that end at the
// same customer, the search's prefix dominates the best route's prefix, has
// driven further, and the common end adds load.
bool reversedByLoad(const Pricing& pricing, const WordRows& pricingWords, const Ids& returned,
                    const Ids& best, LoadReversal& out) {
    const SearchInput& p = pricing.p_;
    if (p.model.fleet != Fleet::Road)
        return false;
    for (std::size_t k = 0; k + 1 < best.size(); ++k) {
        const auto at = std::find(returned.begin(), returned.end(), best[k]);
        if (at == returned.end())
            continue;
        const Ids tail(best.begin() + static_cast<std::ptrdiff_t>(k) + 1, best.end());
        if (!std::equal(at + 1, returned.end(), tail.begin(), tail.end()))
            continue;
        const Ids prefixA(returned.begin(), at + 1);
        const Ids prefixB(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        Label a, b;
        if (!pricing.label(prefixA, a) || !pricing.label(prefixB, b))
            continue;
        const auto& call = pricing.call_;
        int32_t added = 0;
        for (int32_t u : tail)
            added += p.customers[u].demand;
        // The search as first built reads its own arcs at the root and in
        // heuristic searches, every feasible arc elsewhere.
        DominanceRules rules;
        rules.model = pricing.model_;
        rules.reach = call.isRoot || call.heuristic ? &pricingWords : &p.feasibleArcWords;
        rules.farkas = call.farkas;
        if (dominates(a, b, rules) && pathLength(a, p.customers) > pathLength(b, p.customers) &&
            added > 0) {
            out = {a, b, added};
            return true;
        }
    }
    return false;
}

WordRows wordsOf(const BitMatrix& g) {
    WordRows words(g.size(), WordRow(wordsForCustomers(static_cast<int>(g.size())), 0));
    for (std::size_t i = 0; i < g.size(); ++i) {
        for (std::size_t j = 0; j < g[i].size(); ++j) {
            if (g[i][j])
                words[i][j / 64] |= uint64_t{1} << (j % 64);
        }
    }
    return words;
}

struct Tally {
    int calls = 0;
    int improving = 0;        // calls with a route of negative reduced cost
    int heuristicMisses = 0;  // heuristic searches that missed the best route
    int loadReversals = 0;    // exact searches that missed it for the load
    int sparseMisses = 0;     // misses counted, not failed, where the table expects them
    int repeatingBest = 0;    // ng: best routes that come back to a customer
    int belowElementary = 0;  // ng: calls whose best ng-route beats every elementary one
    bool countMisses = false;
    std::size_t paths = 0;
};

void compare(const SearchInput& p, const Call& call, Tally& tally, const std::string& where) {
    const int n = p.numCustomers;
    const std::vector<double> closing = closingDuals(call.pi, call.cutDuals);
    BitMatrix graph = call.heuristic
                          ? buildHeuristicPricingGraph(p.feasibleArcs, closing, call.fleetDual, n,
                                                       call.constraints, p.model.epsilon,
                                                       p.reductionShare, p.customers)
                          : buildPricingGraph(p.feasibleArcs, closing, call.fleetDual, n,
                                              call.constraints, p.model);
    if (call.keepShare < 1.0) {
        // A sparse graph: customers that a label can reach only over others.
        std::mt19937 thin(call.thinningSeed);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (i != j && uniform(thin) >= call.keepShare)
                    graph[i][j] = false;
            }
        }
    }
    SearchResult result = search(p, call, graph, call.isRoot, call.heuristic);

    std::vector<bool> forcedStart(n, false);
    for (const auto& con : call.constraints) {
        if (con.forced)
            forcedStart[con.start] = true;
    }
    // With cut duals the enumeration runs on every arc the node's decisions
    // allow: the arc reductions must not drop a customer that the credits pay
    // for. An ng-path may pass a customer that does not pay for its visit only
    // to forget another and come back to it; the reductions drop such
    // customers, so an ng-search is held to its own graph and to the best
    // elementary route on every arc, which it must not miss.
    BitMatrix open = result.graph;
    if (!call.cutDuals.empty() && !call.heuristic && call.keepShare >= 1.0) {
        open = buildPricingGraph(p.feasibleArcs, std::vector<double>(n, -1e9), call.fleetDual, n,
                                 call.constraints, p.model);
        for (int i = 0; i < n; ++i)
            open[i][i] = open[i][i] && result.graph[i][i];
    }
    const bool ng = !p.ngMemory.empty();
    const BitMatrix& reference = ng ? result.graph : open;
    const Pricing pricing(p, call, reference);
    std::set<Ids> returned;
    for (const Label& r : result.routes)
        returned.insert(pathIds(r));
    const Enumerated all = enumerateAll(pricing, forcedStart, returned);
    ++tally.calls;
    tally.paths += all.paths;
    if (ng) {
        // ng-paths hold the elementary ones: their best is no dearer.
        const Best elementary =
            enumerateAll(Pricing(p, call, open, Paths::Elementary), forcedStart).best;
        EXPECT_LE(all.best.reducedCost, elementary.reducedCost) << where;
        tally.belowElementary += all.best.reducedCost < elementary.reducedCost - 1e-9;
        tally.repeatingBest += std::set<int32_t>(all.best.ids.begin(), all.best.ids.end()).size() <
                               all.best.ids.size();
    }

    for (const Label& r : result.routes) {
        const auto at = all.asked.find(pathIds(r));
        if (at == all.asked.end()) {
            ADD_FAILURE() << where << ": route not enumerated: " << describe(pathIds(r));
            continue;
        }
        EXPECT_EQ(at->second.reducedCost, r.reducedCost) << where << describe(pathIds(r));
        EXPECT_EQ(at->second.routeCost, r.routeCost) << where << describe(pathIds(r));
    }
    const Best& best = all.best;
    tally.improving += !best.ids.empty();
    if (findsBest(result.routes, best))
        return;

    bool heuristic = call.heuristic;
    if (heuristic) {
        // The heuristic search judges open customers by the arcs of its thinned
        // graph: a customer cut from the last one's row can still be reached
        // over another customer, so a label may be dropped whose extension was
        // the best. Judged by the unreduced arc set, the same graph gives it.
        ++tally.heuristicMisses;
        result = search(p, call, graph, false, false);
        if (findsBest(result.routes, best))
            return;
    }
    LoadReversal reversal;
    Call asSearched = call;
    asSearched.isRoot = heuristic ? false : call.isRoot;
    asSearched.heuristic = false;
    const Pricing repriced(p, asSearched, result.graph);
    if (!result.routes.empty() &&
        reversedByLoad(repriced, wordsOf(result.graph), pathIds(result.routes.front()), best.ids,
                       reversal)) {
        ++tally.loadReversals;
        return;
    }
    if (tally.countMisses) {
        ++tally.sparseMisses;
        return;
    }
    ADD_FAILURE() << where << (heuristic ? " (unreduced rows): " : ": ")
                  << describe(result.routes, best);
}

struct Table {
    Fleet fleet;
    SearchMethod method;
    double dualScale;  // of the order of a route's cost
    int cases;
    uint32_t firstSeed;
    int minCustomers = 3;
    int maxCustomers = 8;
    double keepShare = 1.0;    // of each call's graph
    bool countMisses = false;  // misses are counted instead of failing the test
    bool cutDuals = false;     // each call also prices the entries of a few customer sets
    int ngSize = 0;            // ng-routes remembering this many customers; 0: elementary
    int parts = 1;             // the search split by first customer into this many parts
};

GeneratorOptions smallInstance(std::mt19937& rng, const Table& t, int customers, uint32_t seed) {
    GeneratorOptions o =
        t.fleet == Fleet::Road ? GeneratorOptions{} : maritimeOptions(seed, customers);
    o.seed = seed;
    o.customers = customers;
    // Windows from tight to loose, and capacities from two to all customers.
    const double width = 0.05 + 0.9 * uniform(rng);
    o.minWidth = static_cast<int>(o.horizon * width * 0.5);
    o.maxWidth = static_cast<int>(o.horizon * width);
    o.capacity = o.maxDemand * (2 + static_cast<int>(uniform(rng) * (customers - 1)));
    return o;
}

// The k-th instance of a table, drawn from the table's sequence.
struct TableCase {
    uint32_t seed;
    int customers;
    InstanceData data;
};

TableCase drawCase(std::mt19937& rng, const Table& t, int k) {
    const uint32_t seed = t.firstSeed + static_cast<uint32_t>(k);
    const int customers =
        t.minCustomers + static_cast<int>(uniform(rng) * (t.maxCustomers - t.minCustomers + 1));
    const GeneratorOptions o = smallInstance(rng, t, customers, seed);
    return {seed, customers, readGenerated(generateInstance(o), t.fleet)};
}

Call randomCall(std::mt19937& rng, const SearchInput& p, double dualScale, bool cutDuals) {
    Call call;
    const int n = p.numCustomers;
    call.pi.resize(n);
    for (double& d : call.pi)
        d = uniform(rng) < 0.15 ? 0.0 : -dualScale * uniform(rng);
    // Up to three sets, each of about half the customers, with the duals of
    // capacity cuts: a credit on every arc that enters the set. Then the
    // customers' pi is raised so that the credits, not the pi, pay for the
    // visits, and the arc reductions must count them to keep a best route.
    if (cutDuals) {
        call.cutDuals.n = n;
        const int sets = 1 + static_cast<int>(uniform(rng) * 3);
        for (int k = 0; k < sets; ++k) {
            std::vector<uint8_t> members(n);
            for (uint8_t& m : members)
                m = uniform(rng) < 0.5;
            call.cutDuals.addCapacitySet(members, 0.5 * dualScale * uniform(rng));
        }
        for (int j = 0; j < n; ++j) {
            if (uniform(rng) < 0.3)
                call.pi[j] = std::max(call.pi[j], 0.0) + 0.1 * dualScale * uniform(rng);
        }
        // And up to four subset rows, each charging the routes through two of
        // its three customers: dominance must leave room for the charge. Half
        // the calls give their rows a memory of about half the customers,
        // outside which a route forgets its visit: then a label's count is
        // its path's, not its visited set's.
        const int rows = n >= 3 ? static_cast<int>(uniform(rng) * 12) : 0;
        const bool limited = uniform(rng) < 0.5;
        for (int k = 0; k < rows; ++k) {
            std::array<int32_t, 3> triple{};
            for (int32_t& c : triple)
                c = static_cast<int32_t>(uniform(rng) * n);
            if (triple[0] == triple[1] || triple[0] == triple[2] || triple[1] == triple[2])
                continue;
            std::vector<uint8_t> memory;
            if (limited) {
                memory.resize(n);
                for (uint8_t& m : memory)
                    m = uniform(rng) < 0.5;
            }
            call.cutDuals.addSubsetRow(triple, 1.5 * dualScale * uniform(rng), memory);
        }
    }
    call.fleetDual = dualScale * (uniform(rng) - 0.6);
    call.farkas = uniform(rng) < 0.2;
    call.isRoot = uniform(rng) < 0.6;
    call.heuristic = uniform(rng) < 0.2;
    // Now and then a node below the root with a forced and a forbidden arc.
    if (uniform(rng) < 0.3) {
        call.isRoot = false;
        for (int tries = 0; tries < 20; ++tries) {
            const int s = static_cast<int>(uniform(rng) * n);
            const int e = static_cast<int>(uniform(rng) * n);
            if (s == e || !p.feasibleArcs[s][e])
                continue;
            const bool forcing = call.constraints.empty() ||
                                 (call.constraints.front().end != s && uniform(rng) < 0.5);
            call.constraints.push_back({s, e, forcing});
            if (call.constraints.size() == 2)
                break;
        }
    }
    return call;
}

Tally runTable(const Table& t) {
    std::mt19937 rng(t.firstSeed);
    Tally tally;
    tally.countMisses = t.countMisses;
    for (int k = 0; k < t.cases; ++k) {
        const auto [seed, customers, data] = drawCase(rng, t, k);
        SearchInput input = searchInputFor(data, t.fleet);
        input.method = t.method;
        buildNgMemory(input, t.ngSize);
        // Duals from a third of a route's cost to three times it.
        const double scale = t.dualScale * (k % 3 == 0 ? 1.0 / 3.0 : (k % 3 == 1 ? 1.0 : 3.0));
        for (int c = 0; c < 3; ++c) {
            Call call = randomCall(rng, input, scale, t.cutDuals);
            call.keepShare = t.keepShare;
            call.parts = t.parts;
            call.thinningSeed = seed * 7 + static_cast<uint32_t>(c);
            std::ostringstream where;
            where << "seed " << seed << " customers " << customers << " call " << c
                  << (call.farkas ? " farkas" : "") << (call.heuristic ? " heuristic" : "")
                  << (call.isRoot ? " root" : "") << " constraints " << call.constraints.size();
            compare(input, call, tally, where.str());
        }
    }
    std::printf(
        "calls %d, with improving routes %d, heuristic misses %d, load reversals %d, "
        "misses on sparse graphs %d, paths %zu, ng best routes repeating %d, below elementary "
        "%d\n",
        tally.calls, tally.improving, tally.heuristicMisses, tally.loadReversals,
        tally.sparseMisses, tally.paths, tally.repeatingBest, tally.belowElementary);
    return tally;
}

// On sparse graphs a customer is often reachable only over others.
TEST(SearchExactness, BoundedBestRouteMatchesEnumerationOnSparseGraphs) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        const Tally t = runTable({fleet, SearchMethod::Bounded,
                                  fleet == Fleet::Road ? 120.0 : 600.0, 400, 11000, 4, 9, 0.4});
        EXPECT_GT(t.improving, t.calls / 3);
        EXPECT_EQ(t.loadReversals, 0);
    }
}

// The search as first built counts a customer as still open to a label only
// when the last customer leads to it directly: on a sparse graph, where most
// customers are reached over others, it lets labels dominate that must not,
// and misses best routes.
TEST(SearchExactness, BasicMissesRoutesOverCustomersNotLedToDirectly) {
    const Tally t =
        runTable({Fleet::Road, SearchMethod::Basic, 120.0, 400, 11000, 4, 9, 0.4, true});
    EXPECT_GT(t.sparseMisses, 0);
}

// With cut duals on the arcs and subset rows: the arc reductions, the
// completion bounds, dominance and the prices of both searches take them.
TEST(SearchExactness, BestRouteMatchesEnumerationWithCutDuals) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        const double scale = fleet == Fleet::Road ? 120.0 : 600.0;
        const uint32_t seed = fleet == Fleet::Road ? 30000 : 31000;
        Table bounded{fleet, SearchMethod::Bounded, scale, 300, seed};
        bounded.cutDuals = true;
        const Tally b = runTable(bounded);
        EXPECT_GT(b.improving, b.calls / 2);
        EXPECT_EQ(b.loadReversals, 0);
        // On sparse graphs a label often has customers of a row that the
        // other can no longer reach.
        Table sparse{fleet, SearchMethod::Bounded, scale, 300, seed + 500, 4, 9, 0.4};
        sparse.cutDuals = true;
        const Tally d = runTable(sparse);
        EXPECT_GT(d.improving, d.calls / 3);
        EXPECT_EQ(d.loadReversals, 0);
        // The basic search keeps its documented road misses.
        Table basic = bounded;
        basic.method = SearchMethod::Basic;
        const Tally c = runTable(basic);
        EXPECT_GT(c.improving, c.calls / 2);
        if (fleet == Fleet::Sea) {
            EXPECT_EQ(c.loadReversals, 0);
        }
    }
}

// ng-routes remembering three customers: the search finds the best ng-path of
// the enumeration, with and without cut duals, on dense and sparse graphs;
// many best routes come back to a customer and beat every elementary one.
TEST(SearchExactness, BoundedNgRoutesMatchEnumeration) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        const double scale = fleet == Fleet::Road ? 120.0 : 600.0;
        const uint32_t seed = fleet == Fleet::Road ? 40000 : 41000;
        for (const bool cutDuals : {false, true}) {
            for (const double keepShare : {1.0, 0.5}) {
                Table t{fleet, SearchMethod::Bounded, scale, 60, seed, 4, 7, keepShare};
                t.cutDuals = cutDuals;
                t.ngSize = 3;
                const Tally tally = runTable(t);
                EXPECT_GT(tally.improving, tally.calls / 3);
                EXPECT_GT(tally.repeatingBest, 0);
                EXPECT_GT(tally.belowElementary, 0);
                EXPECT_EQ(tally.loadReversals, 0);
            }
        }
    }
}

// The search as first built may miss the best road route where the load
// added later reverses a dominance (accepted only when that explains it).
TEST(SearchExactness, BasicRoadBestRouteMatchesEnumeration) {
    const Tally t = runTable({Fleet::Road, SearchMethod::Basic, 120.0, 500, 1000});
    EXPECT_GT(t.improving, t.calls / 2);
}

TEST(SearchExactness, BasicSeaBestRouteMatchesEnumeration) {
    const Tally t = runTable({Fleet::Sea, SearchMethod::Basic, 600.0, 500, 5000});
    EXPECT_GT(t.improving, t.calls / 2);
    EXPECT_EQ(t.loadReversals, 0);
}

// The bounded search misses no road route for the load.
TEST(SearchExactness, BoundedRoadBestRouteMatchesEnumeration) {
    const Tally t = runTable({Fleet::Road, SearchMethod::Bounded, 120.0, 500, 1000});
    EXPECT_GT(t.improving, t.calls / 2);
    EXPECT_EQ(t.loadReversals, 0);
}

TEST(SearchExactness, BoundedSeaBestRouteMatchesEnumeration) {
    const Tally t = runTable({Fleet::Sea, SearchMethod::Bounded, 600.0, 500, 5000});
    EXPECT_GT(t.improving, t.calls / 2);
    EXPECT_EQ(t.loadReversals, 0);
}

// Split by first customer, on several threads, the bounded search still finds
// a best route: on full and sparse graphs, with and without cut duals.
TEST(SearchExactness, SplitSearchBestRouteMatchesEnumeration) {
    struct Split {
        Table table;
        double improvingShare;  // of the calls, at least
    };
    const auto split = [](Table t, int parts) {
        t.parts = parts;
        return t;
    };
    Table roadCuts{Fleet::Road, SearchMethod::Bounded, 120.0, 200, 30000};
    roadCuts.cutDuals = true;
    Table seaCuts{Fleet::Sea, SearchMethod::Bounded, 600.0, 200, 31000};
    seaCuts.cutDuals = true;
    for (const Split& s :
         {Split{split({Fleet::Road, SearchMethod::Bounded, 120.0, 300, 1000}, 2), 0.5},
          Split{split({Fleet::Sea, SearchMethod::Bounded, 600.0, 300, 5000}, 3), 0.5},
          Split{split({Fleet::Road, SearchMethod::Bounded, 120.0, 200, 11000, 4, 9, 0.4}, 4), 0.3},
          Split{split(roadCuts, 3), 0.5}, Split{split(seaCuts, 2), 0.5}}) {
        SCOPED_TRACE(std::to_string(s.table.parts) + " parts, seeds from " +
                     std::to_string(s.table.firstSeed));
        const Tally t = runTable(s.table);
        EXPECT_GT(t.improving, s.improvingShare * t.calls);
        EXPECT_EQ(t.loadReversals, 0);
    }
}

// A bounded search stopped by a label limit still bounds every route it did
// not return: no route the enumeration finds where it finds the best one
// costs less than its least unseen (the pricer's Lagrangian bound of a
// degenerate master rests on it);
// road and sea, with and without cut duals, whole and split; the bound tables
// are built at once, so that the waiting labels carry bounds.
TEST(SearchExactness, StoppedSearchBoundsEveryRouteItDidNotReturn) {
    struct Row {
        Fleet fleet;
        double scale;
        uint32_t seed;
        bool cutDuals;
        int parts;
    };
    int stopped = 0;
    int above = 0;  // stopped searches whose bound beats the least route bound of the tables
    for (const Row& row :
         {Row{Fleet::Road, 120.0, 52000, false, 1}, Row{Fleet::Sea, 600.0, 53000, false, 1},
          Row{Fleet::Road, 120.0, 54000, true, 1}, Row{Fleet::Sea, 600.0, 55000, true, 3},
          Row{Fleet::Road, 120.0, 56000, false, 2}}) {
        Table t{row.fleet, SearchMethod::Bounded, row.scale, 40, row.seed};
        std::mt19937 rng(t.firstSeed);
        for (int k = 0; k < t.cases; ++k) {
            const auto [seed, customers, data] = drawCase(rng, t, k);
            SearchInput p = searchInputFor(data, t.fleet);
            p.method = SearchMethod::Bounded;
            p.tuning.bounds.buildAfter = 0;
            Call call = randomCall(rng, p, row.scale, row.cutDuals);
            call.farkas = false;
            call.heuristic = false;
            const int n = p.numCustomers;
            BitMatrix graph =
                buildPricingGraph(p.feasibleArcs, closingDuals(call.pi, call.cutDuals),
                                  call.fleetDual, n, call.constraints, p.model);
            closeForcedEnds(graph, call.constraints);
            // As for the best route: with cut duals every arc the decisions allow.
            BitMatrix open = graph;
            if (row.cutDuals) {
                open = buildPricingGraph(p.feasibleArcs, std::vector<double>(n, -1e9),
                                         call.fleetDual, n, call.constraints, p.model);
                for (int i = 0; i < n; ++i)
                    open[i][i] = open[i][i] && graph[i][i];
            }
            std::vector<bool> forcedStart(n, false);
            for (const auto& con : call.constraints)
                forcedStart[con.start] = forcedStart[con.start] || con.forced;
            const Best best = enumerateAll(Pricing(p, call, open), forcedStart).best;
            const double least = best.ids.empty() ? -p.model.epsilon : best.reducedCost;
            const PricingDuals duals =
                testing::dualsOf(call.pi, call.fleetDual, false, &call.cutDuals);
            for (const int64_t limit : {1, 3, 10, 40, 150}) {
                SearchCall how = testing::searchHow(call.isRoot, false);
                how.graph = &graph;
                how.decisions = &call.constraints;
                how.duals = &duals;
                how.labelLimit = limit;
                RouteList routes;
                SearchStatistics statistics;
                SplitSearch split(p, row.parts);
                const bool complete = split.run(how, routes, &statistics);
                stopped += !complete;
                EXPECT_LE(statistics.leastUnseen, least + 1e-9 * std::max(1.0, std::abs(least)))
                    << "seed " << seed << " customers " << customers << " limit " << limit
                    << (complete ? " complete" : " stopped");
                CompletionBounds tables;
                tables.prepare(p.model, p.customers, graph, duals.pi, p.vehicleCapacity, false,
                               p.tuning.bounds, &duals.cuts);
                tables.build();
                above += !complete && statistics.leastUnseen >
                                          tables.leastRouteBound(graph, call.fleetDual) + 1e-9;
            }
        }
    }
    std::printf("stopped searches %d, bounding above the tables' least route %d\n", stopped, above);
    EXPECT_GT(stopped, 100);
    EXPECT_GT(above, 20);
}

// The smallest road case found where the search as first built misses the
// best route at the root: (6 3 2) dominates (3 6 2) at customer 2 (same time,
// same load, cheaper by 0.0117) but has driven 1490 m more, and the 1289 kg
// that the best route's end (1 0 4) adds cost 1.4 x 8.40323178e-9 per metre and
// kilogram on every metre driven: the returned route is dearer by 0.0109.
SearchInput loadReversalCase(SearchMethod method) {
    GeneratorOptions o;
    o.seed = 20929;
    o.customers = 8;
    o.minWidth = 1112;
    o.maxWidth = 2224;
    o.capacity = 4800;
    SearchInput input =
        searchInputFor(readGenerated(generateInstance(o), Fleet::Road), Fleet::Road);
    input.method = method;
    return input;
}

Call loadReversalCall() {
    Call call;
    call.pi = {-274.65923158451915, -152.6664400473237,  -324.07496906816959, -255.57854790240526,
               -200.78945020213723, -10.682790260761976, -171.7659424059093,  0.0};
    call.fleetDual = 121.68529167771341;
    return call;
}

TEST(SearchExactness, BasicRoadDominanceIgnoresTheLoadAddedLater) {
    const SearchInput p = loadReversalCase(SearchMethod::Basic);
    const Call call = loadReversalCall();
    const BitMatrix graph =
        buildPricingGraph(p.feasibleArcs, call.pi, call.fleetDual, 8, {}, p.model);
    const SearchResult result = search(p, call, graph, true, false);
    const Pricing pricing(p, call, result.graph);
    const Best best = enumerateAll(pricing, std::vector<bool>(8, false)).best;

    ASSERT_FALSE(result.routes.empty());
    EXPECT_EQ(best.ids, (Ids{3, 6, 2, 1, 0, 4}));
    EXPECT_EQ(pathIds(result.routes.front()), (Ids{6, 3, 2, 1, 0, 4}));
    EXPECT_NEAR(result.routes.front().reducedCost - best.reducedCost, 0.0109, 1e-4);

    LoadReversal reversal;
    ASSERT_TRUE(reversedByLoad(pricing, wordsOf(result.graph), pathIds(result.routes.front()),
                               best.ids, reversal));
    EXPECT_EQ(pathIds(reversal.dominating), (Ids{6, 3, 2}));
    EXPECT_EQ(reversal.addedLoad, 1289);
    const double advantage =
        reversal.dominated.fuelReducedCost - reversal.dominating.fuelReducedCost;
    const double extraFuel = 1.4 * 8.40323178e-9 * reversal.addedLoad *
                             (pathLength(reversal.dominating, p.customers) -
                              pathLength(reversal.dominated, p.customers));
    // Each arc is rounded down to 1e-5 on its own: a few units of 1e-5 apart.
    EXPECT_NEAR(result.routes.front().reducedCost - best.reducedCost, extraFuel - advantage, 1e-4);
}

// The bounded search keeps (3 6 2): (6 3 2) has driven further and is not
// cheaper by the 1.4 x 8.40323178e-9 x 1490 m per kg of the load still to come.
TEST(SearchExactness, BoundedRoadDominanceKeepsTheBestRoute) {
    const SearchInput p = loadReversalCase(SearchMethod::Bounded);
    const Call call = loadReversalCall();
    const BitMatrix graph =
        buildPricingGraph(p.feasibleArcs, call.pi, call.fleetDual, 8, {}, p.model);
    const SearchResult result = search(p, call, graph, true, false);
    ASSERT_FALSE(result.routes.empty());
    EXPECT_EQ(pathIds(result.routes.front()), (Ids{3, 6, 2, 1, 0, 4}));
    const Pricing pricing(p, call, result.graph);
    EXPECT_EQ(result.routes.front().reducedCost,
              enumerateAll(pricing, std::vector<bool>(8, false)).best.reducedCost);
}

// The bounded search against the search as first built, on instances too
// large to enumerate: the same best reduced cost in exact mode (the first
// search may be worse, by a dominance that the later load reverses or that
// overlooks a customer reached over others), and every route returned by
// either is priced as its customer sequence is.
struct Differences {
    int calls = 0;
    int improving = 0;
    int basicWorse = 0;
};

void compareMethods(const Table& t, Differences& d) {
    std::mt19937 rng(t.firstSeed);
    for (int k = 0; k < t.cases; ++k) {
        const auto [seed, customers, data] = drawCase(rng, t, k);
        SearchInput basic = searchInputFor(data, t.fleet);
        basic.method = SearchMethod::Basic;
        SearchInput bounded = basic;
        bounded.method = SearchMethod::Bounded;
        const double scale = t.dualScale * (k % 2 == 0 ? 1.0 : 3.0);
        Call call = randomCall(rng, basic, scale, false);
        call.heuristic = false;
        const int n = basic.numCustomers;
        const BitMatrix graph = buildPricingGraph(basic.feasibleArcs, call.pi, call.fleetDual, n,
                                                  call.constraints, basic.model);
        const SearchResult first = search(basic, call, graph, call.isRoot, false);
        const SearchResult second = search(bounded, call, graph, call.isRoot, false);
        std::ostringstream where;
        where << "seed " << seed << " customers " << customers << (call.farkas ? " farkas" : "");
        const Pricing pricing(basic, call, first.graph);
        for (const SearchResult* result : {&first, &second}) {
            for (const Label& r : result->routes) {
                Label again;
                ASSERT_TRUE(pricing.label(pathIds(r), again))
                    << where.str() << describe(pathIds(r));
                EXPECT_EQ(again.reducedCost, r.reducedCost) << where.str() << describe(pathIds(r));
                EXPECT_EQ(again.routeCost, r.routeCost) << where.str() << describe(pathIds(r));
            }
        }
        ++d.calls;
        const double none = -basic.model.epsilon;
        const double a = first.routes.empty() ? none : first.routes.front().reducedCost;
        const double b = second.routes.empty() ? none : second.routes.front().reducedCost;
        d.improving += b < none;
        const double tolerance = 1e-9 * std::max(1.0, std::abs(a));
        if (std::abs(a - b) <= tolerance)
            continue;
        if (b < a) {
            ++d.basicWorse;
            continue;
        }
        ADD_FAILURE() << where.str() << ": first search " << a << ", bounded search " << b;
    }
}

TEST(SearchMethods, BoundedAgreesWithTheBasicSearchOnLargerInstances) {
    for (const Table& t : {Table{Fleet::Road, SearchMethod::Bounded, 150.0, 30, 7000, 9, 12},
                           Table{Fleet::Sea, SearchMethod::Bounded, 700.0, 30, 9000, 9, 12}}) {
        Differences d;
        compareMethods(t, d);
        std::printf("%s: calls %d, with improving routes %d, first search worse %d\n",
                    t.fleet == Fleet::Road ? "road" : "sea", d.calls, d.improving, d.basicWorse);
        EXPECT_GT(d.improving, d.calls / 2);
    }
}

}  // namespace
}  // namespace fleet
