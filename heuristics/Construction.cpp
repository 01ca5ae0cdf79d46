#include "heuristics/Construction.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "heuristics/Packing.h"
#include "heuristics/Random.h"
#include "labelling/Extension.h"
#include "labelling/PricingDuals.h"

namespace fleet {
namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The deadline is read once per this many priced sequences.
constexpr int kClockCadence = 64;

// Ruin and recreate: a step takes out up to the customers / kRuinShare (at
// most kRuinMost, at least 2); a result within kThresholdShare of the
// cheapest cost over the current one is kept at a round's first step, the
// margin falling to nothing by its last; one insertion position in
// kBlinkOneIn is passed over. The first round is a kFirstRoundShare of the
// steps, each next one twice as long.
constexpr int kRuinShare = 5;
constexpr int kRuinMost = 16;
constexpr double kThresholdShare = 0.01;
constexpr uint32_t kBlinkOneIn = 100;
constexpr long kFirstRoundShare = 16;
constexpr long kMostSteps = std::numeric_limits<int>::max();

// Makes labels exactly as the search does, with zero duals on the full
// feasible-arc graph, and the cost curve on the finished route.
class RouteBuilder {
  public:
    RouteBuilder(const SearchInput& input, const Deadline& deadline)
        : input_(input),
          deadline_(deadline),
          noDuals_(PricingDuals::none(input.numCustomers)),
          maker_(input.customers, input.model, input.lowerSpeedArcs, input.feasibleArcs,
                 static_cast<double>(input.vehicleCapacity)) {}

    // `label` becomes its extension by customer `id` (a route of its own when
    // the label has no path yet); false when that fails.
    bool extend(Label& label, int id) const {
        if (label.path.empty())
            return maker_.root(id, noDuals_, label);
        if (label.visits(id))
            return false;
        return maker_.extend(label, id, noDuals_, label);
    }

    // Extends `label` by `rest` and prices the route; false when any step fails
    // or the route cost stays unset.
    bool finish(Label& label, const int* rest, std::size_t count) {
        ++priced_;
        for (std::size_t k = 0; k < count; ++k) {
            if (!extend(label, rest[k]))
                return false;
        }
        if (label.path.empty())
            return false;
        maker_.price(label, false);
        return label.routeCost != 0.0;
    }

    // Read at a cadence: pricing a sequence takes microseconds.
    bool outOfTime() {
        if (timeUp_)
            return true;
        if (priced_ >= nextCheck_) {
            nextCheck_ = priced_ + kClockCadence;
            timeUp_ = deadline_.passed();
        }
        return timeUp_;
    }

    const SearchInput& input() const { return input_; }
    const LabelMaker& maker() const { return maker_; }
    const Deadline& deadline() const { return deadline_; }

  private:
    const SearchInput& input_;
    const Deadline& deadline_;
    PricingDuals noDuals_;
    LabelMaker maker_;
    long priced_ = 0;
    long nextCheck_ = 0;
    bool timeUp_ = false;
};

// One route of a solution under construction: its customers, the labels of
// its prefixes (prefix[p] holds the first p customers) and its priced route.
struct WorkRoute {
    std::vector<int> ids;
    std::vector<Label> prefix;
    Route route;
    int load = 0;
};

bool priceWorkRoute(RouteBuilder& builder, WorkRoute& r) {
    r.prefix.assign(1, Label());
    r.load = 0;
    Label label;
    for (int id : r.ids) {
        if (!builder.extend(label, id))
            return false;
        r.prefix.push_back(label);
        r.load += builder.input().customers[id].demand;
    }
    if (label.path.empty())
        return false;
    builder.maker().price(label, false);
    if (label.routeCost == 0.0)
        return false;
    r.route = std::move(label);
    return true;
}

// Cost of the route with customer `c` put before position `p` (at the end
// when p equals the route's length); infinite when it cannot be.
double insertionCost(RouteBuilder& builder, const WorkRoute& r, int c, int p, Label& scratch) {
    const SearchInput& in = builder.input();
    const int len = static_cast<int>(r.ids.size());
    if (p > 0 && !in.feasibleArcs[r.ids[p - 1]][c])
        return kInfinite;
    if (p < len && !in.feasibleArcs[c][r.ids[p]])
        return kInfinite;
    scratch = r.prefix[p];
    if (!builder.extend(scratch, c))
        return kInfinite;
    if (!builder.finish(scratch, r.ids.data() + p, static_cast<std::size_t>(len - p)))
        return kInfinite;
    return scratch.routeCost;
}

struct Insertion {
    double delta = kInfinite;
    int position = -1;
};

class Solution {
  public:
    Solution(RouteBuilder& builder, int vehicles) : builder_(builder), vehicles_(vehicles) {}

