/*
 * Gathers the run's tunable numbers into one list of named, ranged entries, prints them as
 * settings lines, adapts them to the instance size and turns a time budget into seconds. The group
 * functions append to one vector, and every entry points at the field it stands for, so a value
 * written through an entry lands in the Tuning passed in. That object must therefore outlive the
 * list and stay where it is. The order of the appends is the order of the report. Defaults are not
 * set here: they are the initial values of the fields in the header. The size rules change a copy
 * and leave the given values alone.
 */
#include "run/Tuning.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace fleet {
namespace {

// Stands for no upper limit. It equals the default of TimeBudget::atMost, so a budget without a
// cap still lies inside its entry's range; a smaller value here would put that default outside it.
constexpr double kAny = 1e20;
// The largest int32_t, as a double because an entry keeps its range in doubles whatever the
// field's type. A double holds it exactly.
constexpr double kMostInt = 2147483647.0;

// Makes the entry of a double field. The integer pointer stays null, which is how tuningReport
// tells the two kinds apart. Name and reason are kept as bare pointers, so they must be strings
// that last as long as the entry, as literals do.
TuningEntry real(const char* name, double& field, double least, double most, const char* reason) {
    return {name, reason, &field, nullptr, least, most};
}

// The counterpart for an int32_t field, with the real pointer null. The braces follow the member
// order of TuningEntry: swapping two members of one type there, such as least and most, would
// still compile and mix up their values.
TuningEntry integer(const char* name, int32_t& field, double least, double most,
                    const char* reason) {
    return {name, reason, nullptr, &field, least, most};
}

// The five fields of a time budget, named name[0] .. name[4].
void addBudget(std::vector<TuningEntry>& out, const char* const (&name)[5], TimeBudget& b) {
    // Names and fields are matched by position alone, so this order and that of FLEET_BUDGET_NAMES
    // must change together. Only ofLeft ends at 1; the floors ofElapsed and ofLimit may be larger,
    // as budgetSeconds applies the caps after them.
    out.push_back(
        real(name[0], b.ofLeft, 0.0, 1.0, "at most this share of the time left (0: no such cap)"));
    out.push_back(
        real(name[1], b.ofElapsed, 0.0, kAny, "at least this share of the time the run has taken"));
    out.push_back(real(name[2], b.ofLimit, 0.0, kAny, "at least this share of the time limit"));
    out.push_back(real(name[3], b.atLeast, 0.0, kAny, "at least this many seconds"));
    out.push_back(real(name[4], b.atMost, 0.0, kAny, "at most this many seconds"));
}

// Relies on the joining of adjacent string literals, so the prefix must be a literal and not a
// variable. With "fleet/dive/time" the first name is fleet/dive/time/ofleft and the last
// fleet/dive/time/atmost.
#define FLEET_BUDGET_NAMES(prefix) \
    {prefix "/ofleft", prefix "/ofelapsed", prefix "/oflimit", prefix "/atleast", prefix "/atmost"}

}  // namespace

// Floors come first and caps last, so a cap wins over a floor. With the restricted master's
// default time (0.05, 0.1, 0, 0.2, 10), 200 s elapsed and 100 s left, the floor is max(0.2, 20, 0)
// = 20 s, atMost cuts it to 10 s, and the share of the time left cuts that to 5 s.
double budgetSeconds(const TimeBudget& b, const Deadline& run) {
    // Without a floor the budget starts at infinity, so that the caps alone decide: the
    // construction's default, with only ofLeft = 0.1, gives 30 s when 300 s are left. Starting
    // from the maximum of three zeros would give it no time at all.
    const bool floored = b.ofElapsed > 0.0 || b.ofLimit > 0.0 || b.atLeast > 0.0;
    double seconds =
        floored
            ? std::max({b.atLeast, b.ofElapsed * run.elapsedSeconds(), b.ofLimit * run.timeLimit})
            : std::numeric_limits<double>::infinity();
    seconds = std::min(seconds, b.atMost);
    // An ofLeft of 0 means no such cap and has to be skipped, because multiplied out it would cut
    // every budget to 0 s.
    if (b.ofLeft > 0.0)
        seconds = std::min(seconds, b.ofLeft * run.secondsLeft());
    return seconds;
}

