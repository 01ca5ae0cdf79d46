#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "solution/Report.h"

namespace fleet {

// The JSON solution file: the run's figures and every route with its stops
// (the depot first and last) and legs.
std::string solutionJson(const SolutionReport& report);

// The units a solution file of that fleet states, quantity by quantity.
std::vector<std::pair<std::string, std::string>> solutionUnits(Fleet fleet);

// Where the road's CO2 factor comes from, as the file says.
inline constexpr const char* kCo2Basis =
    "IPCC 2006 default for gas/diesel oil: 74100 kg CO2/TJ, 43.0 TJ/Gg, 0.84 kg/l";

// What a file states beside the report it was written from: figures that the
// writer derives (the routes' numbers and durations, the units, the road's
// fuel factors), read back so that they can be checked.
struct StatedFigures {
    std::vector<int> vehicles;      // route by route
    std::vector<double> durations;  // route by route
    std::vector<std::pair<std::string, std::string>> units;
    bool fuel = false;  // the file holds the fuel factors (the price is in the report)
    double co2KgPerLitre = 0.0;
    std::string co2Basis;
};

// Reads a JSON solution file's text back; on failure returns nothing and says
// why in `error`. Fills `stated` when given.
std::optional<SolutionReport> parseSolutionJson(const std::string& text, std::string& error,
                                                StatedFigures* stated = nullptr);

// A solution in the VRPLIB format: one line "Route #k: c1 c2 ..." per route
// (customers numbered 1..n as in the instance file), then "Cost <objective>".
// A run without a solution gives an empty text.
std::string solutionVrplib(const SolutionReport& report);

struct VrplibSolution {
    std::vector<std::vector<int>> routes;  // customer nodes 1..n
    std::optional<double> cost;
};

std::optional<VrplibSolution> parseSolutionVrplib(const std::string& text, std::string& error);

// Shortest text that reads back as the same double.
std::string exactNumber(double value);

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD: file
// names may be any bytes, JSON and SVG text must be UTF-8.
std::string withValidUtf8(const std::string& text);

// Writes `text` to `path`, checking every write and the close; false (after a message on standard
// error) when the file cannot be written.
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace fleet