    // Regret insertion from the given seeds, one per route. False when
    // customers are left that no route can take (kept for pack), or time is up.
    bool build(const std::vector<int>& seeds) {
        const SearchInput& in = builder_.input();
        const int n = in.numCustomers;
        routes_.assign(vehicles_, WorkRoute{});
        std::vector<bool> routed(n, false);
        for (int r = 0; r < vehicles_; ++r) {
            routes_[r].ids = {seeds[r]};
            routed[seeds[r]] = true;
            if (!priceWorkRoute(builder_, routes_[r]))
                return false;
        }
        std::vector<int> open;
        for (int c = 0; c < n; ++c) {
            if (!routed[c])
                open.push_back(c);
        }
        best_.assign(static_cast<std::size_t>(n) * vehicles_, Insertion{});
        for (int r = 0; r < vehicles_; ++r) {
            for (int c : open)
                bestInsertion(c, r);
        }
        std::vector<int> left;  // customers no route could take when their turn came
        while (!open.empty()) {
            if (builder_.outOfTime())
                return false;
            // The customer whose second-best route costs most over its best;
            // one that fits a single route comes first, the cheaper on ties.
            int chosen = -1;
            int chosenRoute = -1;
            double chosenRegret = -1.0;
            double chosenDelta = kInfinite;
            for (std::size_t k = 0; k < open.size();) {
                const int c = open[k];
                double first = kInfinite;
                double second = kInfinite;
                int firstRoute = -1;
                for (int r = 0; r < vehicles_; ++r) {
                    const double d = at(c, r).delta;
                    if (d < first) {
                        second = first;
                        first = d;
                        firstRoute = r;
                    } else if (d < second) {
                        second = d;
                    }
                }
                // Routes only fill up: what fits nowhere now never will.
                if (firstRoute < 0) {
                    left.push_back(c);
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                    continue;
                }
                ++k;
                const double regret =
                    second == kInfinite ? std::numeric_limits<double>::max() : second - first;
                if (regret > chosenRegret || (regret == chosenRegret && first < chosenDelta)) {
                    chosen = c;
                    chosenRoute = firstRoute;
                    chosenRegret = regret;
                    chosenDelta = first;
                }
            }
            if (chosen < 0)
                break;
            WorkRoute& target = routes_[chosenRoute];
            target.ids.insert(target.ids.begin() + at(chosen, chosenRoute).position, chosen);
            if (!priceWorkRoute(builder_, target))
                return false;
            open.erase(std::find(open.begin(), open.end(), chosen));
            for (int c : open)
                bestInsertion(c, chosenRoute);
        }
        left_ = std::move(left);
        return left_.empty();
    }

    // Relocate and swap moves, first improvement, until none improves or time
    // is up. Every route keeps at least one customer.
    void improve() {
        const double eps = builder_.input().model.epsilon;
        bool improved = true;
        while (improved && !builder_.outOfTime()) {
            improved = relocateOnce(eps) || swapOnce(eps);
        }
    }