namespace {

void addSearchEntries(std::vector<TuningEntry>& e, Tuning& t) {
    e.push_back(integer("fleet/search/heuristiclabels", t.search.heuristicLabels, 0, kMostInt,
                        "labels a bounded heuristic search makes before it may stop with a "
                        "full list: enough for good columns, far fewer than an exact search"));
    // The least value is 1, so a settings file within the range cannot ask for a cadence of 0. At
    // the default of 1000 and 20 microseconds a label, two readings lie about 20 ms apart.
    e.push_back(integer("fleet/search/clockcadence", t.search.clockCadence, 1, kMostInt,
                        "labels between two readings of the clock: a label can take tens of "
                        "microseconds on large instances, a reading less"));
    e.push_back(integer("fleet/search/poolindex", t.search.poolIndex, 0, kMostInt,
                        "label pools of at least this many labels find their dominance "
                        "candidates through an index by visited customers, smaller ones are "
                        "scanned (0: every pool); the decisions are the same"));
    e.push_back(integer("fleet/search/ngsize", t.search.ngSize, 0, kMostInt,
                        "customers each customer remembers in the search's ng-routes, which may "
                        "visit a forgotten customer again: fewer labels for a weaker LP bound; "
                        "0 searches elementary routes"));
}

void addBoundEntries(std::vector<TuningEntry>& e, Tuning& t) {
    // This limit and the next meet at 1.2e7 / 2e4 = 600 arcs with the defaults. Below that this
    // one is the larger; at 1000 arcs the one per arc gives 2e7 steps, before any growth with the
    // customers.
    e.push_back(real("fleet/bounds/work", t.bounds.work, 1.0, kAny,
                     "arc steps the finest load table may take: finer tables bound better and "
                     "cost more"));
    e.push_back(real("fleet/bounds/workperarc", t.bounds.workPerArc, 0.0, kAny,
                     "arc steps the finest load table may take per arc of the graph, where "
                     "that is more than fleet/bounds/work: a graph of many arcs needs more "
                     "steps for the same fineness of load"));
    e.push_back(integer("fleet/bounds/workcustomers", t.bounds.workCustomers, 0, kMostInt,
                        "beyond this many customers the steps per arc grow with the customers, "
                        "so that longer routes get finer load levels (0: they do not grow)"));
    e.push_back(integer("fleet/bounds/buildafter", t.bounds.buildAfter, 0, kMostInt,
                        "labels a search makes before it builds its bound tables: a table costs "
                        "about as many"));
    e.push_back(real("fleet/bounds/leastwork", t.bounds.leastWork, 1.0, kAny,
                     "the coarsest table a pricing call prepares"));
    // At the default of 200, a search of 2500 labels comes to 5e5 steps, the default of
    // fleet/bounds/leastwork, and one of 60000 labels to 1.2e7, the default of fleet/bounds/work.
    e.push_back(real("fleet/bounds/workperlabel", t.bounds.workPerLabel, 0.0, kAny,
                     "table work per label of the last call's larger search: a small search "
                     "would spend more on a fine table than it saves"));
    e.push_back(integer("fleet/bounds/clockslots", t.bounds.clockSlots, 2, 1 << 20,
                        "time slots of the clock table over the day"));
    // The default already is the maximum of 8, so a settings file can only lower it.
    e.push_back(integer("fleet/bounds/neighbours", t.bounds.neighbours, 1, 8,
                        "customers the load table remembers at each, itself included: more bound "
                        "better; never more than an ng-route remembers, or it bounds too high"));
}

void addRoundEntries(std::vector<TuningEntry>& e, Tuning& t) {
    e.push_back(integer("fleet/threads/splitlabels", t.threads.splitLabels, 0, kMostInt,
                        "with several threads, a search is split by first customer once the "
                        "last call's larger search made this many labels: below, starting the "
                        "threads costs more than they save"));
    e.push_back(integer("fleet/rounds/heuristic", t.rounds.heuristicRounds, 1, 30,
                        "heuristic rounds of a pricing call, each on a wider arc set, before the "
                        "exact search"));
    // With the default of 0.25 and a last exact search of 8 s, a wider round goes on only while it
    // took at most 2 s.
    e.push_back(real("fleet/rounds/exactshare", t.rounds.exactShare, 0.0, kAny,
                     "a wider round runs only while it took at most this share of the last "
                     "exact search"));
    e.push_back(integer("fleet/rounds/probeevery", t.rounds.probeEvery, 0, kMostInt,
                        "above 0: after this many calls in a row whose heuristic rounds found "
                        "columns, an exact search of limited size looks for the node's bound, "
                        "which a degenerate master otherwise never gets"));
    // The default of 2e6 is ten times the 200000 of fleet/rounds/probelabels. The two are separate
    // values, so whoever changes one has to change the other to keep probing at about a tenth of
    // the labels.
    e.push_back(real("fleet/rounds/probeafter", t.rounds.probeAfter, 0.0, kAny,
                     "and once their heuristic rounds made this many labels: ten probes' "
                     "searches, so that probing costs a tenth of the rounds at most"));
    e.push_back(integer("fleet/rounds/probelabels", t.rounds.probeLabels, 0, kMostInt,
                        "the labels such a search may make (0: none, the tables' bound only): "
                        "the least bound still waiting then bounds every route it did not reach"));
    e.push_back(integer("fleet/rounds/probesteps", t.rounds.probeSteps, 0, 60,
                        "0: such a search prices at the LP's duals; else at the duals times the "
                        "factor whose bound tables give the highest bound, found in this many "
                        "table builds (the bound is concave in the factor)"));
    // If the best factor is 0.6, the default of 0.5 prices at 0.6 + 0.5 x (1 - 0.6) = 0.8 times
    // the duals. A value of 0 stays at the factor, and 1 goes back to the LP's own duals.
    e.push_back(real("fleet/rounds/probereach", t.rounds.probeReach, 0.0, 1.0,
                     "the search then prices this share of the way from that factor to 1: at "
                     "the factor itself the tables already prune every start"));
    // tuningForSize sets this to 0 in its copy below fleet/stabilise/fromcustomers, so a 1 in the
    // report does not mean that a small instance is smoothed.
    e.push_back(integer("fleet/stabilise/on", t.stabilise.on, 0, 1,
                        "1: the heuristic rounds price at smoothed duals first, so that a "
                        "degenerate master's jumping duals do not steer the columns"));
    e.push_back(integer("fleet/stabilise/fromcustomers", t.stabilise.fromCustomers, 0, kMostInt,
                        "smoothing only on instances of at least this many customers: smaller "
                        "roots converge at the LP's duals in seconds, and smoothed ones send "
                        "the tree elsewhere at no gain"));
    // The range ends at 0.99, short of 1, so the LP's duals keep a weight of at least 0.01. At the
    // default of 0.2 the mix is a fifth centre and four fifths LP duals.
    e.push_back(real("fleet/stabilise/factor", t.stabilise.factor, 0.0, 0.99,
                     "the share of the stability centre in the smoothed duals at a new node"));
    e.push_back(integer("fleet/stabilise/automatic", t.stabilise.automatic, 0, 1,
                        "1: the share follows the direction the bound rises in, call by call"));
    e.push_back(integer("fleet/stabilise/probecentre", t.stabilise.probeCentre, 0, 1,
                        "1: the bound probes' best scaled duals may be the stability centre, so "
                        "a degenerate root has one before any exact search"));
    e.push_back(integer("fleet/stabilise/labels", t.stabilise.labels, 0, kMostInt,
                        "above 0: a heuristic round at smoothed duals gives up after this many "
                        "labels, a mispricing, so that one near a degenerate centre that finds "
                        "nothing does not run on like an exact search"));
}

void addHeuristicEntries(std::vector<TuningEntry>& e, Tuning& t) {
    e.push_back(integer("fleet/construction/attempts", t.construction.attempts, 1, kMostInt,
                        "seed sets the construction tries"));
    e.push_back(integer("fleet/construction/successes", t.construction.successes, 1, kMostInt,
                        "solutions it finds before it settles for the best: later attempts "
                        "rarely pay for their time"));
    e.push_back(integer("fleet/construction/packsteps", t.construction.packSteps, 0, 1000000,
                        "moves per customer of the packing search after each insertion that left "
                        "customers over: it mostly gets there early, so a new seed set beats a "
                        "longer search"));
    e.push_back(integer("fleet/construction/packtries", t.construction.packTries, 0, kMostInt,
                        "failed insertions that go on to the packing search: where it succeeds, "
                        "one of the first three did on the fullest benchmark files"));
    // This counts per customer: the default of 4000 makes 160000 steps on 40 customers. The value
    // 0 is also how tuningForSize turns the steps off.
    e.push_back(integer("fleet/construction/refinements", t.construction.refinements, 0, kMostInt,
                        "ruin-and-recreate steps per customer on the cheapest construction: "
                        "each takes a few nearby customers out and puts them back where they "
                        "cost least"));
    e.push_back(integer("fleet/construction/refinefromcustomers",
                        t.construction.refineFromCustomers, 0, kMostInt,
                        "the steps only on instances of at least this many customers: on "
                        "smaller ones the plain construction is close enough and a start at "
                        "the optimum sends the tree elsewhere at no gain"));
    // The entries copy the five pointers, not this array; the literals they point to last for the
    // whole program.
    static const char* const construction[5] = FLEET_BUDGET_NAMES("fleet/construction/time");
    addBudget(e, construction, t.construction.time);
    // The value is a divisor, hence the least of 1. At the default of 4, an instance of 100
    // customers waits for 25 new columns.
    e.push_back(integer("fleet/restrictedmaster/freshdivisor", t.restrictedMaster.freshDivisor, 1,
                        kMostInt,
                        "it runs again once the customers / this many new columns are priced"));
    // This holds along with the column count above: after a run of 2 s, the default of 10 keeps
    // the next one back for 20 s.
    e.push_back(real("fleet/restrictedmaster/spacing", t.restrictedMaster.spacing, 0.0, kAny,
                     "and no sooner than this many times its last run's length after it"));
    static const char* const master[5] = FLEET_BUDGET_NAMES("fleet/restrictedmaster/time");
    addBudget(e, master, t.restrictedMaster.time);
    static const char* const finalRun[5] = FLEET_BUDGET_NAMES("fleet/restrictedmaster/finalrun");
    addBudget(e, finalRun, t.restrictedMaster.finalRun);
    e.push_back(integer("fleet/dive/pricingrounds", t.dive.pricingRounds, 1, kMostInt,
                        "pricing rounds of one dive"));
    e.push_back(integer("fleet/dive/backtracks", t.dive.backtracks, 0, kMostInt,
                        "columns a dive unfixes before it gives up"));
    // With the default of 5, a dive that took 3 s is followed by at least 15 s without one.
    e.push_back(
        real("fleet/dive/spacing", t.dive.spacing, 0.0, kAny,
             "a dive starts no sooner than this many times the last one's length after it"));
    static const char* const dive[5] = FLEET_BUDGET_NAMES("fleet/dive/time");
    addBudget(e, dive, t.dive.time);
}

void addCutEntries(std::vector<TuningEntry>& e, Tuning& t) {
    e.push_back(integer("fleet/cuts/perround", t.cuts.perRound, 1, kMostInt,
                        "cuts of each kind a separation round adds"));
    e.push_back(
        integer("fleet/cuts/rounds", t.cuts.rounds, 0, kMostInt, "separation rounds at the root"));
    // The default is the maximum, so a settings file can only lower it. The limit goes with the
    // bits the dominance step keeps, and raising it here alone would not widen them.
    e.push_back(integer("fleet/cuts/subsetrows", t.cuts.subsetRows, 0, 64,
                        "subset rows in all: the dominance step keeps one bit for each"));
    // A share, not an amount: at a bound of 1000 the default of 5e-4 stops the separation once a
    // round lifts the bound by less than 0.5.
    e.push_back(real("fleet/cuts/tailingoff", t.cuts.tailingOff, 0.0, kAny,
                     "separation stops once a round lifts the bound by less than this share"));
    e.push_back(real("fleet/cuts/minviolation", t.cuts.minViolation, 0.0, kAny,
                     "the least violation of a cut worth adding"));
    e.push_back(integer("fleet/cuts/memory", t.cuts.memory, 0, 1,
                        "1: a subset row remembers only the customers its violating routes pass "
                        "between two of its three, so labels forget it sooner"));
}

void addGapEntries(std::vector<TuningEntry>& e, Tuning& t) {
    e.push_back(integer("fleet/fixing/on", t.fixing.on, 0, 1,
                        "1: at a small root gap, arcs that only routes too dear for a better "
                        "solution use leave the pricing graph of the whole tree; off, as it "
                        "grew the trees of Kramer B UK50s (59 to 75-81 nodes)"));
    e.push_back(real("fleet/fixing/gap", t.fixing.gap, 0.0, kAny,
                     "the root's relative gap at most this: a wider one keeps too many arcs to "
                     "pay for the search"));
    e.push_back(integer("fleet/fixing/labels", t.fixing.labels, 1, kMostInt,
                        "labels the fixing search may make before it gives up, at least"));
    // The larger of the two limits counts here. With the defaults, a last exact search of 500000
    // labels gives 800000, so the limit stays at 1000000; one of 2000000 labels gives 3200000.
    e.push_back(real("fleet/fixing/labelshare", t.fixing.labelShare, 0.0, kAny,
                     "or this many times the last exact search's labels, if more: it prunes at "
                     "the gap, not at 0, and needs more"));
    e.push_back(real("fleet/fixing/again", t.fixing.again, 0.0, 1.0,
                     "fixing and enumeration run again once the threshold has fallen to this "
                     "share of their last one's"));
    e.push_back(integer("fleet/enumerate/on", t.enumerate.on, 0, 1,
                        "1: at a small root gap, every route that a better solution may use "
                        "goes into the master, and the tree needs no more pricing"));
    e.push_back(real("fleet/enumerate/gap", t.enumerate.gap, 0.0, kAny,
                     "the root's relative gap at most this: the routes within grow fast with it"));
    e.push_back(integer("fleet/enumerate/labels", t.enumerate.labels, 1, kMostInt,
                        "labels the enumeration may make before it gives up (a label yields "
                        "only to one over the same customers, so most stay until expanded)"));
    // Here the smaller limit counts, the reverse of the fixing search, with leastlabels as the
    // floor of the share. With the defaults, a fixing search of 50000 labels allows 100000, one of
    // 300000 allows 300000, and one of 3000000 only 1000000.
    e.push_back(real("fleet/enumerate/labelshare", t.enumerate.labelShare, 0.0, kAny,
                     "or this many times the fixing search's labels, if fewer: where an "
                     "enumeration completes it makes fewer than the fixing search before it"));
    e.push_back(integer("fleet/enumerate/leastlabels", t.enumerate.leastLabels, 1, kMostInt,
                        "but at least this many: a small search's share says little"));
    e.push_back(integer("fleet/enumerate/routes", t.enumerate.routes, 1, kMostInt,
                        "routes the enumeration may add to the master before it gives up"));
}

}  // namespace

