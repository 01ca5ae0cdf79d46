#include "heuristics/Packing.h"
#include "heuristics/Random.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "labelling/Extension.h"
#include "labelling/PricingDuals.h"

namespace fleet {
namespace {

// Where the left-over customers sit among the route indices.
constexpr int kLeft = -1;

// Moves are checked against the windows best first, in chunks that grow from
// this many, and at most kMostChecks of them per step.
constexpr std::size_t kChecksPerStep = 64;
constexpr std::size_t kMostChecks = 2048;

// The deadline is read once per this many steps.
constexpr int kClockCadence = 16;

// Customer c goes from a to b and, when u >= 0, customer u from b to a
// (a or b may be kLeft): a move, a swap, an insertion of a left-over
// customer, one in exchange for another, or an ejection. With a cut
// (i >= 0), routes a and b exchange their tails instead: a's from position
// i, b's from position j.
struct Move {
    long delta = 0;
    uint32_t tie = 0;
    int c = -1;
    int a = kLeft;
    int b = kLeft;
    int u = -1;
    int i = -1;
    int j = -1;
};

bool before(const Move& x, const Move& y) {
    return x.delta != y.delta ? x.delta < y.delta : x.tie < y.tie;
}

class Packer {
  public:
    Packer(const SearchInput& in, FleetDraft& draft, uint32_t seed)
        : in_(in),
          // The capacity is what the search trades; the extension checks the rest.
          maker_(in.customers, in.model, in.lowerSpeedArcs, in.feasibleArcs,
                 std::numeric_limits<double>::max()),
          noDuals_(PricingDuals::none(in.numCustomers)),
          draft_(draft),
          vehicles_(static_cast<int>(draft.routes.size())),
          random_(seed == 0 ? 0x2545f491u : seed) {
        const int n = in.numCustomers;
        routeOf_.assign(n, kLeft);
        load_.assign(vehicles_, 0);
        for (int r = 0; r < vehicles_; ++r) {
            for (int c : draft.routes[r]) {
                routeOf_[c] = r;
                load_[r] += in.customers[c].demand;
            }
        }
        for (int c : draft.left)
            leftLoad_ += in.customers[c].demand;
        // One slot per customer and route, and one for the left-over side.
        tabuUntil_.assign(static_cast<std::size_t>(n) * (vehicles_ + 1), 0);
    }

    bool run(int steps, const Deadline& deadline) {
        long best = excess();
        for (int step = 0; step < steps && excess() > 0; ++step) {
            if (step % kClockCadence == 0 && deadline.passed())
                return false;
            step_ = step;
            collectMoves();
            if (!applyBest(best) && !ejectAny())
                continue;
            best = std::min(best, excess());
        }
        return excess() == 0;
    }

  private:
    long over(int side, long load) const {
        return side == kLeft ? load : std::max(0L, load - in_.vehicleCapacity);
    }

    long loadOf(int side) const { return side == kLeft ? leftLoad_ : load_[side]; }

    long excess() const {
        long total = leftLoad_;
        for (int r = 0; r < vehicles_; ++r)
            total += over(r, load_[r]);
        return total;
    }

    int& tabu(int c, int side) {
        return tabuUntil_[static_cast<std::size_t>(c) * (vehicles_ + 1) + (side + 1)];
    }

    void addMove(int c, int b, int u) {
        const int a = routeOf_[c];
        const long dc = in_.customers[c].demand;
        const long du = u >= 0 ? in_.customers[u].demand : 0;
        // No route may be left empty.
        if (u < 0 && a != kLeft && draft_.routes[a].size() == 1)
            return;
        if (!mayEnter(c, b, u) || (u >= 0 && !mayEnter(u, a, c)))
            return;
        Move m;
        m.c = c;
        m.a = a;
        m.b = b;
        m.u = u;
        m.delta = over(a, loadOf(a) - dc + du) - over(a, loadOf(a)) + over(b, loadOf(b) + dc - du) -
                  over(b, loadOf(b));
        m.tie = nextRandom(random_);
        moves_.push_back(m);
    }