    // Ruin and recreate in rounds of doubling length, the first a
    // kFirstRoundShare of `steps`, each from the cheapest solution so far;
    // they end when a round finds nothing cheaper, so that a construction
    // that is already good costs little time. The same steps for a seed.
    void refine(long steps, uint32_t& state) {
        const SearchInput& in = builder_.input();
        const int n = in.numCustomers;
        if (steps <= 0 || n < 3)
            return;
        std::vector<std::vector<int>> near(n);
        for (int c = 0; c < n; ++c)
            near[c] = nearestFirst(in.customers, n, c);
        long done = 0;
        for (long length = std::max(1L, steps / kFirstRoundShare); done < steps; length *= 2) {
            const long round = std::min(length, steps - done);
            done += round;
            if (!refineRound(static_cast<int>(round), near, state) || builder_.outOfTime())
                break;
        }
    }

    // After a build that left customers over: the packing search from its
    // routes, then the routes it returns priced as columns.
    bool pack(int steps, uint32_t seed) {
        if (left_.empty())
            return false;
        FleetDraft draft;
        for (const WorkRoute& r : routes_)
            draft.routes.push_back(r.ids);
        draft.left = left_;
        if (!packFleet(builder_.input(), draft, steps, seed, builder_.deadline()))
            return false;
        left_.clear();
        for (int r = 0; r < vehicles_; ++r) {
            routes_[r].ids = std::move(draft.routes[r]);
            if (!priceWorkRoute(builder_, routes_[r]))
                return false;
        }
        return true;
    }

    double cost() const {
        double total = 0.0;
        for (const WorkRoute& r : routes_)
            total += r.route.routeCost;
        return total;
    }

    std::vector<Route> routes() const {
        std::vector<Route> out;
        out.reserve(routes_.size());
        for (const WorkRoute& r : routes_)
            out.push_back(r.route);
        return out;
    }

  private:
    // One round: each step takes a random customer and a few of its nearest
    // out (never a route's last) and puts them back, in a random order, where
    // they cost least. A result is kept when it costs less than the current
    // solution plus a threshold that shrinks to nothing over the round, so
    // that its early steps may cross a worse solution; the round ends at the
    // cheapest solution it saw. True when that is cheaper than its start.
    bool refineRound(int steps, const std::vector<std::vector<int>>& near, uint32_t& state) {
        const SearchInput& in = builder_.input();
        const int n = in.numCustomers;
        const int most = std::clamp(n / kRuinShare, 2, kRuinMost);
        std::vector<WorkRoute> best = routes_;
        const double start = cost();
        double bestCost = start;
        double current = start;
        const double eps = in.model.epsilon;
        std::vector<WorkRoute> saved;
        std::vector<int> out;
        for (int step = 0; step < steps && !builder_.outOfTime(); ++step) {
            saved = routes_;
            const int size =
                2 + static_cast<int>(nextRandom(state) % static_cast<uint32_t>(most - 1));
            const int seed = static_cast<int>(nextRandom(state) % static_cast<uint32_t>(n));
            if (!ruin(near[seed], size, out) || !recreate(out, state)) {
                routes_ = saved;
                continue;
            }
            const double now = cost();
            const double threshold =
                kThresholdShare * bestCost * (1.0 - static_cast<double>(step) / steps);
            if (!(now < current + threshold - eps)) {
                routes_ = saved;
                continue;
            }
            current = now;
            if (now < bestCost - eps) {
                best = routes_;
                bestCost = now;
            }
        }
        routes_ = std::move(best);
        return bestCost < start - eps;
    }

    bool fits(const WorkRoute& route, int c) const {
        const SearchInput& in = builder_.input();
        return static_cast<double>(route.load + in.customers[c].demand) - in.model.epsilon <=
               static_cast<double>(in.vehicleCapacity);
    }

