#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fleet {

// The three instance formats the programs read.
enum class InstanceFormat {
    Road,      // PRPLIB's line-oriented text
    Maritime,  // bracketed lists
    Json,
};

// Told from the text: JSON when its first non-blank character is "{", maritime
// when its front holds a "[", road otherwise.
InstanceFormat instanceFormatOf(std::string_view text);

// The first few kilobytes of a file, enough to tell its format; empty when the
// file cannot be read (its reader then says so).
std::string fileFront(const std::string& path);

// The number of customers a benchmark file says it describes: the count on
// line 1 of a road file, the first value of a maritime file's header list.
// Nothing when the file states none (or for JSON, whose customers are counted).
std::optional<int> statedCustomerCount(std::string_view text, InstanceFormat format);

}  // namespace fleet