    // Tail exchanges between routes a < b whose joints the arcs allow.
    void addTailExchanges(int a, int b) {
        const std::vector<int>& ra = draft_.routes[a];
        const std::vector<int>& rb = draft_.routes[b];
        const int la = static_cast<int>(ra.size());
        const int lb = static_cast<int>(rb.size());
        const BitMatrix& arcs = in_.feasibleArcs;
        long headA = 0;
        for (int i = 0; i <= la; ++i) {
            long headB = 0;
            for (int j = 0; j <= lb; ++j) {
                const bool same = (i == la && j == lb) || (i == 0 && j == 0);
                const bool empties = (i == 0 && j == lb) || (j == 0 && i == la);
                const bool joins = (i == 0 || j == lb || arcs[ra[i - 1]][rb[j]]) &&
                                   (j == 0 || i == la || arcs[rb[j - 1]][ra[i]]);
                if (!same && !empties && joins) {
                    Move m;
                    m.a = a;
                    m.b = b;
                    m.i = i;
                    m.j = j;
                    const long newA = headA + load_[b] - headB;
                    const long newB = headB + load_[a] - headA;
                    m.delta = over(a, newA) + over(b, newB) - over(a, load_[a]) - over(b, load_[b]);
                    m.tie = nextRandom(random_);
                    moves_.push_back(m);
                }
                if (j < lb)
                    headB += in_.customers[rb[j]].demand;
            }
            if (i < la)
                headA += in_.customers[ra[i]].demand;
        }
    }

    void collectMoves() {
        moves_.clear();
        for (int a = 0; a < vehicles_; ++a) {
            for (int b = a + 1; b < vehicles_; ++b)
                addTailExchanges(a, b);
        }
        const int n = in_.numCustomers;
        for (int c = 0; c < n; ++c) {
            const int a = routeOf_[c];
            for (int b = kLeft; b < vehicles_; ++b) {
                if (b == a)
                    continue;
                addMove(c, b, -1);
                // Each swap once, from its lower side.
                if (b == kLeft || (a != kLeft && b < a))
                    continue;
                for (int u : draft_.routes[b])
                    addMove(c, b, u);
            }
        }
    }

    // Takes the first move, best first, that no tabu forbids (unless it beats
    // the best excess so far) and whose routes keep their windows.
    bool applyBest(long best) {
        const long now = excess();
        std::size_t checks = 0;
        for (std::size_t from = 0, chunk = kChecksPerStep;
             from < moves_.size() && checks < kMostChecks; from += chunk, chunk *= 4) {
            const std::size_t to = std::min(moves_.size(), from + chunk);
            std::partial_sort(moves_.begin() + static_cast<std::ptrdiff_t>(from),
                              moves_.begin() + static_cast<std::ptrdiff_t>(to), moves_.end(),
                              before);
            for (std::size_t k = from; k < to && checks < kMostChecks; ++k) {
                const Move& m = moves_[k];
                const bool forbidden =
                    m.i < 0 && (tabu(m.c, m.b) > step_ || (m.u >= 0 && tabu(m.u, m.a) > step_));
                if (forbidden && now + m.delta >= best)
                    continue;
                ++checks;
                if (tryMove(m))
                    return true;
            }
        }
        return false;
    }

    // Whether c has a place in route b, u aside, that the arcs allow: a test
    // that spares most window checks when the windows are narrow.
    bool mayEnter(int c, int b, int u) const {
        if (b == kLeft)
            return true;
        const BitMatrix& arcs = in_.feasibleArcs;
        int prev = -1;
        for (int id : draft_.routes[b]) {
            if (id == u)
                continue;
            if ((prev < 0 || arcs[prev][c]) && arcs[c][id])
                return true;
            prev = id;
        }
        return prev < 0 || arcs[prev][c];
    }

