/*
 * Provides what the instance readers share: zeroed data to fill, demand totals, messages about
 * files that cannot be used, and the parsing of fields and lines. A text field goes through
 * `parseNumber`, which gives either a 32-bit value or the wording of what is wrong with it. The
 * values gathered per node then go to `buildCustomers`, which joins them with the distance matrix
 * already stored in the data. Node 0 is the depot throughout, so node k becomes customer k - 1.
 */
#include "instance/InstanceData.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>

#include "instance/ReaderSupport.h"

namespace fleet {

// A count of zero or less leaves the matrix empty, so a negative number is not converted to a huge
// size.
InstanceData prepareInstanceData(int nodes) {
    InstanceData data;
    if (nodes > 0) {
        data.distanceMatrix.assign(nodes, std::vector<int32_t>(nodes, 0));
    }
    return data;
}

// The sum is kept in 64 bits because 32-bit demands can add up to more than 32 bits hold. An `n`
// beyond the list is cut to the list's length.
int64_t totalDemand(const std::vector<Customer>& customers, int n) {
    int64_t demand = 0;
    for (int k = 0; k < n && k < static_cast<int>(customers.size()); ++k)
        demand += customers[k].demand;
    return demand;
}

int fleetDemandBound(const std::vector<Customer>& customers, int n, int32_t capacity) {
    const int64_t demand = totalDemand(customers, n);
    // Guards the division below.
    if (capacity <= 0)
        return 1;
    // Adding capacity - 1 rounds the division up: demand 25 with capacity 10 gives 34 / 10 = 3
    // routes, demand 20 gives 29 / 10 = 2.
    const int64_t routes = (demand + capacity - 1) / capacity;
    // The lower limit makes a total demand of 0 still count as one route; the upper one keeps the
    // cast to int within range.
    return static_cast<int>(std::clamp<int64_t>(routes, 1, std::numeric_limits<int>::max()));
}

void reportMissingInstance() {
    std::cout << "Unable to open instance, please check path." << std::endl;
    // At a terminal the run waits for Enter, so that a console window opened
    // for it stays readable; a batch job must not hang on its input.
    if (::isatty(STDIN_FILENO) == 1) {
        std::string ignored;
        std::getline(std::cin, ignored);
    }
}

void reportUnreadableInstance(const std::string& path, const std::string& where,
                              const std::string& what) {
    std::cerr << "Unreadable instance file " << path << ": " << where << (where.empty() ? "" : ": ")
              << what << std::endl;
}

bool openInstanceFile(const std::string& path, std::ifstream& file) {
    file.open(path, std::ios::binary);
    if (!file) {
        reportMissingInstance();
        return false;
    }
    // Asked only after the open succeeded, so a missing path has already been reported as such;
    // `nonFileKind` returns an empty string for it and could not tell.
    const std::string kind = nonFileKind(path);
    if (!kind.empty()) {
        reportUnreadableInstance(path, "", kind + ", not an instance file");
        return false;
    }
    return true;
}

std::string nonFileKind(const std::string& path) {
    // A directory opens as a file that cannot be read, a device as one that
    // may never end (/dev/zero).
    struct stat status{};
    // `stat` follows symbolic links, so a link to a directory counts as a directory.
    if (::stat(path.c_str(), &status) != 0)
        return "";
    if (S_ISDIR(status.st_mode))
        return "a directory";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "a device";
    return "";
}

std::string totalDemandProblem(int64_t total) {
    return "the demands of the customers so far add up to " + std::to_string(total) +
           ", more than " + std::to_string(kMostTotalDemand) +
           ", the largest load that can be counted";
}

namespace {

// Comparing with fixed characters keeps the result independent of the locale and well defined for
// negative `char` values, which `std::isspace` does not accept.
bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Length of the run of digits at the start of `text`.
std::size_t digitsAt(std::string_view text) {
    std::size_t k = 0;
    while (k < text.size() && isDigit(text[k]))
        ++k;
    return k;
}

std::string quoted(std::string_view text) {
    // Fuzzed or binary files can hold anything; keep messages short and printable.
    constexpr std::size_t kLongest = 40;
    std::string out = "\"";
    for (char ch : text.substr(0, kLongest))
        out += (ch >= ' ' && ch <= '~') ? ch : '?';
    if (text.size() > kLongest)
        out += "...";
    return out + "\"";
}

const std::string kLargest = std::to_string(std::numeric_limits<int32_t>::max());

}  // namespace

// Works in two stages: text in plain digits is converted or refused with its reason, and anything
// else is read as a floating-point number merely to word the message. `ok` is set in one place, so
// a caller that sees it false finds the reason in `problem`.
ParsedNumber parseNumber(std::string_view field, NumberRule rule) {
    const std::string_view text = trimmed(field);
    ParsedNumber result;
    if (text.empty()) {
        result.problem = "empty, a number expected";
        return result;
    }
    const bool sign = text.front() == '+' || text.front() == '-';
    const bool negative = text.front() == '-';
    std::string_view body = sign ? text.substr(1) : text;
    const std::size_t digits = digitsAt(body);
    bool plain = digits > 0 && digits == body.size();
    // The fraction must be digits up to the end and is cut off, not rounded: "12.75" has 2 digits
    // before the point and 5 - 2 - 1 = 2 after it, so `body` becomes "12". "12." passes too, while
    // ".5" does not, having no digit in front.
    if (!plain && digits > 0 && rule == NumberRule::WholePartOfDecimal && body[digits] == '.' &&
        digitsAt(body.substr(digits + 1)) == body.size() - digits - 1) {
        plain = true;
        body = body.substr(0, digits);
    }
    // Plain digits with a sign that the rule forbids skip this block and get their own message
    // below.
    if (plain && !(sign && rule == NumberRule::UnsignedWhole)) {
        // 64 bits hold every 32-bit magnitude; longer runs are reported out of range.
        int64_t magnitude = 0;
        const auto [end, error] =
            std::from_chars(body.data(), body.data() + body.size(), magnitude);
        // The range is checked after the sign is applied, so "-2147483648" fits although its
        // magnitude alone is one above the largest 32-bit value.
        const int64_t value = negative ? -magnitude : magnitude;
        if (error == std::errc() && end == body.data() + body.size() &&
            value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max()) {
            result.ok = true;
            result.value = static_cast<int32_t>(value);
        } else {
            result.problem = quoted(text) + " does not fit (at most " + kLargest + ")";
        }
        return result;
    }
    if (plain) {
        result.problem = quoted(text) + " is signed, a number without sign expected";
        return result;
    }
    // Not plain digits: say what it is, if it is a number at all.
    double number = 0;
    // `std::from_chars` takes no leading plus, so it is skipped here, but only before a digit or a
    // point; "+-5" therefore stays "not a number".
    const bool plus =
        text.front() == '+' && text.size() > 1 && (isDigit(text[1]) || text[1] == '.');
    const std::string_view unsignedText = plus ? text.substr(1) : text;
    const auto [end, error] =
        std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), number);
    const bool whole = end == unsignedText.data() + unsignedText.size();
    if (error == std::errc::result_out_of_range && whole) {
        result.problem = quoted(text) + " does not fit (at most " + kLargest + ")";
    } else if (error != std::errc() || !whole || !std::isfinite(number)) {
        result.problem = quoted(text) + " is not a number";
    } else if (std::fabs(number) > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        result.problem = quoted(text) + " does not fit (at most " + kLargest + ")";
    } else if (rule == NumberRule::WholePartOfDecimal || number == std::trunc(number)) {
        result.problem = quoted(text) + " is not written in plain digits";
    } else {
        result.problem = quoted(text) + " is not a whole number";
    }
    return result;
}