// Takes a Tuning that can be changed, because the entries are used to write the fields as well as
// to read them. Each call builds a new list. A value left out of the group functions can be
// neither listed nor set through it.
std::vector<TuningEntry> tuningEntries(Tuning& t) {
    std::vector<TuningEntry> e;
    addSearchEntries(e, t);
    addBoundEntries(e, t);
    addRoundEntries(e, t);
    addHeuristicEntries(e, t);
    addCutEntries(e, t);
    addGapEntries(e, t);
    return e;
}

// Only turns steps off, never on, and leaves the other fields as given. The comparison is strict:
// with both defaults at 40, an instance of 39 customers runs without smoothing and refinement and
// one of 40 with them. A threshold of 0 keeps the step on at any size.
Tuning tuningForSize(const Tuning& tuning, int customers) {
    Tuning sized = tuning;
    if (customers < tuning.stabilise.fromCustomers)
        sized.stabilise.on = 0;
    if (customers < tuning.construction.refineFromCustomers)
        sized.construction.refinements = 0;
    return sized;
}

std::string tuningReport(const Tuning& tuning) {
    // tuningEntries needs a Tuning it may change, and this one is const. The copy lives until the
    // loop ends, so the entries' pointers stay valid.
    Tuning copy = tuning;
    std::string out;
    // Holds just a name and its value. The reasons, some of them longer than this buffer, are
    // appended to the string directly, as snprintf would cut them off.
    char line[160];
    for (const TuningEntry& e : tuningEntries(copy)) {
        // Exactly one pointer is set in an entry. The 17 significant digits let a double be read
        // back unchanged, at the price of lines such as 0.10000000000000001 for 0.1.
        if (e.real != nullptr)
            std::snprintf(line, sizeof line, "%s = %.17g\n", e.name, *e.real);
        else
            std::snprintf(line, sizeof line, "%s = %d\n", e.name, *e.integer);
        out += "# ";
        out += e.reason;
        out += "\n";
        out += line;
    }
    return out;
}

}  // namespace fleet