    // When no move keeps the windows: a customer of a random route leaves it
    // for the left-over side, which always does.
    bool ejectAny() {
        const int r = static_cast<int>(nextRandom(random_) % static_cast<uint32_t>(vehicles_));
        const std::vector<int>& ids = draft_.routes[r];
        if (ids.size() < 2)
            return false;
        Move m;
        m.c = ids[nextRandom(random_) % ids.size()];
        m.a = r;
        m.b = kLeft;
        return tryMove(m);
    }

    bool exchangeTails(const Move& m) {
        const std::vector<int>& ra = draft_.routes[m.a];
        const std::vector<int>& rb = draft_.routes[m.b];
        std::vector<int> newA(ra.begin(), ra.begin() + m.i);
        newA.insert(newA.end(), rb.begin() + m.j, rb.end());
        std::vector<int> newB(rb.begin(), rb.begin() + m.j);
        newB.insert(newB.end(), ra.begin() + m.i, ra.end());
        if (!drivable(newA) || !drivable(newB))
            return false;
        const int sides[2] = {m.a, m.b};
        std::vector<int>* routes[2] = {&newA, &newB};
        for (int k = 0; k < 2; ++k) {
            load_[sides[k]] = 0;
            for (int id : *routes[k]) {
                routeOf_[id] = sides[k];
                load_[sides[k]] += in_.customers[id].demand;
            }
            draft_.routes[sides[k]] = std::move(*routes[k]);
        }
        return true;
    }

    bool tryMove(const Move& m) {
        if (m.i >= 0)
            return exchangeTails(m);
        std::vector<int> newA;
        std::vector<int> newB;
        if (m.a != kLeft && !rebuilt(draft_.routes[m.a], m.u, m.c, newA))
            return false;
        if (m.b != kLeft && !rebuilt(draft_.routes[m.b], m.c, m.u, newB))
            return false;
        const long dc = in_.customers[m.c].demand;
        const long du = m.u >= 0 ? in_.customers[m.u].demand : 0;
        moveBetween(m.a, m.c, m.b, std::move(newB), dc);
        if (m.u >= 0)
            moveBetween(m.b, m.u, m.a, std::move(newA), du);
        else if (m.a != kLeft)
            draft_.routes[m.a] = std::move(newA);
        // Neither goes straight back.
        const int tenure = vehicles_ + static_cast<int>(nextRandom(random_) % (vehicles_ + 5));
        tabu(m.c, m.a) = step_ + tenure;
        if (m.u >= 0)
            tabu(m.u, m.b) = step_ + tenure;
        return true;
    }

    // Bookkeeping of customer c leaving `from` for `to`, whose sequence
    // becomes `routeOfTo` (unused when `to` is the left-over side).
    void moveBetween(int from, int c, int to, std::vector<int> routeOfTo, long demand) {
        if (from == kLeft) {
            draft_.left.erase(std::find(draft_.left.begin(), draft_.left.end(), c));
            leftLoad_ -= demand;
        } else {
            load_[from] -= demand;
        }
        if (to == kLeft) {
            draft_.left.push_back(c);
            leftLoad_ += demand;
        } else {
            draft_.routes[to] = std::move(routeOfTo);
            load_[to] += demand;
        }
        routeOf_[c] = to;
    }

    // `ids` without `out` (when >= 0) and with `in` (when >= 0) at the
    // position of least detour the windows allow; false when none does.
    bool rebuilt(const std::vector<int>& ids, int in, int out, std::vector<int>& result) {
        std::vector<int> base;
        base.reserve(ids.size() + 1);
        for (int id : ids) {
            if (id != out)
                base.push_back(id);
        }
        if (in < 0) {
            result = base;
            return base.empty() || drivable(base);
        }
        const int len = static_cast<int>(base.size());
        std::vector<std::pair<long, int>> positions;
        for (int p = 0; p <= len; ++p)
            positions.push_back({detour(base, in, p), p});
        std::sort(positions.begin(), positions.end());
        int valid = -1;  // prefixes made only once a position passes the quick test
        for (const auto& [cost, p] : positions) {
            (void)cost;
            if (!reachable(base, in, p))
                continue;
            if (valid < 0)
                valid = prefixes(base);
            if (p >= valid)
                continue;
            Label label = prefix_[p];
            if (!step(label, in))
                continue;
            bool ok = true;
            for (int k = p; k < len && ok; ++k)
                ok = step(label, base[k]);
            if (!ok)
                continue;
            result = base;
            result.insert(result.begin() + p, in);
            return true;
        }
        return false;
    }

