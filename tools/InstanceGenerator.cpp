/*
 * Builds a random routing instance from a set of options and writes it in one of two text layouts.
 * generateInstance draws everything from one Random stream: first the coordinates, then a stretch
 * for each ordered pair of nodes, then demand and time window per customer. Adding, dropping or
 * reordering a draw therefore changes what every later draw yields for a given seed. The two
 * format functions only read the finished instance and draw nothing.
 */
#include "tools/InstanceGenerator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace fleet {
namespace {

// xorshift32: tiny, and the same sequence everywhere.
class Random {
  public:
    // Zero is a fixed point of the shifts and xors below, so a zero seed would produce zeros for
    // ever; it is replaced by a nonzero constant.
    explicit Random(uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [lo, hi].
    int between(int lo, int hi) {
        // An empty or one-value range returns lo without advancing the generator.
        if (hi <= lo)
            return lo;
        return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
    }

  private:
    uint32_t state_;
};

}  // namespace

GeneratorOptions maritimeOptions(uint32_t seed, int customers) {
    GeneratorOptions o;
    o.seed = seed;
    o.customers = customers;
    o.capacity = 40;
    o.minDemand = 3;
    o.maxDemand = 12;
    o.serviceFactor = 2;
    o.horizon = 720;
    o.minWidth = 150;
    o.maxWidth = 400;
    o.area = 1600;
    o.topSpeed = 20.0;
    o.speedLimit = 20;
    return o;
}

GeneratedInstance generateInstance(const GeneratorOptions& o) {
    Random random(o.seed);
    const int nodes = o.customers + 1;
    std::vector<int> x(nodes), y(nodes);
    x[0] = y[0] = o.area / 2;
    for (int k = 1; k < nodes; ++k) {
        x[k] = random.between(0, o.area);
        y[k] = random.between(0, o.area);
    }
    GeneratedInstance g;
    g.capacity = o.capacity;
    g.speedLimit = o.speedLimit;
    g.distances.assign(nodes, std::vector<int32_t>(nodes, 0));
    for (int i = 0; i < nodes; ++i) {
        for (int j = 0; j < nodes; ++j) {
            if (i == j)
                continue;
            const double euclid = std::hypot(double(x[i] - x[j]), double(y[i] - y[j]));
            // Drawn separately for i to j and j to i: for a distance of 1000, draws of 30 and 5
            // give 1030 and 1005.
            const double stretch = 1.0 + random.between(0, 30) / 1000.0;
            g.distances[i][j] = static_cast<int32_t>(std::lround(euclid * stretch));
        }
    }
    g.demand.assign(nodes, 0);
    g.readyTime.assign(nodes, 0);
    g.dueTime.assign(nodes, 0);
    g.serviceTime.assign(nodes, 0);
    // Node 0 keeps zero demand, ready time and service time; only its closing time is set.
    g.dueTime[0] = o.horizon;
    for (int k = 1; k < nodes; ++k) {
        g.demand[k] = random.between(o.minDemand, o.maxDemand);
        g.serviceTime[k] = o.serviceFactor * g.demand[k];
        // Rounded up to whole time units: a distance of 410 at speed 20 takes 20.5, so 21.
        const int earliest = static_cast<int>(std::ceil(g.distances[0][k] / o.topSpeed));
        // Leaves room for the widest window before the horizon: with the maritime options, 720 -
        // 400 = 320. A horizon shorter than maxWidth makes every window open at 0.
        const int latestReady = std::max(0, o.horizon - o.maxWidth);
        const int width = random.between(o.minWidth, o.maxWidth);
        g.readyTime[k] = random.between(0, latestReady);
        g.dueTime[k] = std::max(g.readyTime[k] + width, earliest);
    }
    return g;
}

std::string roadFormat(const GeneratedInstance& g) {
    const int nodes = static_cast<int>(g.distances.size());
    std::ostringstream out;
    // The customer count excludes the depot. Of the header values, only the count and the capacity
    // come from the instance.
    out << nodes - 1 << "\n\n6350\t" << g.capacity << "\n\n20\t90\n\n";
    for (const auto& row : g.distances) {
        for (int32_t d : row)
            out << d << "\t";
        out << "\n";
    }
    out << "\n\n";
    for (int k = 0; k < nodes; ++k) {
        std::string name = k == 0 ? "Depot" : "Town_" + std::to_string(k);
        // Pads the name with spaces to 35 characters, which also separates it from the demand that
        // follows directly.
        name.resize(35, ' ');
        out << k << "\t " << name << g.demand[k] << "\t\t" << g.readyTime[k] << "\t\t"
            << g.dueTime[k] << "\t\t" << g.serviceTime[k] << "\n";
        if (k == 0)
            out << "\n";
    }
    return out.str();
}

std::string maritimeFormat(const GeneratedInstance& g) {
    const int nodes = static_cast<int>(g.distances.size());
    std::ostringstream out;
    auto list = [&](const char* name, const std::vector<int32_t>& values) {
        out << name << " = [";
        for (int k = 0; k < nodes; ++k)
            out << (k ? ", " : "") << values[k];
        out << "];\n";
    };
    // The header has to stay first, with the customer count as its first value: fleet-digest skips
    // to the first '[' and reads the number after it.
    out << "header = [" << nodes - 1 << ", " << g.capacity << ", 0, 0, " << g.speedLimit << "];\n";
    list("demand", g.demand);
    list("ready", g.readyTime);
    list("due", g.dueTime);
    list("service", g.serviceTime);
    out << "distance = [\n";
    for (int i = 0; i < nodes; ++i) {
        out << "  [";
        for (int j = 0; j < nodes; ++j)
            out << (j ? ", " : "") << g.distances[i][j];
        // Rows are separated by commas, with none after the last.
        out << "]" << (i + 1 < nodes ? "," : "") << "\n";
    }
    out << "];\n";
    return out.str();
}

}  // namespace fleet
