/*
 * Checks how a command line is split into leading options and the four arguments after them, and
 * what is said when it is wrong. A helper builds the argument array as main would receive it, and
 * the tests read the RunOptions that come back: an empty error means the line was accepted, and
 * firstPositional is the index in argv where INSTANCE stands. The values of the four arguments are
 * not judged at this stage. The last test looks at the usage text instead.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/Options.h"

namespace fleet {
namespace {

// Takes its own copy of the arguments because the parser wants mutable characters. That copy dies
// on return, so a RunOptions must not keep pointers into it.
RunOptions parse(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, since inserting moves the strings. It
    // also fills index 0, so firstPositional is 1 when there are no options.
    args.insert(args.begin(), "roadfleet");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return parseRunOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(RunOptions, OptionsComeBeforeTheFourArguments) {
    // Without options the result shows the defaults; the checks further down come back to it for
    // each option they cover.
    const RunOptions plain = parse({"i.txt", "10", "3", "60"});
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(plain.firstPositional, 1);
    EXPECT_EQ(plain.progressSeconds, 5.0);
    EXPECT_EQ(plain.solutionFile, "");
    EXPECT_EQ(plain.searchMethod, SearchMethod::Bounded);
    EXPECT_EQ(parse({"--search", "basic", "i.txt", "1", "1", "1"}).searchMethod,
              SearchMethod::Basic);
    EXPECT_EQ(parse({"--search=bounded", "i.txt", "1", "1", "1"}).searchMethod,
              SearchMethod::Bounded);
    EXPECT_TRUE(plain.cuts.capacity && plain.cuts.subsetRows);
    // Both kinds of cuts are on by default, so naming one kind has to switch the other off, not
    // just leave its own on.
    for (const auto& [value, capacity, subsetRows] :
         {std::tuple{"all", true, true}, std::tuple{"capacity", true, false},
          std::tuple{"subset-rows", false, true}, std::tuple{"none", false, false}}) {
        const RunOptions cuts = parse({"--cuts", value, "i.txt", "1", "1", "1"});
        EXPECT_EQ(cuts.error, "");
        EXPECT_EQ(cuts.cuts.capacity, capacity) << value;
        EXPECT_EQ(cuts.cuts.subsetRows, subsetRows) << value;
    }

    // Mixes "--name value", which takes two places in argv, with "--name=value", which takes one.
    // The options fill places 1 to 6, so INSTANCE is at 7. "--sol" and "--solution" set different
    // files, so neither may be taken as short for the other.
    const RunOptions all = parse({"--solution", "a.json", "--sol=a.sol", "--timeline", "a.svg",
                                  "--progress=0", "i.txt", "-3", "3", "60"});
    EXPECT_EQ(all.error, "");
    EXPECT_EQ(all.solutionFile, "a.json");
    EXPECT_EQ(all.vrplibFile, "a.sol");
    EXPECT_EQ(all.timelineFile, "a.svg");
    EXPECT_EQ(all.progressSeconds, 0.0);
    EXPECT_EQ(all.firstPositional, 7);  // "-3" after INSTANCE is a count, not an option

    // "--" ends the options, so that an instance path may start with a dash.
    const RunOptions dashed = parse({"--progress", "2.5", "--", "-i.txt", "1", "1", "1"});
    EXPECT_EQ(dashed.error, "");
    EXPECT_EQ(dashed.progressSeconds, 2.5);
    // "--progress", "2.5" and "--" take places 1 to 3. The separator itself is skipped, so the
    // path with the dash is at 4.
    EXPECT_EQ(dashed.firstPositional, 4);

    EXPECT_EQ(plain.format, InstanceFormatOption::Auto);
    EXPECT_EQ(plain.vehicleFile, "");
    for (const auto& [value, format] : {std::pair{"auto", InstanceFormatOption::Auto},
                                        std::pair{"json", InstanceFormatOption::Json},
                                        std::pair{"benchmark", InstanceFormatOption::Benchmark}}) {
        const RunOptions chosen = parse({"--format", value, "i.txt", "1", "1", "1"});
        EXPECT_EQ(chosen.error, "");
        EXPECT_EQ(chosen.format, format) << value;
    }
    EXPECT_EQ(parse({"--vehicle=truck.json", "i.txt", "1", "1", "1"}).vehicleFile, "truck.json");
    EXPECT_EQ(plain.fleet, FleetRule::Exact);
    for (const auto& [value, rule] :
         {std::pair{"exact", FleetRule::Exact}, std::pair{"at-most", FleetRule::AtMost},
          std::pair{"smallest", FleetRule::Smallest}}) {
        const RunOptions chosen = parse({"--fleet", value, "i.txt", "1", "1", "1"});
        EXPECT_EQ(chosen.error, "");
        EXPECT_EQ(chosen.fleet, rule) << value;
    }

    EXPECT_FALSE(plain.depotCloses);
    const RunOptions closes = parse({"--depot-closes", "i.txt", "1", "1", "1"});
    EXPECT_EQ(closes.error, "");
    EXPECT_TRUE(closes.depotCloses);
    // The option is a bare switch: i.txt is not swallowed as its value and stays at place 2.
    EXPECT_EQ(closes.firstPositional, 2);

    // Help and version are recognised although the four arguments are missing.
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"-h", "i.txt"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
}

// A value may be absent because the line ends ("--solution") or because it is empty ("--timeline="
// or a separate ""), and the message is the same. "-1" after "--progress" is read as its value,
// not as an option, and refused for its sign. 0.0004 is a valid number but under the smallest
// interval, so it gets a message of its own, while 0 remains the way to switch progress off.
TEST(RunOptions, WrongOptionsAreNamed) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--verbose", "i.txt", "1", "1", "1"}, "unknown option --verbose"},
        {{"-s", "x", "i.txt", "1", "1", "1"}, "unknown option -s"},
        {{"--solution"}, "--solution needs a file name"},
        {{"--timeline=", "i.txt", "1", "1", "1"}, "--timeline needs a file name"},
        {{"--progress", "soon", "i.txt", "1", "1", "1"},
         "--progress needs a number of seconds (0 = off), not \"soon\""},
        {{"--progress", "-1", "i.txt", "1", "1", "1"},
         "--progress needs a number of seconds (0 = off), not \"-1\""},
        {{"--progress", "inf", "i.txt", "1", "1", "1"},
         "--progress needs a number of seconds (0 = off), not \"inf\""},
        {{"--progress=0.0004", "i.txt", "1", "1", "1"},
         "--progress needs at least 0.001 seconds (0 = off), not \"0.0004\""},
        {{"--search", "fast", "i.txt", "1", "1", "1"}, "--search needs \"bounded\" or \"basic\""},
        {{"--cuts=some", "i.txt", "1", "1", "1"},
         "--cuts needs \"all\", \"capacity\", \"subset-rows\" or \"none\""},
        {{"--format", "xml", "i.txt", "1", "1", "1"},
         "--format needs \"auto\", \"json\" or \"benchmark\""},
        {{"--vehicle", "", "i.txt", "1", "1", "1"}, "--vehicle needs a file name"},
        {{"--fleet=fewest", "i.txt", "1", "1", "1"},
         "--fleet needs \"exact\", \"at-most\" or \"smallest\""},
        {{"i.txt", "1", "1", "1", "--solution", "a.json"},
         "options go before INSTANCE: --solution"},
        {{"i.txt", "1", "1", "1", "2"}, "one argument too many: 2"},
    };
    // The whole message is compared, quotes and the repeated value included, so a change of
    // wording must be made here too.
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.args).error, c.error) << c.args.front();
}

TEST(RunOptions, UsageNamesEveryArgumentAndOption) {
    std::ostringstream out;
    printUsage(out, "roadfleet");
    const std::string text = out.str();
    // Each entry is searched for by itself, so order and layout of the text may change. "--sol
    // FILE" does not occur inside "--solution FILE" and thus needs its own mention. The list is
    // kept by hand: an option missing from it is not checked.
    for (const char* word :
         {"INSTANCE CUSTOMERS VEHICLES TIME_LIMIT", "--solution FILE", "--sol FILE",
          "--timeline FILE", "--format FORMAT", "--vehicle FILE", "--fleet RULE", "--search METHOD",
          "--cuts KIND", "--progress SECONDS", "--help", "--version"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace fleet