    // Takes the first `size` customers of `order` out of their routes (one
    // whose route keeps no other stays) into `out`; false when a route left
    // behind cannot be driven.
    bool ruin(const std::vector<int>& order, int size, std::vector<int>& out) {
        out.clear();
        std::vector<bool> touched(routes_.size(), false);
        for (int c : order) {
            if (static_cast<int>(out.size()) == size)
                break;
            for (std::size_t r = 0; r < routes_.size(); ++r) {
                std::vector<int>& ids = routes_[r].ids;
                const auto at = std::find(ids.begin(), ids.end(), c);
                if (at == ids.end())
                    continue;
                if (ids.size() > 1) {
                    ids.erase(at);
                    out.push_back(c);
                    touched[r] = true;
                }
                break;
            }
        }
        for (std::size_t r = 0; r < routes_.size(); ++r) {
            if (touched[r] && !priceWorkRoute(builder_, routes_[r]))
                return false;
        }
        return true;
    }

    // Puts `out`, shuffled, back one by one where each costs least, a position
    // now and then passed over so that the steps do not all land alike;
    // false when one fits nowhere.
    bool recreate(std::vector<int>& out, uint32_t& state) {
        for (std::size_t k = out.size(); k > 1; --k)
            std::swap(out[k - 1], out[nextRandom(state) % k]);
        for (int c : out) {
            double bestDelta = kInfinite;
            int bestRoute = -1;
            int bestPosition = -1;
            for (std::size_t r = 0; r < routes_.size(); ++r) {
                const WorkRoute& route = routes_[r];
                if (!fits(route, c))
                    continue;
                const int len = static_cast<int>(route.ids.size());
                for (int p = 0; p <= len; ++p) {
                    if (nextRandom(state) % kBlinkOneIn == 0)
                        continue;
                    const double delta =
                        insertionCost(builder_, route, c, p, scratch_) - route.route.routeCost;
                    if (delta < bestDelta) {
                        bestDelta = delta;
                        bestRoute = static_cast<int>(r);
                        bestPosition = p;
                    }
                }
            }
            if (bestRoute < 0 || builder_.outOfTime())
                return false;
            WorkRoute& target = routes_[bestRoute];
            target.ids.insert(target.ids.begin() + bestPosition, c);
            if (!priceWorkRoute(builder_, target))
                return false;
        }
        return true;
    }

    Insertion& at(int c, int r) { return best_[static_cast<std::size_t>(c) * vehicles_ + r]; }

    void bestInsertion(int c, int r) {
        const WorkRoute& route = routes_[r];
        Insertion best;
        if (fits(route, c)) {
            const int len = static_cast<int>(route.ids.size());
            for (int p = 0; p <= len; ++p) {
                const double cost = insertionCost(builder_, route, c, p, scratch_);
                if (cost - route.route.routeCost < best.delta) {
                    best.delta = cost - route.route.routeCost;
                    best.position = p;
                }
            }
        }
        at(c, r) = best;
    }

    // Prices `ids` as a new route; infinite when it cannot be driven.
    double sequenceCost(const std::vector<int>& ids, Route& out) {
        if (ids.empty())
            return kInfinite;
        out = Label();
        return builder_.finish(out, ids.data(), ids.size()) ? out.routeCost : kInfinite;
    }

