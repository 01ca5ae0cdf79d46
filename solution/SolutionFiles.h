#pragma once

#include <optional>
#include <string>
#include <vector>

#include "solution/Report.h"

namespace fleet {

// The JSON solution file: the run's figures and every route with its stops
// (the depot first and last) and legs.
std::string solutionJson(const SolutionReport& report);

// Reads a JSON solution file's text back; on failure returns nothing and says
// why in `error`.
std::optional<SolutionReport> parseSolutionJson(const std::string& text, std::string& error);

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

// Writes `text` to `path`; false (after a message on standard error) when the
// file cannot be written.
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace fleet