    // Whether `ids` with c put at position p can meet every due time at the
    // top speed: an outer test, much cheaper than the extension, which
    // passes every sequence the extension accepts.
    bool reachable(const std::vector<int>& ids, int c, int p) const {
        const std::vector<Customer>& cs = in_.customers;
        const double upper = in_.model.upperSpeed;
        const double slack = 1.0 + in_.model.epsilon;
        const int len = static_cast<int>(ids.size());
        int prev = -1;
        double t = 0.0;
        for (int k = 0; k <= len; ++k) {
            for (int pass = 0; pass < 2; ++pass) {
                const int id = pass == 0 ? (k == p ? c : -1) : (k < len ? ids[k] : -1);
                if (id < 0)
                    continue;
                const Customer& next = cs[id];
                const double distance = prev < 0 ? next.distanceFromDepot : cs[prev].distances[id];
                const double leave = prev < 0 ? 0.0 : t + cs[prev].serviceTime;
                t = std::max(next.readyTime, leave + distance / upper);
                if (t > next.dueTime + slack)
                    return false;
                prev = id;
            }
        }
        return true;
    }

    long detour(const std::vector<int>& ids, int c, int p) const {
        const std::vector<Customer>& cs = in_.customers;
        const int len = static_cast<int>(ids.size());
        const long into = p == 0 ? cs[c].distanceFromDepot : cs[ids[p - 1]].distances[c];
        const long outOf = p == len ? cs[c].distanceToDepot : cs[c].distances[ids[p]];
        long direct = 0;
        if (len > 0) {
            if (p == 0)
                direct = cs[ids[0]].distanceFromDepot;
            else if (p == len)
                direct = cs[ids[len - 1]].distanceToDepot;
            else
                direct = cs[ids[p - 1]].distances[ids[p]];
        }
        return into + outOf - direct;
    }

    bool step(Label& label, int id) const {
        if (label.path.empty())
            return maker_.root(id, noDuals_, label);
        if (label.visits(id))
            return false;
        return maker_.extend(label, id, noDuals_, label);
    }

    bool drivable(const std::vector<int>& ids) const {
        Label label;
        for (int id : ids) {
            if (!step(label, id))
                return false;
        }
        return true;
    }

    // prefix_[p]: the label of the first p customers of `ids`, for the p
    // below the count returned (all of them when `ids` can be driven).
    int prefixes(const std::vector<int>& ids) {
        prefix_.resize(ids.size() + 1);
        prefix_[0] = Label();
        for (std::size_t k = 0; k < ids.size(); ++k) {
            prefix_[k + 1] = prefix_[k];
            if (!step(prefix_[k + 1], ids[k]))
                return static_cast<int>(k) + 1;
        }
        return static_cast<int>(ids.size()) + 1;
    }

    const SearchInput& in_;
    LabelMaker maker_;
    PricingDuals noDuals_;
    FleetDraft& draft_;
    int vehicles_;
    uint32_t random_;
    std::vector<int> routeOf_;
    std::vector<long> load_;
    long leftLoad_ = 0;
    std::vector<int> tabuUntil_;
    std::vector<Move> moves_;
    std::vector<Label> prefix_;
    int step_ = 0;
};

}  // namespace

bool packFleet(const SearchInput& input, FleetDraft& draft, int steps, uint32_t seed,
               const Deadline& deadline) {
    if (draft.routes.empty())
        return false;
    for (const std::vector<int>& route : draft.routes) {
        if (route.empty())
            return false;
    }
    Packer packer(input, draft, seed);
    return packer.run(steps, deadline);
}

}  // namespace fleet
