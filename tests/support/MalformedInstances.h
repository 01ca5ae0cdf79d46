/*
 * Supplies instance files that must be refused, each with the message expected for it. Two small
 * valid files, one per format, serve as the base; withLine and withText return damaged copies, so
 * that a case typically differs from a readable file just where its message points.
 * malformedInstances gathers the results in one list for parameterised tests. The cases depend on
 * the exact layout of the base files: an added line shifts the line numbers in the messages, and a
 * changed list breaks the text searches.
 */
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace fleet::testing {

// Instance files that the readers refuse, each with the message that names
// the place and the fault. The unit tests hand them to the readers, the
// end-to-end tests to the programs.
struct MalformedInstance {
    // Has to be unique in the table and made of letters, digits and underscores, as GoogleTest
    // demands of parameter names.
    const char* name;  // also the test name
    // Decides the reader and with it how a place is named: road messages give the line of the
    // file, maritime ones the number of the list and the position in it.
    bool road;         // roadfleet's format; else seafleet's
    // The whole content of the file, not a path. It may be empty, or one long line without an end.
    std::string text;
    // Can decide which check fails: SeaHeaderCountsFewerThanAsked and
    // SeaHeaderCountsFewerThanTheLists share one text, whose header counts 1 customer. Asking for
    // 2 fails at the header; asking for 1 gets past it and fails at list 2, which holds 3 values
    // where 2 are allowed.
    int customers;        // as given on the command line
    // Quotes tell two stages apart. A field that cannot be taken as a value is echoed as written,
    // as in "12.5", while a value that was read but breaks a rule is printed as a number, as in
    // -565.
    std::string message;  // "<where>: <what>", after "Unreadable instance file <path>: "
};

// Test parameters print as their names.
inline void PrintTo(const MalformedInstance& c, std::ostream* os) { *os << c.name; }

// Two customers in each format, as the programs' files lay them out.
inline const std::string kRoadTwoCustomers =
    "2\n"
    "\n"
    "6350\t3650\n"
    "\n"
    "20\t90\n"
    "\n"
    "0\t100\t200\t\n"
    "110\t0\t300\t\n"
    "210\t310\t0\t\n"
    "\n"
    "\n"
    "0\t Depot                              0\t\t0\t\t32400\t\t0\n"
    "\n"
    "1\t Town_3                             120\t\t10\t\t18000\t\t240\n"
    "2\t Beta                               300\t\t20\t\t19000\t\t600\n";

// The messages count these lists from 1 to 6 in this order, and call header value 1 the customers,
// value 2 the capacity and value 5 the speed limit. Each list after the header has an entry for
// the depot first and then one per customer, hence three. Row 0 of the matrix (77, 88) differs
// from column 0 (11, 21), so mixing up the two directions would show in the distances.
inline const std::string kSeaTwoCustomers =
    "header = [2, 40, 7, 8, 20];\n"
    "demand = [0, 5, 6];\n"
    "ready = [0, 10, 20];\n"
    "due = [500, 300, 150];\n"
    "service = [0, 1, 4];\n"
    "distance = [\n"
    "  [0, 77, 88],\n"
    "  [11, 0, 12],\n"
    "  [21, 22, 0]\n"
    "];\n";

// `text` with line `number` (from 1) replaced.
inline std::string withLine(const std::string& text, int number, const std::string& line) {
    auto lines = splitLines(text);
    lines[number - 1] = line;
    std::string out;
    // Every line gets an end, the last one too, even if `text` had none there.
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// `text` with the first `from` replaced.
inline std::string withText(std::string text, const std::string& from, const std::string& to) {
    // `text` is a copy, so the caller's string stays whole. `from` has to occur in it: a failed
    // find gives npos, and replace then throws std::out_of_range instead of handing on an
    // undamaged file. Only the first match changes, so `from` must be long enough to hit the
    // intended place, as "[0, 5, 6]" does for the demands.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Road cases come first, then the maritime ones. The strings are built anew on each call and
// returned by value, so a caller may keep or change its list. Each case expects a single message;
// a new text that breaks two rules at once would depend on which check the reader runs first.
inline std::vector<MalformedInstance> malformedInstances() {
    // References, so the base files are not copied here; both edit helpers leave them unchanged.
    const std::string& road = kRoadTwoCustomers;
    // Maritime cases are edited by text and not by line, as their messages count lists.
    // SeaMatrixRowsBeyondTheHeader also replaces the line end after [21, 22, 0], so that the new
    // row lands before the closing bracket and the matrix has 4 rows where 2 customers and the
    // depot allow 3.
    const std::string& sea = kSeaTwoCustomers;
    auto customer1 = [&](const std::string& line) { return withLine(road, 14, line); };
    auto row1 = [&](const std::string& line) { return withLine(road, 8, line); };
    // In road node lines the last four fields are the values and a name is optional. With 1,
    // Town_3, 120, 10 and 18000 the service time is gone, so Town_3 lands in the demand's place;
    // four fields are too few to split at all. Overlong inputs lie beyond a fixed limit: 65
    // characters against 64 for a distance, over 5000 against 4096 for a maritime value, 70000
    // against 65536 for a line. Maritime fractions are cut before the sign is checked, so -1.5 is
    // reported as -1, while road fractions are refused.
    return {
        // Road node lines: the last four fields, each a whole number of its own.
        {"RoadValueMissingNameNotRead", true, customer1("1\t Town_3  120\t\t10\t\t18000"), 2,
         "line 14: the line of node 1: demand \"Town_3\" is not a number"},
        {"RoadTooFewFields", true, customer1("1 120 10 18000"), 2,
         "line 14: the line of node 1 holds 4 fields, expected are the node number, a name if "
         "any, demand, ready time, due time and service time"},
        {"RoadDigitsInsideOneField", true, customer1("x120y0z18000w600"), 2,
         "line 14: the line of node 1 holds 1 field, expected are the node number, a name if "
         "any, demand, ready time, due time and service time"},
        {"RoadDemandNaN", true, customer1("1 Town_3 nan 10 18000 240"), 2,
         "line 14: the line of node 1: demand \"nan\" is not a number"},
        {"RoadDemandNegative", true, customer1("1 Town_3 -565 10 18000 240"), 2,
         "line 14: the line of node 1: demand -565 is negative"},
        {"RoadReadyTimeTooLarge", true, customer1("1 Town_3 120 1e300 18000 240"), 2,
         "line 14: the line of node 1: ready time \"1e300\" does not fit (at most 2147483647)"},
        {"RoadDueTimeTooLarge", true, customer1("1 Town_3 120 10 99999999999 240"), 2,
         "line 14: the line of node 1: due time \"99999999999\" does not fit (at most "
         "2147483647)"},
        {"RoadServiceTimeFraction", true, customer1("1 Town_3 120 10 18000 12.5"), 2,
         "line 14: the line of node 1: service time \"12.5\" is not a whole number"},
        {"RoadServiceTimeExponent", true, customer1("1 Town_3 120 10 18000 1e2"), 2,
         "line 14: the line of node 1: service time \"1e2\" is not written in plain digits"},
        {"RoadDueBeforeReady", true, customer1("1 Town_3 120 18000 10 240"), 2,
         "line 14: the line of node 1: due time 10 is before ready time 18000"},
        {"RoadNodeNumberNegative", true, customer1("-1 Town_3 120 10 18000 240"), 2,
         "line 14: the line of node 1: the node number \"-1\" is signed, a number without sign "
         "expected"},
        {"RoadNodeNumberPlus", true, customer1("+1 Town_3 120 10 18000 240"), 2,
         "line 14: the line of node 1: the node number \"+1\" is signed, a number without sign "
         "expected"},
        {"RoadNodeNumberFraction", true, customer1("1.5 Town_3 120 10 18000 240"), 2,
         "line 14: the line of node 1: the node number \"1.5\" is not a whole number"},
        {"RoadNodeNumberNotANumber", true, customer1("one Town_3 120 10 18000 240"), 2,
         "line 14: the line of node 1: the node number \"one\" is not a number"},
        {"RoadDepotLineChecked", true, withLine(road, 12, "0 Depot 0 32400 0 0"), 2,
         "line 12: the depot line: due time 0 is before ready time 32400"},
        {"RoadLastCustomerMissingAField", true, withLine(road, 15, "2 Beta 300 20 19000"), 2,
         "line 15: the line of node 2: demand \"Beta\" is not a number"},
        // Road node numbers: 0 for the depot, then 1, 2, ... in the order of the lines.
        {"RoadCustomerLinesSwapped", true,
         withLine(customer1("2 Beta 300 20 19000 600"), 15, "1 Town_3 120 10 18000 240"), 2,
         "line 14: the line of node 1: the node number is 2, expected 1 (nodes are numbered 0, "
         "1, 2, ... in the order of their lines)"},
        {"RoadNodeNumberTwice", true, withLine(road, 15, "1 Beta 300 20 19000 600"), 2,
         "line 15: the line of node 2: the node number is 1, expected 2 (nodes are numbered 0, "
         "1, 2, ... in the order of their lines)"},
        {"RoadNodeNumberBeyondTheCustomers", true, withLine(road, 15, "3 Beta 300 20 19000 600"), 2,
         "line 15: the line of node 2: the node number is 3, expected 2 (nodes are numbered 0, "
         "1, 2, ... in the order of their lines)"},
        {"RoadCustomerNumberedZero", true, customer1("0 Town_3 120 10 18000 240"), 2,
         "line 14: the line of node 1: the node number is 0, expected 1 (nodes are numbered 0, "
         "1, 2, ... in the order of their lines)"},
        {"RoadDepotNumberedFive", true, withLine(road, 12, "5 Depot 0 0 32400 0"), 2,
         "line 12: the depot line: the node number is 5, expected 0 (nodes are numbered 0, 1, "
         "2, ... in the order of their lines)"},
        // Loads are counted in 32 bits.
        {"RoadDemandsAddUpBeyondCounting", true, customer1("1 Town_3 2147483647 10 18000 240"), 2,
         "line 15: the line of node 2: the demands of the customers so far add up to "
         "2147483947, more than 2147483647, the largest load that can be counted"},
        // Lines longer than an instance can need.
        {"RoadNoLineEnd", true, std::string(100000, '0'), 2,
         "line 1: longer than 65536 bytes, more than the header can need"},
        {"RoadNodeLineTooLong", true, customer1("1 " + std::string(70000, 'x') + " 1 2 3 4"), 2,
         "line 14: longer than 65536 bytes, more than the line of node 1 can need"},
        {"RoadTextAfterAMatrixRowTooLong", true,
         row1("110\t0\t300\t" + std::string(70000, ' ') + "x"), 2,
         "line 8: longer than 65536 bytes after the numbers of row 1 of the distance matrix"},
        {"RoadDistanceFieldTooLong", true, row1("110\t" + std::string(65, '0') + "\t300"), 2,
         "line 8: row 1 of the distance matrix, column 1: longer than 64 characters, not a "
         "distance"},
        // Road matrix and header.
        {"RoadDistanceNegative", true, row1("110\t-5\t300\t"), 2,
         "line 8: row 1 of the distance matrix, column 1: the distance -5 is negative"},
        {"RoadDistanceTooLargeExponent", true, row1("110\t0\t1e300\t"), 2,
         "line 8: row 1 of the distance matrix, column 2: \"1e300\" does not fit (at most "
         "2147483647)"},
        {"RoadDistanceTooLarge", true, row1("110\t99999999999\t300\t"), 2,
         "line 8: row 1 of the distance matrix, column 1: \"99999999999\" does not fit (at "
         "most 2147483647)"},
        {"RoadDistanceFraction", true, row1("110\t0\t300.5\t"), 2,
         "line 8: row 1 of the distance matrix, column 2: \"300.5\" is not a whole number"},
        {"RoadDistanceNotANumber", true, row1("110\tabc\t300\t"), 2,
         "line 8: row 1 of the distance matrix, column 1: \"abc\" is not a number"},
        {"RoadCapacityZero", true, withLine(road, 3, "6350\t0"), 2,
         "line 3: the vehicle capacity must be positive, found 0"},
        {"RoadCapacityNegative", true, withLine(road, 3, "6350\t-3650"), 2,
         "line 3: the vehicle capacity must be positive, found -3650"},
        {"RoadCapacityNotANumber", true, withLine(road, 3, "6350\tlots"), 2,
         "line 3: the vehicle capacity: \"lots\" is not a number"},
        {"RoadCurbWeightNegative", true, withLine(road, 3, "-6350\t3650"), 2,
         "line 3: the curb weight must be positive, found -6350"},
        {"RoadCurbWeightNotANumber", true, withLine(road, 3, "heavy\t3650"), 2,
         "line 3: the curb weight: \"heavy\" is not a number"},
        {"RoadSpeedLineShort", true, withLine(road, 5, "20"), 2,
         "line 5: two numbers expected (lowest and highest speed)"},
        {"RoadSpeedZero", true, withLine(road, 5, "0\t90"), 2,
         "line 5: the lowest speed must be positive, found 0"},
        {"RoadSpeedNotANumber", true, withLine(road, 5, "20\tfast"), 2,
         "line 5: the highest speed: \"fast\" is not a number"},
        {"RoadSpeedsReversed", true, withLine(road, 5, "90\t20"), 2,
         "line 5: the lowest speed 90 is above the highest speed 20"},
        // Road customer count on line 1.
        {"RoadMoreCustomersAsked", true, road, 3,
         "line 1: the file describes 2 customers, 3 asked"},
        {"RoadCountBelowTheMatrix", true, withLine(road, 1, "1"), 2,
         "line 1: the file describes 1 customer, 2 asked"},
        {"RoadCountAboveTheMatrix", true, withLine(road, 1, "3"), 2,
         "line 7: row 0 of the distance matrix holds 3 integers, 4 expected"},
        {"RoadCountTooLarge", true, withLine(road, 1, "99999999999"), 2,
         "line 1: the number of customers: \"99999999999\" does not fit (at most 2147483647)"},

        // Maritime values: numbers, in range.
        {"SeaDemandNotANumber", false, withText(sea, "[0, 5, 6]", "[0, abc, 6]"), 2,
         "list 2 (demands), node 1: \"abc\" is not a number"},
        {"SeaReadyTimeEmpty", false, withText(sea, "[0, 10, 20]", "[0, , 20]"), 2,
         "list 3 (ready times), node 1: empty, a number expected"},
        {"SeaServiceTimeNaN", false, withText(sea, "[0, 1, 4]", "[0, 1, nan]"), 2,
         "list 5 (service times), node 2: \"nan\" is not a number"},
        {"SeaTrailingLetters", false, withText(sea, "[0, 1, 4]", "[0, 1, 4h]"), 2,
         "list 5 (service times), node 2: \"4h\" is not a number"},
        {"SeaExponent", false, withText(sea, "[500, 300, 150]", "[500, 300, 1.5e2]"), 2,
         "list 4 (due times), node 2: \"1.5e2\" is not written in plain digits"},
        {"SeaHeaderAllEmpty", false, withText(sea, "[2, 40, 7, 8, 20]", "[,,,,]"), 2,
         "list 1 (header), value 1 (customers): empty, a number expected"},
        {"SeaSpeedLimitZero", false, withText(sea, "[2, 40, 7, 8, 20]", "[2, 40, 7, 8, 0]"), 2,
         "list 1 (header), value 5 (speed limit): must be positive, found 0"},
        {"SeaSpeedLimitNegative", false, withText(sea, "[2, 40, 7, 8, 20]", "[2, 40, 7, 8, -20]"),
         2, "list 1 (header), value 5 (speed limit): must be positive, found -20"},
        {"SeaCapacityZero", false, withText(sea, "[2, 40, 7, 8, 20]", "[2, 0, 7, 8, 20]"), 2,
         "list 1 (header), value 2 (capacity): must be positive, found 0"},
        {"SeaDemandNegative", false, withText(sea, "[0, 5, 6]", "[0, -5, 6]"), 2,
         "list 2 (demands), node 1: -5 is negative"},
        {"SeaServiceTimeNegative", false, withText(sea, "[0, 1, 4]", "[0, -1.5, 4]"), 2,
         "list 5 (service times), node 1: -1 is negative"},
        {"SeaDueBeforeReady", false, withText(sea, "[500, 300, 150]", "[500, 5, 150]"), 2,
         "list 4 (due times), node 1: due time 5 is before the ready time 10 of list 3"},
        {"SeaDistanceNegative", false, withText(sea, "[11, 0, 12]", "[11, 0, -12]"), 2,
         "list 6 (distance matrix), row 1, column 2: -12 is negative"},
        {"SeaDistanceTooLargeExponent", false, withText(sea, "[11, 0, 12]", "[11, 0, 1e300]"), 2,
         "list 6 (distance matrix), row 1, column 2: \"1e300\" does not fit (at most "
         "2147483647)"},
        {"SeaDistanceTooLarge", false, withText(sea, "[11, 0, 12]", "[99999999999, 0, 12]"), 2,
         "list 6 (distance matrix), row 1, column 0: \"99999999999\" does not fit (at most "
         "2147483647)"},
        // The maritime header: its count sizes every list, its speed limit the ships' speeds.
        {"SeaHeaderCountsFewerThanAsked", false,
         withText(sea, "[2, 40, 7, 8, 20]", "[1, 40, 7, 8, 20]"), 2,
         "list 1 (header), value 1 (customers): the file describes 1 customer, 2 asked"},
        {"SeaHeaderCountsFewerThanTheLists", false,
         withText(sea, "[2, 40, 7, 8, 20]", "[1, 40, 7, 8, 20]"), 1,
         "list 2 (demands): holds more than 2 values: the header counts 1 customer and the "
         "depot"},
        {"SeaHeaderCountsMoreThanTheLists", false,
         withText(sea, "[2, 40, 7, 8, 20]", "[3, 40, 7, 8, 20]"), 2,
         "list 2 (demands): holds fewer than 4 values"},
        {"SeaHeaderCountNegative", false, withText(sea, "[2, 40, 7, 8, 20]", "[-2, 40, 7, 8, 20]"),
         2, "list 1 (header), value 1 (customers): -2 is negative"},
        {"SeaMatrixRowLongerThanTheHeaderSays", false,
         withText(sea, "[11, 0, 12]", "[11, 0, 12, 13]"), 2,
         "list 6 (distance matrix), row 1: holds more than 3 values: the header counts 2 "
         "customers and the depot"},
        {"SeaMatrixRowsBeyondTheHeader", false,
         withText(sea, "[21, 22, 0]\n", "[21, 22, 0],\n  [31, 32, 0]\n"), 2,
         "list 6 (distance matrix): holds more than 3 rows: the header counts 2 customers and "
         "the depot"},
        {"SeaSpeedLimitBelowTheLowestSpeed", false,
         withText(sea, "[2, 40, 7, 8, 20]", "[2, 40, 7, 8, 14]"), 2,
         "list 1 (header), value 5 (speed limit): 14 is below the lowest speed of the ships, "
         "14.0972"},
        {"SeaDemandsAddUpBeyondCounting", false, withText(sea, "[0, 5, 6]", "[0, 2147483647, 6]"),
         2,
         "list 2 (demands), node 2: the demands of the customers so far add up to 2147483653, "
         "more than 2147483647, the largest load that can be counted"},
        {"SeaNoListInTheFirstBytes", false, std::string(70000, ' ') + sea, 2,
         "list 1 (header): missing (no opening \"[\" in 65536 bytes)"},
        {"SeaValueTooLong", false,
         withText(sea, "[2, 40, 7, 8, 20]", "[2, 40, 7" + std::string(5000, ' ') + ", 8, 20]"), 2,
         "list 1 (header), value 3: longer than 4096 characters, not a value"},
        {"SeaEmptyFile", false, "", 2, "list 1 (header): missing: the file is empty"},
        {"SeaBlankFile", false, " \n\t\n", 2, "list 1 (header): missing: the file is empty"},
    };
}

}  // namespace fleet::testing