    bool relocateOnce(double eps) {
        for (int from = 0; from < vehicles_; ++from) {
            if (routes_[from].ids.size() < 2)
                continue;
            for (std::size_t k = 0; k < routes_[from].ids.size(); ++k) {
                if (builder_.outOfTime())
                    return false;
                const int c = routes_[from].ids[k];
                std::vector<int> shorter = routes_[from].ids;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(k));
                Route shorterRoute;
                const double saved =
                    routes_[from].route.routeCost - sequenceCost(shorter, shorterRoute);
                if (!(saved > eps))
                    continue;
                for (int to = 0; to < vehicles_; ++to) {
                    if (to == from)
                        continue;
                    const WorkRoute& target = routes_[to];
                    if (!fits(target, c))
                        continue;
                    const int len = static_cast<int>(target.ids.size());
                    for (int p = 0; p <= len; ++p) {
                        const double cost = insertionCost(builder_, target, c, p, scratch_);
                        if (cost - target.route.routeCost < saved - eps) {
                            routes_[from].ids = std::move(shorter);
                            routes_[to].ids.insert(routes_[to].ids.begin() + p, c);
                            priceWorkRoute(builder_, routes_[from]);
                            priceWorkRoute(builder_, routes_[to]);
                            return true;
                        }
                    }
                }
                // Elsewhere in its own route.
                WorkRoute same;
                same.ids = shorter;
                if (!priceWorkRoute(builder_, same))
                    continue;
                for (int p = 0; p <= static_cast<int>(shorter.size()); ++p) {
                    if (p == static_cast<int>(k))
                        continue;
                    const double cost = insertionCost(builder_, same, c, p, scratch_);
                    if (cost < routes_[from].route.routeCost - eps) {
                        routes_[from].ids = shorter;
                        routes_[from].ids.insert(routes_[from].ids.begin() + p, c);
                        priceWorkRoute(builder_, routes_[from]);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Exchanges two customers of different routes, each taking the other's place.
    bool swapOnce(double eps) {
        const SearchInput& in = builder_.input();
        Route a;
        Route b;
        for (int r = 0; r < vehicles_; ++r) {
            for (int s = r + 1; s < vehicles_; ++s) {
                const double before = routes_[r].route.routeCost + routes_[s].route.routeCost;
                for (std::size_t i = 0; i < routes_[r].ids.size(); ++i) {
                    for (std::size_t j = 0; j < routes_[s].ids.size(); ++j) {
                        if (builder_.outOfTime())
                            return false;
                        const int x = routes_[r].ids[i];
                        const int y = routes_[s].ids[j];
                        const int dx = in.customers[x].demand;
                        const int dy = in.customers[y].demand;
                        const double cap =
                            static_cast<double>(in.vehicleCapacity) + in.model.epsilon;
                        if (routes_[r].load - dx + dy > cap || routes_[s].load - dy + dx > cap)
                            continue;
                        std::vector<int> ra = routes_[r].ids;
                        std::vector<int> sb = routes_[s].ids;
                        ra[i] = y;
                        sb[j] = x;
                        const double costA = sequenceCost(ra, a);
                        if (costA == kInfinite ||
                            costA - routes_[r].route.routeCost > routes_[s].route.routeCost) {
                            continue;
                        }
                        const double costB = sequenceCost(sb, b);
                        if (costA + costB < before - eps) {
                            routes_[r].ids = std::move(ra);
                            routes_[s].ids = std::move(sb);
                            priceWorkRoute(builder_, routes_[r]);
                            priceWorkRoute(builder_, routes_[s]);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    RouteBuilder& builder_;
    int vehicles_;
    std::vector<WorkRoute> routes_;
    std::vector<Insertion> best_;
    std::vector<int> left_;  // what the insertion could not place
    Label scratch_;
};

// Seeds far from the depot and from each other: each next seed is the
// customer farthest from its nearest of the depot and the seeds so far.
std::vector<int> spreadSeeds(const SearchInput& in, int vehicles, const std::vector<int>& usable) {
    std::vector<double> nearest(in.numCustomers, kInfinite);
    for (int c : usable)
        nearest[c] = in.customers[c].distanceFromDepot;
    std::vector<int> seeds;
    std::vector<bool> taken(in.numCustomers, false);
    while (static_cast<int>(seeds.size()) < vehicles) {
        int pick = -1;
        for (int c : usable) {
            if (!taken[c] && (pick < 0 || nearest[c] > nearest[pick]))
                pick = c;
        }
        seeds.push_back(pick);
        taken[pick] = true;
        for (int c : usable)
            nearest[c] = std::min(nearest[c], static_cast<double>(in.customers[pick].distances[c]));
    }
    return seeds;
}

// The first `vehicles` customers of `usable` in the order of `key`, smallest first.
template <typename Key>
std::vector<int> seedsBy(const std::vector<int>& usable, int vehicles, Key key) {
    std::vector<int> order = usable;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    order.resize(vehicles);
    return order;
}

}  // namespace

bool priceRouteSequence(const SearchInput& input, const std::vector<int>& ids, Route& route) {
    const Deadline never;
    RouteBuilder builder(input, never);
    route = Label();
    for (int id : ids) {
        if (id < 0 || id >= input.numCustomers)
            return false;
    }
    return !ids.empty() && builder.finish(route, ids.data(), ids.size());
}

double solutionCost(const std::vector<Route>& routes) {
    double total = 0.0;
    for (const Route& r : routes)
        total += r.routeCost;
    return total;
}

std::vector<Route> constructRoutes(const SearchInput& input, int vehicles,
                                   const Deadline& deadline) {
    const int n = input.numCustomers;
    if (vehicles <= 0 || n < vehicles || static_cast<int>(input.customers.size()) != n)
        return {};
    RouteBuilder builder(input, deadline);
    // Every customer must make a route of its own, or no solution covers it.
    std::vector<int> usable;
    for (int c = 0; c < n; ++c) {
        if (input.customers[c].id != c)
            return {};
        Route single;
        if (!builder.finish(single, &c, 1))
            return {};
        usable.push_back(c);
    }

    std::vector<std::vector<int>> seedSets;
    seedSets.push_back(spreadSeeds(input, vehicles, usable));
    seedSets.push_back(
        seedsBy(usable, vehicles, [&](int c) { return -input.customers[c].demand; }));
    seedSets.push_back(
        seedsBy(usable, vehicles, [&](int c) { return input.customers[c].dueTime; }));
    seedSets.push_back(seedsBy(usable, vehicles, [&](int c) {
        return input.customers[c].dueTime - input.customers[c].readyTime;
    }));

    std::optional<Solution> best;
    double bestCost = kInfinite;
    int successes = 0;
    int packs = 0;
    uint32_t state = 0x9e3779b9u ^ static_cast<uint32_t>(n * 131 + vehicles);
    // Attempts of the insertion, and how many of them may succeed before the
    // construction settles for the best.
    const ConstructionTuning& tuning = input.tuning.construction;
    for (int attempt = 0; attempt < tuning.attempts && successes < tuning.successes; ++attempt) {
        if (builder.outOfTime())
            break;
        std::vector<int> seeds;
        if (attempt < static_cast<int>(seedSets.size())) {
            seeds = seedSets[attempt];
        } else {
            std::vector<int> order = usable;
            for (std::size_t k = order.size(); k > 1; --k)
                std::swap(order[k - 1], order[nextRandom(state) % k]);
            seeds.assign(order.begin(), order.begin() + vehicles);
        }
        Solution solution(builder, vehicles);
        // Until one attempt succeeds, the first few failed ones go on to the
        // packing search; at a fleet with no solution it would only take time.
        if (!solution.build(seeds) &&
            (successes > 0 || packs++ >= tuning.packTries ||
             !solution.pack(tuning.packSteps * n, nextRandom(state) | 1u)))
            continue;
        ++successes;
        solution.improve();
        const double cost = solution.cost();
        if (cost < bestCost) {
            bestCost = cost;
            best.emplace(solution);
        }
    }
    if (!best)
        return {};
    if (tuning.refinements > 0) {
        best->refine(std::min(static_cast<long>(tuning.refinements) * n, kMostSteps), state);
        best->improve();
    }
    return best->routes();
}

std::vector<Route> constructRoutesAtMost(const SearchInput& input, int vehicles,
                                         const Deadline& deadline) {
    const int fewest = fleetDemandBound(input.customers, input.numCustomers, input.vehicleCapacity);
    std::vector<Route> best;
    for (int k = vehicles; k >= fewest && !deadline.passed(); --k) {
        std::vector<Route> routes = constructRoutes(input, k, deadline);
        if (!routes.empty() && (best.empty() || solutionCost(routes) < solutionCost(best)))
            best = std::move(routes);
    }
    return best;
}

}  // namespace fleet