std::string counted(int64_t count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// The fields are views into `line`, so the text behind it must outlive them. Runs of blanks give
// no empty fields, and a carriage return at the line's end is dropped as a blank.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && isBlank(line[k]))
            ++k;
        const std::size_t start = k;
        while (k < line.size() && !isBlank(line[k]))
            ++k;
        if (k > start)
            fields.push_back(line.substr(start, k - start));
    }
    return fields;
}

// Needs `data.distanceMatrix` filled beforehand with at least n + 1 rows and columns, and `values`
// with entries for nodes 0 to n.
std::vector<Customer> buildCustomers(const InstanceData& data, int n, const NodeValues& values,
                                     bool depotDistancesFromRow) {
    std::vector<Customer> customers;
    customers.reserve(n);
    for (int k = 1; k <= n; ++k) {
        const auto& row = data.distanceMatrix[k];
        Customer c;
        c.id = k - 1;
        c.demand = values.demand[k];
        c.readyTime = static_cast<double>(values.readyTime[k]);
        c.dueTime = static_cast<double>(values.dueTime[k]);
        c.serviceTime = values.serviceTime[k];
        // The depot's column is left out, so position j of the row is customer j: for n = 3 it
        // takes columns 1 to 3 of the matrix.
        c.distances = DistanceRow(std::vector<int32_t>(row.begin() + 1, row.begin() + 1 + n));
        c.distanceToDepot = row[0];
        // With `depotDistancesFromRow` both directions take the customer's own entry for the
        // depot; otherwise the way out comes from the depot's row, and the two may differ.
        c.distanceFromDepot = depotDistancesFromRow ? row[0] : data.distanceMatrix[0][k];
        customers.push_back(std::move(c));
    }
    return customers;
}

}  // namespace fleet
