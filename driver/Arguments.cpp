/*
 * Turns the text of the positional arguments into numbers and checks their ranges. The parsers
 * report a bad value as an empty optional and print nothing; readRunArguments prints the message
 * and writes the settings only after all three values have passed, so a failed call leaves them as
 * they were.
 */
#include "driver/Arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

namespace fleet {

std::optional<int> parseCount(const char* argument, int largest) {
    double value = std::trunc(std::atof(argument));
    // NaN compares false with both bounds, so it would pass the range test below and reach the
    // cast.
    if (std::isnan(value))
        value = 0.0;
    // Tested as a double, since casting one that int cannot hold is undefined. Truncation came
    // first, so -0.5 counts as 0 and passes.
    if (value < 0.0 || value > static_cast<double>(largest))
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> parseTimeLimit(const char* argument) {
    const double seconds = std::atof(argument);
    if (!std::isfinite(seconds) || seconds < 0.0)
        return std::nullopt;
    return std::min(seconds, kLongestTimeLimit);
}

int maxRoutesFor(int n) {
    // 7 customers give 3; 0 or 1 give 0, which becomes 1.
    const int half = static_cast<int>(n * 0.5);
    return half == 0 ? 1 : half;
}

bool readRunArguments(char* const* runArguments, MasterSettings& settings) {
    // The reader is asked for n + 1 nodes: that count must fit too.
    constexpr int kMostCustomers = std::numeric_limits<int>::max() - 1;
    constexpr int kMostVehicles = std::numeric_limits<int>::max();
    auto count = [](const char* argument, int largest, const char* what) -> std::optional<int> {
        const std::optional<int> value = parseCount(argument, largest);
        if (!value) {
            // The empty optional does not tell which bound failed, so the sign is read again.
            std::cerr << "The number of " << what
                      << (std::atof(argument) < 0.0
                              ? " must not be negative"
                              : " is too large, at most " + std::to_string(largest))
                      << " (got " << argument << ")\n";
        }
        return value;
    };
    const std::optional<int> n = count(runArguments[1], kMostCustomers, "customers");
    if (!n)
        return false;
    const std::optional<int> v = count(runArguments[2], kMostVehicles, "vehicles");
    if (!v)
        return false;
    const std::optional<double> timeLimit = parseTimeLimit(runArguments[3]);
    if (!timeLimit) {
        std::cerr << "The time limit must be a finite number of seconds, not negative (got "
                  << runArguments[3] << ")\n";
        return false;
    }
    settings.n = *n;
    settings.v = *v;
    settings.timeLimit = *timeLimit;
    settings.maxRoutesPerCall = maxRoutesFor(settings.n);
    settings.reductionShare = 0.6;
    return true;
}

}  // namespace fleet
